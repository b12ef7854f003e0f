// Interrupts of a long scripted run, its answers coming piece by piece:
// whenever the signal comes, standard output is an exact prefix of the whole
// run's output that ends where a statement ends; then SIGINT, SIGQUIT and
// SIGHUP give their one error line and status 200, and SIGTERM ends the
// process by SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/file_text.h"

namespace {

using adiabat_test::readWhole;
using adiabat_test::writeWhole;

struct Outcome {
  std::string out, err;
  int status = -1;  // exit status, or -1 when a signal ended the process
  int signal = 0;   // the signal that ended it
};

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/adiabat-interrupt-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string file(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

long millisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// A run that outlives this is taken for a hang and killed: a guard only, far
// beyond what any run takes on a slow, busy machine.
constexpr long kHangMs = 600000;

// Runs the program with standard input from a pipe that gets `script` in
// pieces of `piece` bytes, each once the program has taken the one before.
// Once standard output holds `signal_after` bytes (when > 0; the handlers
// are in place before the first prompt), `signal_number` is sent and the
// writing stops.
Outcome runScripted(const ScratchFolder& folder, const std::string& script, std::size_t piece, int signal_number,
                    long signal_after) {
  int input[2];
  if (pipe(input) != 0) return Outcome{};
  const std::string out = folder.file("out"), err = folder.file("err");
  // The output watched is this run's, not the one before.
  unlink(out.c_str());
  pid_t child = fork();
  if (child == 0) {
    dup2(input[0], STDIN_FILENO);
    close(input[0]);
    close(input[1]);
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    execl(ADIABAT_PROGRAM, ADIABAT_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  signal(SIGPIPE, SIG_IGN);
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  auto hung = [&] {
    if (millisecondsSince(start) <= kHangMs) return false;
    ADD_FAILURE() << "killed as hung";
    kill(child, SIGKILL);
    return true;
  };
  int out_fd = -1;
  while ((out_fd = open(out.c_str(), O_RDONLY)) < 0 && !hung()) usleep(1000);
  std::size_t written = 0;
  int status = 0;
  bool ended = false;
  for (;;) {
    if (out_fd < 0 || hung()) break;
    if (signal_after > 0 && lseek(out_fd, 0, SEEK_END) >= signal_after) {
      kill(child, signal_number);
      break;
    }
    int waiting = 0;
    if (written < script.size() && ioctl(input[1], FIONREAD, &waiting) == 0 && waiting == 0) {
      std::size_t n = script.size() - written < piece ? script.size() - written : piece;
      if (write(input[1], script.data() + written, n) != static_cast<ssize_t>(n)) break;
      written += n;
    } else if (written == script.size() && signal_after <= 0) {
      break;
    }
    if (waitpid(child, &status, WNOHANG) == child) {  // ended before the signal
      ended = true;
      break;
    }
    usleep(200);
  }
  close(input[1]);
  if (!ended) waitpid(child, &status, 0);
  if (out_fd >= 0) close(out_fd);
  Outcome run;
  run.out = readWhole(out);
  run.err = readWhole(err);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

// Records that only continue a statement begun by the record before them:
// the fuel summary's, the gas composition's, and a number that a list
// record wrapped.
bool continuesAStatement(const std::string& line, const std::string& previous) {
  static const std::regex kContinuation(
      "  Fuel is .*|  Carbon .*|  Hydrogen.*|  Lower Calorific Value.*| CO2 = .*|  O2 = .*| *[-+.0-9E]+ *");
  return std::regex_match(line, kContinuation) || (line.empty() && previous.rfind("  Fuel is ", 0) == 0);
}

// Checks that `prefix` is `whole` up to the end of a statement.
void expectStatementPrefix(const std::string& prefix, const std::string& whole) {
  ASSERT_LE(prefix.size(), whole.size());
  ASSERT_EQ(whole.compare(0, prefix.size(), prefix), 0) << "not a prefix of the whole output";
  if (prefix.empty() || prefix.size() == whole.size()) return;
  ASSERT_EQ(prefix.back(), '\n') << "ends inside a record";
  std::size_t next_end = whole.find('\n', prefix.size());
  std::string next = whole.substr(prefix.size(), next_end - prefix.size());
  std::size_t last_start = prefix.rfind('\n', prefix.size() - 2);
  std::string last = prefix.substr(last_start == std::string::npos ? 0 : last_start + 1);
  last.pop_back();
  EXPECT_FALSE(continuesAStatement(next, last))
      << "ends inside a statement: its last record [" << last << "], the next [" << next << "]";
}

// PETROL at 350 K with dissociation, the ratio going round 0.7 to 1.2, 0.1
// (below the equilibrium tables) and 3.0625, the richest it burns (rejected
// roots, twelve pauses a pass): empty lines answer the pauses, and the ratio
// prompt passes over those left.
std::string longScript(int passes) {
  std::string script = "PETROL\n1\n350\n10\n1.3\nV\n";
  const char* const ratios[] = {"0.7", "0.8", "0.9", "1", "1.1", "1.2", "0.1", "3.0625"};
  for (int i = 0; i < passes; ++i)
    script += std::string(ratios[i % 8]) + "\ny\n" + (i % 8 >= 6 ? std::string(20, '\n') : "");
  return script + "0\n";
}

TEST(InterruptProgram, OutputEndsOnAStatementBoundary) {
  ScratchFolder folder;
  const std::string script = longScript(8000);
  Outcome whole = runScripted(folder, script, script.size(), 0, 0);
  ASSERT_EQ(whole.status, 0);
  ASSERT_EQ(whole.err.substr(0, 200), "");
  ASSERT_NE(whole.out.find("TEMP out of Kp data range"), std::string::npos);
  ASSERT_NE(whole.out.find(" TEMP = "), std::string::npos);

  // Each signal once the output has reached a share of the whole run's
  // (in thousandths), the answers coming about 64 passes a piece.
  struct Moment {
    int signal_number;
    const char* event;
    long thousandths;
  } moments[] = {
      {SIGINT, "control-C", 1},        {SIGINT, "control-C", 7},       {SIGQUIT, "control-BREAK", 30},
      {SIGHUP, "window-CLOSE", 61},    {SIGINT, "control-C", 113},     {SIGINT, "control-C", 171},
      {SIGQUIT, "control-BREAK", 257}, {SIGHUP, "window-CLOSE", 379},  {SIGINT, "control-C", 503},
  };
  for (const Moment& m : moments) {
    const long after = static_cast<long>(whole.out.size()) * m.thousandths / 1000;
    SCOPED_TRACE(std::string(m.event) + " after " + std::to_string(after) + " bytes of output");
    Outcome run = runScripted(folder, script, 64 * 11, m.signal_number, after);
    EXPECT_EQ(run.status, 200);
    EXPECT_EQ(run.err, std::string("error (200): program aborting due to ") + m.event + " event\n");
    expectStatementPrefix(run.out, whole.out);
    // The signal came inside the run.
    EXPECT_GE(run.out.size(), static_cast<std::size_t>(after));
    EXPECT_LT(run.out.size(), whole.out.size());
  }
}

TEST(InterruptProgram, TerminationWritesTheFinishedStatements) {
  ScratchFolder folder;
  const std::string script = longScript(8000);
  Outcome whole = runScripted(folder, script, script.size(), 0, 0);
  ASSERT_EQ(whole.status, 0);
  for (long thousandths : {61, 173, 289}) {
    const long after = static_cast<long>(whole.out.size()) * thousandths / 1000;
    SCOPED_TRACE("SIGTERM after " + std::to_string(after) + " bytes of output");
    Outcome run = runScripted(folder, script, 64 * 11, SIGTERM, after);
    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_EQ(run.err, "");
    EXPECT_GE(run.out.size(), static_cast<std::size_t>(after));
    EXPECT_LT(run.out.size(), whole.out.size());
    expectStatementPrefix(run.out, whole.out);
  }
}

}  // namespace
