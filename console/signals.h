// The signals that end a run, held and handled one way by the console's run
// and by the sweep's outputs.
#pragma once

#include <signal.h>

#include <string_view>

namespace adiabat {

// A signal the programs act on. At the console a signal with a line is an
// interrupt: the finished statements are written, then the line, and the run
// ends with status 200; one without a line ends the run as the signal does,
// after the finished statements. The sweep's outputs act on every signal of
// the table: the temporary files are removed and the process ends as the
// signal does.
struct HandledSignal {
  int number;
  bool at_console;               // the console's run writes its finished statements
  std::string_view console_line;  // the console's interrupt line, or empty
};

inline constexpr HandledSignal kHandledSignals[] = {
    {SIGINT, true, "error (200): program aborting due to control-C event\n"},
    {SIGQUIT, true, "error (200): program aborting due to control-BREAK event\n"},
    {SIGHUP, true, "error (200): program aborting due to window-CLOSE event\n"},
    {SIGTERM, true, {}},
    // At the console these end the run as the signal does, with no statement
    // written, after the command running at the pause (and its group) ends.
    {SIGPIPE, false, {}},
    {SIGUSR1, false, {}},
    {SIGUSR2, false, {}},
    {SIGALRM, false, {}},
    {SIGVTALRM, false, {}},
    {SIGPROF, false, {}},
    {SIGXCPU, false, {}},
    {SIGXFSZ, false, {}},
};

// Whose signals: the console's run's, or every one of the table (the sweep's
// outputs, and the pause while its command starts).
enum class SignalScope { kConsole, kEvery };

// The signals of `scope` as a set.
sigset_t handledSignalSet(SignalScope scope);

// Holds the signals of a scope back while it lives.
class SignalsHeld {
 public:
  explicit SignalsHeld(SignalScope scope);
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld();
  // The signal mask from before.
  const sigset_t& kept() const { return kept_; }

 private:
  sigset_t kept_;
};

// Makes `handler` act on every signal of the table (the console's handler
// tells those of its scope apart), with the scope's signals held while it
// runs. A
// signal the process started with ignored stays ignored, except a console
// interrupt (a signal with a line) in the console's scope.
void installSignalHandlers(SignalScope scope, void (*handler)(int, siginfo_t*, void*));

// On every signal of the table (each unless ignored at start): `cleanup`,
// which must be async-signal-safe, then the end the signal gives.
void endOnSignals(void (*cleanup)());

// Ends the process as `signal_number` ends it by default: the default action
// restored, the signal let through and raised. Async-signal-safe, for the end
// of a handler.
[[noreturn]] void endBySignal(int signal_number);

}  // namespace adiabat
