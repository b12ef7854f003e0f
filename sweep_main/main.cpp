// adiabat-sweep: the end of combustion, and if asked the whole ideal cycle,
// over a range of equivalence ratios: a CSV table, and an SVG plot, a P-V
// diagram and a step-by-step trace when asked.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "console/console.h"
#include "sweep/options.h"
#include "sweep/output.h"
#include "sweep/progress.h"
#include "sweep_run/run.h"

namespace {

using namespace adiabat;

// A failed run's line on standard error, on a line of its own; its status is main's.
int failed(const RunFailure& failure) {
  eraseProgress();
  std::fprintf(stderr, "adiabat-sweep: %s\n", failure.message.c_str());
  return failure.status;
}

// --help and --version, on standard output.
int answer(const SweepOptions& options) {
  const std::string text = options.help ? sweepUsage() : std::string("adiabat-sweep ") + ADIABAT_VERSION + "\n";
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0)
    return failed({kWriteFailed, std::string("writing 'standard output' failed: ") + std::strerror(errno)});
  return 0;
}

// The progress line, fed by the rows or the traced passes.
class ProgressWatcher final : public RowWatcher {
 public:
  ProgressWatcher(bool wanted, const char* what, double total) : progress_(wanted, what, total) {}
  void row(const SweepRow&) override { progress_.step(); }

 private:
  Progress progress_;
};

int run(SweepRun& run) {
  try {
    run.resolveOutputs();
    run.loadFuels();
    // Each file is written under a temporary name beside it and takes its
    // place only when all are complete; a signal on the way removes them,
    // and the progress line before them.
    removeTemporariesOnSignals(eraseProgress);
    run.openOutputs();
    const bool progress = progressWanted(run.options().quiet, run.outputOnTerminal());
    {
      ProgressWatcher rows(progress, "rows", run.options().rows());
      run.runRows(&rows);
    }
    {
      ProgressWatcher passes(progress, "traced passes", progress ? run.tracedPasses() : 0.0);
      run.writeTrace(&passes);
    }
    run.writePlots();
    run.commit();
  } catch (const RunFailure& failure) {
    // Ended where it failed: signals that commit() held stay held.
    run.keepSignalsHeld();
    run.discard();
    return failed(failure);
  } catch (const std::bad_alloc&) {
    run.keepSignalsHeld();
    run.discard();
    return failed({kOutOfMemory, "out of memory"});
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  reserveStandardDescriptors();
  try {
    SweepOptions options;
    const std::string error = parseSweepOptions(argc, argv, options);
    if (!error.empty()) return failed({kBadUsage, error});
    if (options.help || options.version) return answer(options);
    SweepRun sweep(options);
    return run(sweep);
  } catch (const std::bad_alloc&) {
    return failed({kOutOfMemory, "out of memory"});
  }
}
