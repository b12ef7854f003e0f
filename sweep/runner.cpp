// A study's rows in the table's order.
#include "sweep/runner.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace adiabat {

namespace {

// Whether two values are one: a missing value (NaN) is one with another.
bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The bytes a text takes beyond its string: none while it is short enough
// to be held in place.
std::size_t heapBytes(const std::string& text) {
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

// A point's engine speeds, run together. rpm is the input just outside the
// ratio, so the study gives a point's rows at its first speed, ratio by
// ratio, then again at each further speed. The full row at the first speed is
// computed whole, and while its crank path is alive NO is computed at each
// further speed; a further speed's full row is then the first speed's with
// that NO, the same row its own pass gives. What a point keeps per ratio is
// that row and NO's three cells and note per further speed, never a crank
// path, and only for as many ratios as `bytes` hold: the rows at the ratios
// beyond run their own passes at every speed, so that the time grows
// smoothly with the ratios beyond the bound and the memory not at all.
class SpeedReuse {
 public:
  SpeedReuse(const SweepOptions& options, std::size_t ratios, std::size_t bytes)
      : on_(options.inputs[kInputRpm].size() > 1 && cycleComputesNo(options.cycle) && options.runs(Products::full)),
        speeds_(options.inputs[kInputRpm].size()) {
    if (!on_) return;
    // The speeds as pointSpec gives them to the rows (several are given).
    for (std::size_t k = 0; k < speeds_; ++k) rpms_.push_back(options.inputs[kInputRpm][k]);
    // Three quarters of the bytes for the kept rows' slots, the rest for
    // their notes' text (most notes are short enough to be held in place).
    const std::size_t per_ratio = sizeof(First) + (speeds_ - 1) * sizeof(SpeedNo);
    ratios_ = std::min(ratios, bytes / 4 * 3 / per_ratio);
    text_bytes_ = bytes - ratios_ * per_ratio;
  }

  // At each point, in the study's order: the first speed of a point forgets
  // the last point's rows. Every point's speeds come in turn, all of them.
  void point() {
    if (!on_) return;
    speed_ = points_++ % speeds_;
    if (speed_ > 0) return;
    first_.assign(ratios_, First{});
    further_.assign(ratios_ * (speeds_ - 1), SpeedNo{});
    text_used_ = 0;
  }
  // The full row of `spec` at ratio j, computed (`passes` counted) or made
  // from the first speed's.
  SweepRow row(Fuel& fuel, const RowSpec& spec, std::size_t j, PvCycle* pv, std::size_t& passes) {
    if (on_ && speed_ > 0 && j < ratios_ && first_[j].kept && !pv) {
      const First& first = first_[j];
      return rowAtSpeed(spec, first.row, first.notes, first.nox_computed ? &further_[slot(j, speed_)] : nullptr);
    }
    ++passes;
    if (!on_) return sweepPass(fuel, spec, pv);
    SweepNoxReuse reuse;
    SweepRow row = sweepPass(fuel, spec, pv, nullptr, &reuse);
    if (speed_ == 0 && j < ratios_ && reuse.kept) keep(j, row, reuse);
    return row;
  }

 private:
  struct First {
    bool kept = false;
    bool nox_computed = false;
    SweepRow row;
    std::string notes;  // before NO's
  };
  std::size_t slot(std::size_t j, std::size_t speed) const { return j * (speeds_ - 1) + speed - 1; }
  // The first speed's row at ratio j, and NO at every further speed on its
  // crank path, while their notes' text too fits in the bytes.
  void keep(std::size_t j, const SweepRow& row, const SweepNoxReuse& reuse) {
    std::size_t text = heapBytes(row.notes) + heapBytes(reuse.notes);
    if (text_used_ + text > text_bytes_) return;
    std::vector<SpeedNo> at_speeds;
    if (reuse.nox_computed)
      for (std::size_t k = 1; k < speeds_; ++k) {
        at_speeds.push_back(noAtSpeed(reuse, rpms_[k]));
        text += heapBytes(at_speeds.back().note);
      }
    if (text_used_ + text > text_bytes_) return;
    text_used_ += text;
    first_[j] = {true, reuse.nox_computed, row, reuse.notes};
    for (std::size_t k = 1; k <= at_speeds.size(); ++k) further_[slot(j, k)] = std::move(at_speeds[k - 1]);
  }

  bool on_;
  std::size_t speeds_, ratios_ = 0;  // the ratios that may be kept
  std::size_t text_bytes_ = 0, text_used_ = 0;
  std::size_t points_ = 0, speed_ = 0;
  std::vector<double> rpms_;  // the point's speeds in turn
  std::vector<First> first_;
  std::vector<SpeedNo> further_;  // by ratio, then by further speed
};

// The P-V diagram's cycles: the points pvChoice picks, each once per fuel and
// products. The chosen values are sorted and the drawn cycles kept in a set,
// so that neither is searched through (a diagram may draw kMostPvCycles).
class PvCycles {
 public:
  explicit PvCycles(const SweepOptions& options, bool on) : on_(on) {
    if (!on_) return;
    choice_ = pvChoice(options);
    for (std::vector<double>& values : choice_) std::sort(values.begin(), values.end(), valueBefore);
  }
  // Whether the point of `spec` is among the chosen ones, at any ratio.
  bool takesPoint(const RowSpec& spec) const {
    if (!on_) return false;
    for (int i = 0; i < kRowInputCount; ++i)
      if (!chosen(i, spec.inputs[i])) return false;
    return true;
  }
  // Whether the row of `spec` at a chosen point draws a cycle not drawn yet;
  // if so it is counted drawn.
  bool takes(const RowSpec& spec) {
    if (!chosen(kInputPhi, ratioAsGiven(spec))) return false;
    Drawn drawn{};
    std::copy(spec.inputs.begin(), spec.inputs.end(), drawn.point.begin());
    drawn.point[kInputPhi] = spec.phi;
    drawn.fuel = spec.fuel;
    drawn.products = static_cast<int>(spec.products);
    return drawn_.insert(drawn).second;
  }

 private:
  // A missing value (NaN) after every number, and one with another.
  static bool valueBefore(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }
  bool chosen(int input, double value) const {
    const std::vector<double>& values = choice_[input];
    const auto at = std::lower_bound(values.begin(), values.end(), value, valueBefore);
    return at != values.end() && sameValue(*at, value);
  }
  struct Drawn {
    int fuel, products;
    std::array<double, kStudyInputCount> point;
    bool operator<(const Drawn& other) const {
      if (fuel != other.fuel) return fuel < other.fuel;
      if (products != other.products) return products < other.products;
      return std::lexicographical_compare(point.begin(), point.end(), other.point.begin(), other.point.end(),
                                          valueBefore);
    }
  };
  bool on_;
  std::array<std::vector<double>, kStudyInputCount> choice_{};
  std::set<Drawn> drawn_;
};

}  // namespace

bool crankTakes(const SweepOptions& options, const RowSpec& spec) {
  if (!spec.cycle.engine_cycle || options.crank.empty()) return false;
  for (int i = 0; i < kRowInputCount; ++i)
    if (!options.crank_select.takes(i, spec.inputs[i])) return false;
  return options.crank_select.takes(kInputPhi, ratioAsGiven(spec));
}

std::size_t runStudy(const SweepOptions& options, std::vector<Fuel>& fuels, StudySink& sink, std::size_t reuse_bytes) {
  std::size_t passes = 0;
  const ValueList& phis = options.phis();
  const std::size_t phi_count = phis.size();
  SpeedReuse reuse(options, phi_count, reuse_bytes);
  PvCycles pv_cycles(options, sink.takesPvCycles());
  forEachPoint(options, fuels.size(), [&](RowSpec spec) {
    reuse.point();
    const bool pv_point = pv_cycles.takesPoint(spec);
    Fuel& fuel = fuels[static_cast<std::size_t>(spec.fuel)];
    for (std::size_t j = 0; j < phi_count; ++j) {
      setRatio(spec, phis[j], options.lambda);
      for (Products products : kEveryProducts) {
        if (!options.runs(products)) continue;
        spec.products = products;
        PvCycle pv;
        const bool drawn = pv_point && pv_cycles.takes(spec);
        if (spec.cycle.engine_cycle) {
          // Its own pass at every speed.
          ++passes;
          std::vector<cylinder::CrankStep> steps;
          const bool cranked = sink.takesCrankSteps() && crankTakes(options, spec);
          SweepRow row = sweepPass(fuel, spec, drawn ? &pv : nullptr, nullptr, nullptr, cranked ? &steps : nullptr);
          if (cranked) sink.crankSteps(row, steps);
          sink.row(std::move(row));
        } else if (products == Products::full) {
          sink.row(reuse.row(fuel, spec, j, drawn ? &pv : nullptr, passes));
        } else {
          ++passes;
          sink.row(sweepPass(fuel, spec, drawn ? &pv : nullptr));
        }
        if (drawn) sink.pvCycle(std::move(pv));
      }
    }
  });
  return passes;
}

}  // namespace adiabat
