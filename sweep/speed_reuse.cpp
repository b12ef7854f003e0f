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

// What a ratio takes at most: its record and NO's cells at each further
// speed; its row too in the first tier, with its notes up to the allowance.
// (A segment's few notes of NO are not counted.)
std::size_t SpeedPlan::cellBytes(std::size_t speeds) { return 8 + (speeds - 1) * 32; }
std::size_t SpeedPlan::rowBytes(std::size_t speeds) {
  return cellBytes(speeds) + sizeof(SweepRow) + sizeof(std::size_t) + kNotesAllowance;
}

KeptSpeeds::KeptSpeeds(const SpeedPlan& plan, std::size_t first, std::size_t last)
    : plan_(plan), speeds_(plan.speeds()), first_(first) {
  kept_.resize(last - first);
  std::size_t rows = 0, cells = 0;
  for (std::size_t j = first; j < last; ++j) {
    kept_[j - first].keeps = plan.keeps(j);
    rows += kept_[j - first].keeps == Keeps::row;
    cells += kept_[j - first].keeps != Keeps::nothing;
  }
  static_assert(sizeof(Cell) <= 32, "a cell as SpeedPlan::cellBytes counts it");
  rows_.resize(rows);
  cells_.resize(cells * (speeds_ - 1));
}

bool KeptSpeeds::keep(const SpeedNo& no, Cell& cell) {
  std::size_t note = 0;
  if (!no.note.empty()) {
    while (note < notes_.size() && notes_[note] != no.note) ++note;
    if (note == notes_.size()) {
      if (note == kMostNotes) return false;
      notes_.push_back(no.note);
    }
    ++note;
  }
  cell = {no.NO_exhaust_ppm, no.NOx_g_per_kWh, no.NO_freeze_deg, static_cast<std::uint32_t>(note)};
  return true;
}

SpeedNo KeptSpeeds::speedNo(const Cell& cell) const {
  return {cell.NO_exhaust_ppm, cell.NOx_g_per_kWh, cell.NO_freeze_deg, cell.note ? notes_[cell.note - 1] : ""};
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
  if (reuse.nox_computed)
    for (std::size_t k = 1; k < speeds_; ++k)
      if (!keep(noAtSpeed(reuse, plan_.rpm(k)), cell(j, k))) {
        kept.keeps = Keeps::nothing;
        return row;
      }
  if (kept.keeps == Keeps::row && heapBytes(row.notes) > SpeedPlan::kNotesAllowance) kept.keeps = Keeps::cells;
  kept.nox_computed = reuse.nox_computed;
  // NO's note follows the notes before it.
  if (kept.keeps == Keeps::row) rows_[j - first_] = {row, reuse.notes.size()};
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
  const SpeedNo no = kept.nox_computed ? speedNo(cell(j, speed)) : SpeedNo{};
  if (kept.keeps == Keeps::row) {
    const FirstRow& first = rows_[j - first_];
    return rowAtSpeed(spec, first.row, first.row.notes.substr(0, first.notes_before_no),
                      kept.nox_computed ? &no : nullptr);
  }
  // The row again without its crank path, NO from the first speed's.
  ++passes;
  ++without_no;
  SweepNoxReuse reuse;
  reuse.leave_out_no = true;
  const SweepRow row = sweepPass(fuel, spec, nullptr, nullptr, &reuse);
  return rowAtSpeed(spec, row, reuse.notes, kept.nox_computed ? &no : nullptr);
}

}  // namespace adiabat
