// The console run's interrupts: the finished statements written, then the
// interrupt's line and status 200, or the end the signal gives.
#include "console/interrupts.h"

#include <unistd.h>

#include "console/console.h"
#include "console/output_buffer.h"
#include "console/pause_command.h"
#include "console/signals.h"

namespace adiabat {

namespace {

extern "C" void onInterrupt(int signal_number, siginfo_t* info, void*) {
  forwardToCommand(signal_number, info);
  for (const HandledSignal& signal : kHandledSignals)
    if (signal.number == signal_number && !signal.at_console) endBySignal(signal_number);
  actOnInterrupt(signal_number);
}

}  // namespace

void actOnInterrupt(int signal_number) {
  if (!writeFinishedStatementsOnSignal(signal_number)) return;
  for (const HandledSignal& signal : kHandledSignals) {
    if (signal.number != signal_number || signal.console_line.empty()) continue;
    writeAll(STDERR_FILENO, signal.console_line.data(), signal.console_line.size());
    _exit(200);
  }
  endBySignal(signal_number);
}

void installInterruptHandlers() { installSignalHandlers(SignalScope::kConsole, onInterrupt); }

}  // namespace adiabat
