// Long runs of adiabat-sweep: a trace far larger than the memory the run may
// take is written as it goes, and the progress line on a terminal (a
// pseudo-terminal here, whose other end the test reads to the end): shown
// only there, never in an output, and erased before what follows it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/file_text.h"

namespace {

using adiabat_test::readWhole;
using adiabat_test::writeWhole;

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#endif
#endif
  return false;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/adiabat-long-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct Outcome {
  std::string terminal;  // what the run wrote on its terminal (standard error)
  std::string err;       // its standard error when not a terminal
  int status = -1;       // exit status, or -1 when a signal ended it
  int signal = 0;
};

// How a run is made: in `folder`, standard output to out.txt.
struct Launch {
  std::vector<std::string> args;
  bool terminal = false;    // standard error (and standard output, with output_on_terminal) a pseudo-terminal
  bool output_on_terminal = false;
  bool progress_at_once = true;  // ADIABAT_SWEEP_PROGRESS_AFTER=0
  rlim_t address_space = 0;      // RLIMIT_AS, bytes; 0: no limit
  // Sent once the terminal shows this text; 0: none.
  int signal_number = 0;
  std::string signal_when;
};

[[noreturn]] void execSweep(const ScratchFolder& folder, const Launch& how) {
  if (chdir(folder.file("").c_str()) != 0) _exit(126);
  const int in = open("/dev/null", O_RDONLY);
  dup2(in, 0);
  if (!how.output_on_terminal) {
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(out, 1);
  }
  if (!how.terminal) {
    const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(err, 2);
  }
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  if (how.progress_at_once)
    setenv("ADIABAT_SWEEP_PROGRESS_AFTER", "0", 1);
  else
    unsetenv("ADIABAT_SWEEP_PROGRESS_AFTER");
  if (how.address_space) {
    const rlimit limit{how.address_space, how.address_space};
    setrlimit(RLIMIT_AS, &limit);
  }
  std::vector<char*> argv = {const_cast<char*>(ADIABAT_SWEEP_PROGRAM)};
  for (const std::string& arg : how.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(ADIABAT_SWEEP_PROGRAM, argv.data());
  _exit(127);
}

// Runs the sweep to its end. On a terminal, reads it until the run closes it
// (a guard kills a run still writing after ten minutes: a hang).
Outcome launch(const ScratchFolder& folder, const Launch& how) {
  Outcome outcome;
  int master = -1;
  pid_t child;
  if (how.terminal) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 100;
    child = forkpty(&master, nullptr, nullptr, &size);
  } else {
    child = fork();
  }
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return outcome;
  }
  if (child == 0) execSweep(folder, how);
  bool signalled = false;
  if (master >= 0) {
    char buffer[4096];
    for (;;) {
      pollfd ready{master, POLLIN, 0};
      if (poll(&ready, 1, 600000) == 0) {
        ADD_FAILURE() << "hung";
        kill(child, SIGKILL);
        break;
      }
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // EIO: the run has closed its terminal
      outcome.terminal.append(buffer, static_cast<std::size_t>(got));
      if (how.signal_number && !signalled && outcome.terminal.find(how.signal_when) != std::string::npos) {
        kill(child, how.signal_number);
        signalled = true;
      }
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (master >= 0) close(master);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (!how.terminal) outcome.err = readWhole(folder.file("err.txt"));
  return outcome;
}

// Whether `text` ends where an erase of the line leaves it: a return, only
// blanks, a return.
bool endsErased(const std::string& text) {
  if (text.size() < 3 || text.back() != '\r') return false;
  const std::size_t start = text.rfind('\r', text.size() - 2);
  return start != std::string::npos && start + 2 < text.size() &&
         text.find_first_not_of(' ', start + 1) == text.size() - 1;
}

// A trace of some 25,800 points (about 400 MB) under an address-space limit
// of 200 MB: the run holds one pass's trace at a time.
TEST(SweepLongRuns, ATraceFarBeyondTheMemoryIsWrittenAsItGoes) {
  if (sanitized()) GTEST_SKIP() << "the sanitizers need more address space than the limit";
  ScratchFolder folder;
  Launch how;
  how.args = {"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "2:259.99:0.01", "--trace", "1",
              "--trace-file", "/dev/null", "--csv", "table.csv"};
  how.address_space = 200u << 20;
  const Outcome run = launch(folder, how);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readWhole(folder.file("table.csv")).substr(0, 5), "fuel,");
}

// The same run with its progress on a terminal and without it gives the same
// files; the line says how far the rows and the traced passes have come, and
// is erased at the end. Not a terminal, --quiet or an output on the terminal:
// no line at all.
TEST(SweepLongRuns, ProgressOnATerminalOnlyAndNeverInTheOutputs) {
  const std::vector<std::string> args = {"--fuel", "PETROL,METHANE", "--phi", "0.6:1.4:0.01", "--compression-ratio",
                                         "6,9", "--rpm", "2000,5000", "--dissociation", "all", "--cycle",
                                         "--csv", "table.csv", "--svg", "plot.svg", "--pv", "pv.svg", "--trace", "1",
                                         "--trace-file", "trace.txt"};
  const char* files[] = {"table.csv", "plot.svg", "pv.svg", "trace.txt", "out.txt"};
  std::vector<std::string> plain;
  {
    ScratchFolder folder;
    Launch how;
    how.args = args;
    const Outcome run = launch(folder, how);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");  // not a terminal: no line
    for (const char* file : files) plain.push_back(readWhole(folder.file(file)));
  }
  ASSERT_GT(plain[0].size(), 1000u);
  {
    ScratchFolder folder;
    Launch how;
    how.args = args;
    how.terminal = true;
    const Outcome run = launch(folder, how);
    EXPECT_EQ(run.status, 0) << run.terminal;
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(readWhole(folder.file(files[i])), plain[i]) << files[i];
    // 2 fuels, 2 ratios, 2 speeds, 81 ratios, 3 products; 2 fuels, 2 ratios, 2 speeds, 3 products traced.
    EXPECT_NE(run.terminal.find("\radiabat-sweep: 1 of 1944 rows (0%), "), std::string::npos) << run.terminal;
    EXPECT_NE(run.terminal.find("\radiabat-sweep: 1 of 24 traced passes (4%), "), std::string::npos) << run.terminal;
    EXPECT_NE(run.terminal.find(" left"), std::string::npos);
    EXPECT_TRUE(endsErased(run.terminal)) << run.terminal;
  }
  for (const char* which : {"--quiet", "the table on the terminal"}) {
    SCOPED_TRACE(which);
    ScratchFolder folder;
    Launch how;
    how.args = {"--fuel", "PETROL", "--phi", "0.6:1.4:0.01", "--dissociation", "all", "--cycle"};
    how.terminal = true;
    if (which[0] == '-') {
      how.args.insert(how.args.end(), {"--quiet", "--csv", "table.csv"});
    } else {
      how.output_on_terminal = true;
    }
    const Outcome run = launch(folder, how);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.terminal.find("adiabat-sweep"), std::string::npos) << run.terminal;
  }
}

// Without the tests' setting the line waits a second: a short run shows none.
TEST(SweepLongRuns, NoProgressForAShortStudy) {
  ScratchFolder folder;
  Launch how;
  how.args = {"--fuel", "PETROL", "--phi", "0.6:1.4:0.1", "--csv", "table.csv"};
  how.terminal = true;
  how.progress_at_once = false;
  const Outcome run = launch(folder, how);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.terminal, "");
}

// What follows the line starts on a clean line: a failed write's message, and
// after an interrupt nothing but the erased line, the earlier table kept.
TEST(SweepLongRuns, ProgressErasedBeforeAMessageAndOnAnInterrupt) {
  {
    ScratchFolder folder;
    Launch how;
    how.args = {"--fuel", "PETROL", "--phi", "0.5:1.5:0.0001", "--dissociation", "full", "--cycle", "--csv",
                "/dev/full"};
    how.terminal = true;
    const Outcome run = launch(folder, how);
    EXPECT_EQ(run.status, 1);
    const std::string message = "adiabat-sweep: writing '/dev/full' failed: No space left on device\r\n";
    ASSERT_GT(run.terminal.size(), message.size()) << run.terminal;
    EXPECT_EQ(run.terminal.substr(run.terminal.size() - message.size()), message);
    const std::string before = run.terminal.substr(0, run.terminal.size() - message.size());
    EXPECT_NE(before.find("\radiabat-sweep: 1 of 10001 rows"), std::string::npos) << run.terminal;
    EXPECT_TRUE(endsErased(before)) << run.terminal;
  }
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal_number));
    ScratchFolder folder;
    writeWhole(folder.file("table.csv"), "earlier table\n");
    Launch how;
    how.args = {"--fuel", "PETROL", "--phi", "0.5:1.5:0.00001", "--dissociation", "all", "--cycle", "--csv",
                "table.csv"};
    how.terminal = true;
    how.signal_number = signal_number;
    how.signal_when = " rows (";
    const Outcome run = launch(folder, how);
    EXPECT_EQ(run.signal, signal_number);
    EXPECT_TRUE(endsErased(run.terminal)) << run.terminal;
    EXPECT_EQ(readWhole(folder.file("table.csv")), "earlier table\n");
  }
}

}  // namespace
