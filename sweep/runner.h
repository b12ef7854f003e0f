// The study runner: every row of a study, computed and handed on in the
// table's order, with the P-V diagram's cycles when they are asked for. It
// knows no file and no command line: a sink takes what it gives.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "cylinder/cycle.h"
#include "fuel/fuel.h"
#include "sweep/options.h"
#include "sweep/study.h"
#include "sweep/sweep.h"

namespace adiabat {

// Takes a study's rows as they come.
class StudySink {
 public:
  virtual ~StudySink() = default;
  // Each row in the table's order: fuel by fuel, through the study's points
  // in nesting order, ratio by ratio, products by products (no, yes, full).
  virtual void row(SweepRow&& row) = 0;
  // Whether the P-V diagram's cycles (pvChoice) are computed.
  virtual bool takesPvCycles() const { return false; }
  // Each of them right after its row: every chosen point once per fuel and products.
  virtual void pvCycle(PvCycle&& cycle) { static_cast<void>(cycle); }
  // Whether the engine rows' steps by crank angle (--crank) are kept.
  virtual bool takesCrankSteps() const { return false; }
  // The steps of each engine row --crank-select chooses, right before its row.
  virtual void crankSteps(const SweepRow& row, const std::vector<cylinder::CrankStep>& steps) {
    static_cast<void>(row), static_cast<void>(steps);
  }
};

// Whether the row of `spec` is one whose steps --crank writes: an engine
// cycle's, with the inputs and ratio --crank-select asks for.
bool crankTakes(const SweepOptions& options, const RowSpec& spec);

// Runs every row of the study of `options` over `fuels` (one per
// options.fuels, as loaded) into `sink`. A point's engine speeds are run
// together: its full row at the first speed computes NO at the further speeds
// too, on its crank path, and their full rows take it: the same rows. What
// it keeps for them takes at most `reuse_bytes` (a row and NO's cells per
// ratio: about 100,000 ratios at two speeds, 50,000 at ten); the ratios
// beyond run their own passes at every speed. Returns the passes run
// (sweepPass), which the rows made from a kept one take none of.
constexpr std::size_t kSpeedReuseBytes = std::size_t{64} << 20;
std::size_t runStudy(const SweepOptions& options, std::vector<Fuel>& fuels, StudySink& sink,
                     std::size_t reuse_bytes = kSpeedReuseBytes);

// Goes through a study's points, fuel by fuel, in nesting order: `visit`
// gets each point's spec (pointSpec: the ratio and the products left).
template <typename Visit>
void forEachPoint(const SweepOptions& options, std::size_t fuels, Visit visit) {
  std::array<std::size_t, kRowInputCount> sizes{};
  for (int i = 0; i < kRowInputCount; ++i) sizes[i] = options.inputs[i].size();
  for (std::size_t f = 0; f < fuels; ++f) {
    std::array<std::size_t, kRowInputCount> at{};
    do {
      RowInputs point;
      for (int i = 0; i < kRowInputCount; ++i) point[i] = options.inputs[i][at[i]];
      visit(options.pointSpec(static_cast<int>(f), point));
    } while (nextPoint(at, sizes));
  }
}

// The rows --trace follows, in the table's order: at the traced ratio, at
// the points --trace-select names, with every products run. Nothing without
// --trace.
template <typename Visit>
void forEachTracedRow(const SweepOptions& options, std::size_t fuels, Visit visit) {
  if (!options.trace_phi) return;
  forEachPoint(options, fuels, [&](RowSpec spec) {
    for (int i = 0; i < kRowInputCount; ++i)
      if (!options.trace_select.takes(i, spec.inputs[i])) return;
    setRatio(spec, *options.trace_phi, options.lambda);
    for (Products products : kEveryProducts) {
      if (!options.runs(products)) continue;
      spec.products = products;
      visit(spec);
    }
  });
}

}  // namespace adiabat
