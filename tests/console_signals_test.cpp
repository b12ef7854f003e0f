// The signal module: every handled signal ends the process as it would after
// the cleanup, one ignored at start stays ignored (but for the console's
// interrupts), and a held signal waits for the guard's end.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/signals.h"

namespace adiabat {
namespace {

void sayCleaned() {
  static const char kCleaned[] = "cleaned\n";
  ssize_t written = write(STDERR_FILENO, kCleaned, sizeof kCleaned - 1);
  (void)written;
}

// The child of a death test: no core file from a signal that dumps one.
void noCoreFiles() {
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// `text` as a death test's pattern that matches it alone.
std::string only(std::string_view text) {
  std::string pattern = "^";
  for (char c : text) {
    if (std::strchr("()[]{}.*+?^$|\\", c)) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

void ignore(int signal_number) {
  struct sigaction ignored;
  std::memset(&ignored, 0, sizeof ignored);
  ignored.sa_handler = SIG_IGN;
  sigaction(signal_number, &ignored, nullptr);
}

TEST(SignalsDeathTest, EachHandledSignalCleansUpThenEndsAsItWould) {
  for (const HandledSignal& signal : kHandledSignals) {
    SCOPED_TRACE(strsignal(signal.number));
    EXPECT_EXIT(
        {
          noCoreFiles();
          endOnSignals(sayCleaned);
          raise(signal.number);
          _exit(0);
        },
        ::testing::KilledBySignal(signal.number), "^cleaned\n$");
    // Held, it waits for the guard's end; ignored at start, it stays ignored.
    EXPECT_EXIT(
        {
          noCoreFiles();
          endOnSignals(sayCleaned);
          {
            SignalsHeld held(SignalScope::kEvery);
            raise(signal.number);
            ssize_t written = write(STDERR_FILENO, "held\n", 5);
            (void)written;
          }
          _exit(0);
        },
        ::testing::KilledBySignal(signal.number), "^held\ncleaned\n$");
    EXPECT_EXIT(
        {
          ignore(signal.number);
          endOnSignals(sayCleaned);
          raise(signal.number);
          _exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
  }
}

// The console answers its interrupts even when the run started with them
// ignored; any other signal so started stays ignored, and one the console
// does not act on keeps its default action.
TEST(SignalsDeathTest, TheConsoleTakesItsInterruptsEvenWhenIgnored) {
  for (const HandledSignal& signal : kHandledSignals) {
    SCOPED_TRACE(strsignal(signal.number));
    auto ignoredThenRaised = [&signal] {
      noCoreFiles();
      ignore(signal.number);
      installInterruptHandlers();
      raise(signal.number);
      _exit(0);
    };
    if (signal.at_console && !signal.console_line.empty()) {
      EXPECT_EXIT(ignoredThenRaised(), ::testing::ExitedWithCode(200), only(signal.console_line));
    } else {
      EXPECT_EXIT(ignoredThenRaised(), ::testing::ExitedWithCode(0), "^$");
    }
    if (!signal.at_console) {
      EXPECT_EXIT(
          {
            noCoreFiles();
            installInterruptHandlers();
            raise(signal.number);
            _exit(0);
          },
          ::testing::KilledBySignal(signal.number), "^$");
    }
  }
}

}  // namespace
}  // namespace adiabat
