/*
 * Blocks, catches and re-raises the signals of kHandledSignals. The scope picks which signals a
 * mask holds, while handlers go on the whole table in either scope. endOnSignals stores a cleanup
 * for its handler, which runs it and leaves the ending to endBySignal.
 */
#include "console/signals.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace adiabat {

namespace {

bool inScope(const HandledSignal& signal, SignalScope scope) {
  return scope == SignalScope::kEvery || signal.at_console;
}

std::atomic<void (*)()> cleanup_on_signal{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free, "the signal handler needs lock-free atomics");

extern "C" void cleanUpAndEnd(int signal_number, siginfo_t*, void*) {
  if (void (*cleanup)() = cleanup_on_signal.load()) cleanup();
  endBySignal(signal_number);
}

}  // namespace

sigset_t handledSignalSet(SignalScope scope) {
  sigset_t set;
  sigemptyset(&set);
  for (const HandledSignal& signal : kHandledSignals)
    if (inScope(signal, scope)) sigaddset(&set, signal.number);
  return set;
}

SignalsHeld::SignalsHeld(SignalScope scope) {
  const sigset_t held = handledSignalSet(scope);
  sigprocmask(SIG_BLOCK, &held, &kept_);
}

// Restores the earlier mask instead of unblocking the set, so signals already blocked before stay
// blocked.
SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &kept_, nullptr); }

void installSignalHandlers(SignalScope scope, void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO;
  action.sa_mask = handledSignalSet(scope);
  for (const HandledSignal& signal : kHandledSignals) {
    // The console answers its interrupts whatever the run started with.
    const bool always = scope == SignalScope::kConsole && !signal.console_line.empty();
    struct sigaction current;
    // SIGHUP ignored at start is still taken under kConsole, as it has a line; SIGTERM has none
    // and stays ignored.
    if (always || (sigaction(signal.number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN))
      sigaction(signal.number, &action, nullptr);
  }
}

void endOnSignals(void (*cleanup)()) {
  // Stored first, since a signal can arrive once its handler is in.
  cleanup_on_signal.store(cleanup);
  installSignalHandlers(SignalScope::kEvery, cleanUpAndEnd);
}

void endBySignal(int signal_number) {
  struct sigaction fallback;
  std::memset(&fallback, 0, sizeof fallback);
  fallback.sa_handler = SIG_DFL;
  sigaction(signal_number, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  // A signal is blocked while its handler runs, so without this raise would leave it pending and
  // return.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // not reached
}

}  // namespace adiabat
