// The trace of a run: the traced passes on the study's threads, each
// pass's trace written whole in its turn.
#include "sweep_run/run.h"

#include <string>
#include <vector>

#include "pool/pool.h"
#include "sweep/runner.h"
#include "trace/trace.h"

namespace adiabat {

namespace {

// Traced passes: each one's trace and row.
struct TracedPasses {
  std::vector<std::string> texts;
  std::vector<SweepRow> rows;
};

// The traced passes a thread takes at a time: a few, and an engine row's
// (whose trace is long) alone.
constexpr std::size_t kTracedAtATime = 8;

}  // namespace

void SweepRun::writeTrace(RowWatcher* watcher) {
  if (!options_.trace_phi) return;
  bool first = true;
  // The passes on the study's threads, each trace written whole in turn; a
  // pass's trace may be long, so few wait for their turn.
  const int jobs = studyJobs(options_);
  pool::InOrder<TracedPasses> traced(jobs, 2 * static_cast<std::size_t>(jobs));
  const auto next = [&] {
    const TracedPasses passes = traced.take();
    for (std::size_t i = 0; i < passes.texts.size(); ++i) {
      // A blank line between two passes.
      if (!first) write(trace(), "\n");
      first = false;
      write(trace(), passes.texts[i]);
      if (watcher) watcher->row(passes.rows[i]);
    }
  };
  std::vector<RowSpec> specs;
  const auto give = [&] {
    while (traced.full()) next();
    traced.give([this, specs = std::move(specs)] {
      TracedPasses passes;
      for (const RowSpec& spec : specs) {
        passes.rows.emplace_back();
        passes.texts.push_back(tracePass(fuels_[static_cast<std::size_t>(spec.fuel)], spec, &passes.rows.back()));
      }
      return passes;
    });
    specs.clear();
  };
  forEachTracedRow(options_, fuels_.size(), [&](const RowSpec& spec) {
    specs.push_back(spec);
    if (specs.size() == kTracedAtATime || spec.cycle.engine_cycle) give();
  });
  if (!specs.empty()) give();
  while (!traced.empty()) next();
}

double SweepRun::tracedPasses() const {
  double passes = 0.0;
  forEachTracedRow(options_, fuels_.size(), [&](const RowSpec&) { ++passes; });
  return passes;
}

}  // namespace adiabat
