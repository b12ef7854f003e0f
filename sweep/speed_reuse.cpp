// A point's further engine speeds from its first speed's rows and paths.
#include "sweep/speed_reuse.h"

#include <algorithm>
#include <string>

namespace adiabat {

namespace {

// The bytes a text takes beyond its string: none while it is short enough
// to be held in place.
std::size_t heapBytes(const std::string& text) {
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

}  // namespace

SpeedPlan::SpeedPlan(const SweepOptions& options, std::size_t ratios, SpeedReuseBytes bytes)
    : on_(options.inputs[kInputRpm].size() > 1 && cycleComputesNo(options.cycle) && options.runs(Products::full)),
      speeds_(options.inputs[kInputRpm].size()) {
  if (!on_) return;
  // The speeds as pointSpec gives them to the rows (several are given).
  for (std::size_t k = 0; k < speeds_; ++k) rpms_.push_back(options.inputs[kInputRpm][k]);
  row_ratios_ = std::min(ratios, bytes.rows / rowBytes(speeds_));
  cell_ratios_ = row_ratios_ + std::min(ratios - row_ratios_, bytes.cells / cellBytes(speeds_));
}

// What a ratio takes at most: its record, NO's cells at each further speed,
// and their text up to the allowance; its row too in the first tier.
std::size_t SpeedPlan::cellBytes(std::size_t speeds) { return 16 + (speeds - 1) * sizeof(SpeedNo) + kTextAllowance; }
std::size_t SpeedPlan::rowBytes(std::size_t speeds) { return cellBytes(speeds) + sizeof(SweepRow) + sizeof(std::string); }

KeptSpeeds::KeptSpeeds(const SpeedPlan& plan, std::size_t first, std::size_t last)
    : speeds_(plan.speeds()), first_(first) {
  for (std::size_t k = 0; k < speeds_; ++k) rpms_.push_back(plan.rpm(k));
  kept_.resize(last - first);
  std::size_t rows = 0, cells = 0;
  for (std::size_t j = first; j < last; ++j) {
    kept_[j - first].keeps = plan.keeps(j);
    rows += kept_[j - first].keeps == Keeps::row;
    cells += kept_[j - first].keeps != Keeps::nothing;
  }
  rows_.resize(rows);
  cells_.resize(cells * (speeds_ - 1));
}

SweepRow KeptSpeeds::first(const Fuel& fuel, const RowSpec& spec, std::size_t j, PvCycle* pv, std::size_t& passes) {
  Kept& kept = kept_[j - first_];
  ++passes;
  if (kept.keeps == Keeps::nothing) return sweepPass(fuel, spec, pv);
  SweepNoxReuse reuse;
  SweepRow row = sweepPass(fuel, spec, pv, nullptr, &reuse);
  if (!reuse.kept) {
    kept.keeps = Keeps::nothing;
    return row;
  }
  std::size_t text = 0;
  if (reuse.nox_computed)
    for (std::size_t k = 1; k < speeds_; ++k) {
      SpeedNo& no = cells_[(j - first_) * (speeds_ - 1) + k - 1];
      no = noAtSpeed(reuse, rpms_[k]);
      text += heapBytes(no.note);
    }
  if (kept.keeps == Keeps::row && text + heapBytes(row.notes) + heapBytes(reuse.notes) > SpeedPlan::kTextAllowance)
    kept.keeps = Keeps::cells;
  if (text > SpeedPlan::kTextAllowance) {
    kept.keeps = Keeps::nothing;
    for (std::size_t k = 1; k < speeds_; ++k) cells_[(j - first_) * (speeds_ - 1) + k - 1] = SpeedNo{};
    return row;
  }
  kept.nox_computed = reuse.nox_computed;
  if (kept.keeps == Keeps::row) rows_[j - first_] = {row, std::move(reuse.notes)};
  return row;
}

SweepRow KeptSpeeds::further(const Fuel& fuel, const RowSpec& spec, std::size_t j, std::size_t speed, PvCycle* pv,
                             std::size_t& passes, std::size_t& without_no) const {
  const Kept& kept = kept_[j - first_];
  // A drawn row's P-V cycle is its own pass's, its notes NO's too.
  if (pv || kept.keeps == Keeps::nothing) {
    ++passes;
    return sweepPass(fuel, spec, pv);
  }
  const SpeedNo* no = kept.nox_computed ? &cell(j, speed) : nullptr;
  if (kept.keeps == Keeps::row) {
    const FirstRow& first = rows_[j - first_];
    return rowAtSpeed(spec, first.row, first.notes, no);
  }
  // The row again without its crank path, NO from the first speed's.
  ++passes;
  ++without_no;
  SweepNoxReuse reuse;
  reuse.leave_out_no = true;
  const SweepRow row = sweepPass(fuel, spec, nullptr, nullptr, &reuse);
  return rowAtSpeed(spec, row, reuse.notes, no);
}

}  // namespace adiabat
