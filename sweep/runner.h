// The study runner: every row of a study, computed and handed on in the
// table's order, with the P-V diagram's cycles when they are asked for. It
// knows no file and no command line: a sink takes what it gives.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cylinder/cycle.h"
#include "fuel/fuel.h"
#include "sweep/options.h"
#include "sweep/speed_reuse.h"
#include "sweep/study.h"
#include "sweep/sweep.h"

namespace adiabat {

// Takes a study's rows as they come.
class StudySink {
 public:
  virtual ~StudySink() = default;
  // The sink's text of a row (its line of the table) and of an engine row's
  // steps (--crank), made where the row is computed: on any of the study's
  // threads, several at once, so they may read only what stays as it is
  // while the study runs. Appended to `text`; none by default.
  virtual void rowText(const SweepRow& row, std::string& text) const {
    static_cast<void>(row), static_cast<void>(text);
  }
  virtual void crankText(const SweepRow& row, const std::vector<cylinder::CrankStep>& steps,
                         std::string& text) const {
    static_cast<void>(row), static_cast<void>(steps), static_cast<void>(text);
  }
  // The rest on the thread that runs the study, one call at a time.
  // Each row in the table's order: fuel by fuel, through the study's points
  // in nesting order, ratio by ratio, products by products (no, yes, full),
  // with its text (rowText's).
  virtual void row(SweepRow&& row, std::string_view text) = 0;
  // Whether the P-V diagram's cycles (pvChoice) are computed.
  virtual bool takesPvCycles() const { return false; }
  // Each of them right after its row: every chosen point once per fuel and products.
  virtual void pvCycle(PvCycle&& cycle) { static_cast<void>(cycle); }
  // Whether the engine rows' steps by crank angle (--crank) are kept.
  virtual bool takesCrankSteps() const { return false; }
  // The steps of each engine row --crank-select chooses, with their text
  // (crankText's), right before its row.
  virtual void crankSteps(const SweepRow& row, const std::vector<cylinder::CrankStep>& steps, std::string_view text) {
    static_cast<void>(row), static_cast<void>(steps), static_cast<void>(text);
  }
};

// Whether the row of `spec` is one whose steps --crank writes: an engine
// cycle's, with the inputs and ratio --crank-select asks for.
bool crankTakes(const SweepOptions& options, const RowSpec& spec);

// The threads a study runs its rows on: --jobs, else the processors the
// process may run on.
int studyJobs(const SweepOptions& options);

// Runs every row of the study of `options` over `fuels` (one per
// options.fuels, as loaded) into `sink`, on studyJobs() threads: the rows
// are computed in pieces of a point's ratios, each piece's rows from their
// own specs alone, and handed on in the table's order, a window of finished
// pieces waiting for their turn. A point's engine speeds share its paths
// (speed_reuse.h), within `reuse`.
struct StudyPasses {
  std::size_t passes = 0;  // run (sweepPass): the rows made from a kept one take none
  std::size_t without_no = 0;  // of them, full rows run again without their crank path, NO kept
};
StudyPasses runStudy(const SweepOptions& options, const std::vector<Fuel>& fuels, StudySink& sink,
                     SpeedReuseBytes reuse = {});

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
