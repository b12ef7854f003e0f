// What the tests, the fuzz targets and the benchmark share: a pass report
// that counts instead of printing, and a run's end turned into an exception.
#pragma once

#include "console/console.h"
#include "pass/pass.h"

namespace adiabat_test {

// Counts what a pass reports; writes nothing, never pauses.
struct CountingReport final : adiabat::CombustionReport {
  void outOfRange(double) override { ++out_of_range; }
  void rejectedRoot(const adiabat::RejectedRoot&) override { ++rejected; }
  void notConverged() override { ++not_converged; }
  void notPhysical() override { ++not_physical; }

  // Everything that makes the end state unsound.
  int trouble() const { return rejected + not_converged + not_physical; }

  int out_of_range = 0, rejected = 0, not_converged = 0, not_physical = 0;
};

// Thrown where the program would end its process: the exit status.
struct RunEnded {
  int status;
};

inline void throwFailed(adiabat::Diagnostic number, const char*, int, const char*) {
  throw RunEnded{static_cast<int>(number)};
}

inline void throwEnded() { throw RunEnded{0}; }

inline void ignoreCommand(const char*) {}

// A run's end (normal or by a diagnostic) throws RunEnded, and a line typed at
// the pause is not run.
inline void installThrowingHandlers() {
  adiabat::RunHandlers handlers;
  handlers.failed = throwFailed;
  handlers.ended = throwEnded;
  handlers.command = ignoreCommand;
  adiabat::setRunHandlers(handlers);
}

}  // namespace adiabat_test
