// A study's rows in the table's order.
#include "sweep/runner.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace adiabat {

namespace {

// Whether two values are one: a missing value (NaN) is one with another.
bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool among(const std::vector<double>& values, double value) {
  return std::any_of(values.begin(), values.end(), [&](double v) { return sameValue(v, value); });
}

bool samePoint(const RowInputs& a, const RowInputs& b) {
  return std::equal(a.begin(), a.end(), b.begin(), sameValue);
}

// The most ratios whose full rows a point keeps for its other engine speeds:
// the crank paths of a point's ratios are held together.
constexpr std::size_t kMostReusedRatios = 1000;

// The full rows of a point at its first engine speed, by ratio, which its
// other speeds take with only NO computed again (rpm is the input just
// outside the ratio, so a point's speeds come one after another).
class SpeedReuse {
 public:
  SpeedReuse(const SweepOptions& options, std::size_t ratios)
      : on_(options.inputs[kInputRpm].size() > 1 && cycleComputesNo(options.cycle) &&
            options.runs(Products::full) && ratios <= kMostReusedRatios),
        ratios_(ratios) {}

  // At each point: forgets the rows of another point.
  void point(const RowSpec& spec) {
    if (!on_) return;
    RowInputs other = spec.inputs;
    other[kInputRpm] = held_.inputs[kInputRpm];
    if (!kept_.empty() && spec.fuel == held_.fuel && samePoint(other, held_.inputs)) return;
    kept_.assign(ratios_, Kept{});
    held_ = spec;
  }
  // The full row of `spec` at ratio j, computed or taken from the point's first speed.
  SweepRow row(Fuel& fuel, const RowSpec& spec, std::size_t j, PvCycle* pv) {
    if (!on_) return sweepPass(fuel, spec, pv);
    Kept& kept = kept_[j];
    if (kept.reuse.kept && !pv) return rowAtSpeed(spec, kept.row, kept.reuse);
    SweepNoxReuse reuse;
    SweepRow row = sweepPass(fuel, spec, pv, nullptr, &reuse);
    if (!kept.reuse.kept) kept = {row, std::move(reuse)};
    return row;
  }

 private:
  struct Kept {
    SweepRow row;
    SweepNoxReuse reuse;
  };
  bool on_;
  std::size_t ratios_;
  std::vector<Kept> kept_;
  RowSpec held_;  // the point whose rows are kept
};

// The P-V diagram's cycles: the points pvChoice picks, each once per fuel and
// products.
class PvCycles {
 public:
  explicit PvCycles(const SweepOptions& options, bool on) : on_(on) {
    if (on_) choice_ = pvChoice(options);
  }
  // Whether the point of `spec` is among the chosen ones, at any ratio.
  bool takesPoint(const RowSpec& spec) const {
    if (!on_) return false;
    for (int i = 0; i < kRowInputCount; ++i)
      if (!among(choice_[i], spec.inputs[i])) return false;
    return true;
  }
  // Whether the row of `spec` at a chosen point draws a cycle not drawn yet;
  // if so it is counted drawn.
  bool takes(const RowSpec& spec) {
    if (!among(choice_[kInputPhi], ratioAsGiven(spec))) return false;
    const bool done = std::any_of(drawn_.begin(), drawn_.end(), [&](const RowSpec& d) {
      return d.phi == spec.phi && d.products == spec.products && d.fuel == spec.fuel &&
             samePoint(d.inputs, spec.inputs);
    });
    if (!done) drawn_.push_back(spec);
    return !done;
  }

 private:
  bool on_;
  std::array<std::vector<double>, kStudyInputCount> choice_{};
  std::vector<RowSpec> drawn_;
};

}  // namespace

void runStudy(const SweepOptions& options, std::vector<Fuel>& fuels, StudySink& sink) {
  const ValueList& phis = options.phis();
  const std::size_t phi_count = phis.size();
  SpeedReuse reuse(options, phi_count);
  PvCycles pv_cycles(options, sink.takesPvCycles());
  forEachPoint(options, fuels.size(), [&](RowSpec spec) {
    reuse.point(spec);
    const bool pv_point = pv_cycles.takesPoint(spec);
    Fuel& fuel = fuels[static_cast<std::size_t>(spec.fuel)];
    for (std::size_t j = 0; j < phi_count; ++j) {
      setRatio(spec, phis[j], options.lambda);
      for (Products products : kEveryProducts) {
        if (!options.runs(products)) continue;
        spec.products = products;
        PvCycle pv;
        const bool drawn = pv_point && pv_cycles.takes(spec);
        sink.row(products == Products::full ? reuse.row(fuel, spec, j, drawn ? &pv : nullptr)
                                            : sweepPass(fuel, spec, drawn ? &pv : nullptr));
        if (drawn) sink.pvCycle(std::move(pv));
      }
    }
  });
}

}  // namespace adiabat
