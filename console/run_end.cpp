// The end of a run: normally, or by a diagnostic on bad input or a failed write.
#include "console/run_end.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "console/records_in.h"

namespace adiabat {

namespace {

RunHandlers handlers;

const char* diagnosticText(Diagnostic number) {
  switch (number) {
    case kEndOfFile: return "end-of-file during read";
    case kFileNotFound: return "file not found";
    case kWriteError: return "error during write";
    case kListSyntaxError: return "list-directed I/O syntax error";
    case kInputConversionError: return "input conversion error";
  }
  return "I/O error";
}

// Hands the failure to the run's handler, then says it and ends the run.
[[noreturn]] void failUnit(Diagnostic number, int unit, const char* name) {
  if (handlers.failed) handlers.failed(number, diagnosticText(number), unit, name);
  std::fprintf(stderr, "severe (%d): %s, unit %d, file %s\n", static_cast<int>(number), diagnosticText(number), unit,
               name);
  std::fflush(stderr);
  std::exit(static_cast<int>(number));
}

}  // namespace

void setRunHandlers(const RunHandlers& replacement) { handlers = replacement; }

const RunHandlers& runHandlers() { return handlers; }

void failRun(Diagnostic number, const InputUnit& unit) {
  flushConsoleOutput();
  failUnit(number, unit.number, unit.name.c_str());
}

void failOutputWrite() { failUnit(kWriteError, kConsoleOutputUnit, "stdout"); }

void reserveStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, as those below it are open.
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

void endRun() {
  flushConsoleOutput();
  if (handlers.ended) handlers.ended();
  std::exit(0);
}

}  // namespace adiabat
