// A study's rows in the table's order.
#include "sweep/runner.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace adiabat {

namespace {

// Whether two values are one: a missing value (NaN) is one with another.
bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// A point's engine speeds, run together. rpm is the input just outside the
// ratio, so the study gives a point's rows at its first speed, ratio by
// ratio, then again at each further speed. The full row at the first speed is
// computed whole, and while its crank path is alive NO is computed at each
// further speed; a further speed's full row is then the first speed's with
// that NO, the same row its own pass gives. What a point keeps per ratio is
// that row and NO's three cells and note per further speed, never a crank
// path.
class SpeedReuse {
 public:
  SpeedReuse(const SweepOptions& options, std::size_t ratios)
      : on_(options.inputs[kInputRpm].size() > 1 && cycleComputesNo(options.cycle) && options.runs(Products::full)),
        speeds_(options.inputs[kInputRpm].size()), ratios_(ratios) {
    // The speeds as pointSpec gives them to the rows (several are given).
    for (std::size_t k = 0; on_ && k < speeds_; ++k) rpms_.push_back(options.inputs[kInputRpm][k]);
  }

  // At each point, in the study's order: the first speed of a point forgets
  // the last point's rows. Every point's speeds come in turn, all of them.
  void point() {
    if (!on_) return;
    speed_ = points_++ % speeds_;
    if (speed_ > 0) return;
    first_.assign(ratios_, First{});
    further_.assign(ratios_ * (speeds_ - 1), SpeedNo{});
  }
  // The full row of `spec` at ratio j, computed (`passes` counted) or made
  // from the first speed's.
  SweepRow row(Fuel& fuel, const RowSpec& spec, std::size_t j, PvCycle* pv, std::size_t& passes) {
    if (on_ && speed_ > 0 && first_[j].kept && !pv) {
      const First& first = first_[j];
      return rowAtSpeed(spec, first.row, first.notes, first.nox_computed ? &further_[slot(j, speed_)] : nullptr);
    }
    ++passes;
    if (!on_) return sweepPass(fuel, spec, pv);
    SweepNoxReuse reuse;
    SweepRow row = sweepPass(fuel, spec, pv, nullptr, &reuse);
    if (speed_ == 0 && reuse.kept) keep(j, row, reuse);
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
  // The first speed's row at ratio j, and NO at every further speed on its crank path.
  void keep(std::size_t j, const SweepRow& row, const SweepNoxReuse& reuse) {
    first_[j] = {true, reuse.nox_computed, row, reuse.notes};
    if (!reuse.nox_computed) return;
    for (std::size_t k = 1; k < speeds_; ++k) further_[slot(j, k)] = noAtSpeed(reuse, rpms_[k]);
  }

  bool on_;
  std::size_t speeds_, ratios_;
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
    if (!chosen(kInputPhi, spec.phi)) return false;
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

std::size_t runStudy(const SweepOptions& options, std::vector<Fuel>& fuels, StudySink& sink) {
  std::size_t passes = 0;
  const ValueList& phis = options.phis();
  const std::size_t phi_count = phis.size();
  SpeedReuse reuse(options, phi_count);
  PvCycles pv_cycles(options, sink.takesPvCycles());
  forEachPoint(options, fuels.size(), [&](RowSpec spec) {
    reuse.point();
    const bool pv_point = pv_cycles.takesPoint(spec);
    Fuel& fuel = fuels[static_cast<std::size_t>(spec.fuel)];
    for (std::size_t j = 0; j < phi_count; ++j) {
      spec.phi = phis[j];
      for (Products products : kEveryProducts) {
        if (!options.runs(products)) continue;
        spec.products = products;
        PvCycle pv;
        const bool drawn = pv_point && pv_cycles.takes(spec);
        if (products == Products::full) {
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
