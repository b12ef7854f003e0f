// Both programs at the edges of their input and output: lines of hundreds of
// megabytes, endless input under an address-space limit, output that cannot
// be written, standard descriptors closed at start-up, commands at the pause
// (their descriptors, start failures, interrupts) and adiabat-sweep's files.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/file_text.h"

namespace {

using adiabat_test::readWhole;
using adiabat_test::writeWhole;

bool exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/adiabat-edges-XXXXXX";
    path_ = mkdtemp(pattern);
    chmod(path_.c_str(), 0755);
  }
  ~ScratchFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  // The names in the folder, as "a b c".
  std::string listing() const {
    std::string names;
    std::FILE* ls = popen(("ls -A '" + path_ + "'").c_str(), "r");
    char line[4096];
    while (std::fgets(line, sizeof line, ls)) {
      names += (names.empty() ? "" : " ") + std::string(line, std::strcspn(line, "\n"));
    }
    pclose(ls);
    return names;
  }

 private:
  std::string path_;
};

// How a program is run. Standard input is `input` (through a pipe written as
// the program reads) or the file `input_file`; standard output goes to a file,
// or to `output_file` ("" to close it); standard error to a file, or closed.
struct Launch {
  std::vector<std::string> args;
  std::string input;
  const char* input_file = nullptr;
  bool close_input = false;
  const char* output_file = nullptr;  // null: a file of the scratch folder
  bool close_output = false;
  bool output_to_closed_pipe = false;
  bool close_error = false;
  std::map<std::string, std::string> env;  // TREL1 is unset unless given
  rlim_t address_space = 0;                // bytes; 0: no limit
  bool output_append = false;              // output_file opened to append
  bool no_processes = false;               // RLIMIT_NPROC 0, as an unprivileged user when run as root
  bool as_nobody = false;                  // as an unprivileged user when run as root
  rlim_t file_size = 0;                    // RLIMIT_FSIZE, bytes; 0: no limit
  rlim_t cpu_seconds = 0;                  // RLIMIT_CPU; 0: no limit
  bool own_session = true;                 // no controlling terminal
  long long kill_after_reading = 0;        // SIGKILL once the program has read this many bytes
  // Sent when `when_file` exists, or once the program has written into
  // `when_pipe_written`: a pipe of one page made under that name, which is
  // opened here to read and never read, so that a program writing more than
  // a page waits in its write until the signal comes.
  int signal_number = 0;
  std::string when_file;
  std::string when_pipe_written;
};

struct Outcome {
  std::string out, err;
  int status = -1;  // exit status, or -1 when a signal ended the process
  int signal = 0;
  long max_rss_kb = 0;
  long cpu_ms = 0;  // user and system time
  pid_t pid = 0;
};

long millisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// The bytes a process has read, from /proc/PID/io; 0 when it cannot be read.
long long bytesRead(pid_t pid) {
  const std::string io = readWhole("/proc/" + std::to_string(pid) + "/io");
  const std::size_t at = io.find("rchar: ");
  return at == std::string::npos ? 0 : std::atoll(io.c_str() + at + 7);
}

// A run that outlives this is taken for a hang and killed: a guard only, far
// beyond what any run takes on a slow, busy machine.
constexpr long kHangMs = 600000;

Outcome launch(const char* program, const Launch& how, const ScratchFolder& folder) {
  const std::string out_path = folder.file(".out"), err_path = folder.file(".err");
  if (how.signal_number && how.when_file.empty() && how.when_pipe_written.empty()) {
    ADD_FAILURE() << "a signal needs the event it waits for";
    return Outcome{};
  }
  // Open to read before the program opens it to write, so neither waits.
  int watched = -1;
  const std::string watched_path = how.when_pipe_written.empty() ? "" : folder.file(how.when_pipe_written);
  if (!watched_path.empty()) {
    if (mkfifo(watched_path.c_str(), 0600) != 0) return Outcome{};
    watched = open(watched_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (watched < 0 || fcntl(watched, F_SETPIPE_SZ, 4096) < 0) return Outcome{};
  }
  int input[2] = {-1, -1};
  if (!how.input_file && !how.close_input && pipe(input) != 0) return Outcome{};
  int dead_pipe[2] = {-1, -1};
  if (how.output_to_closed_pipe && pipe(dead_pipe) != 0) return Outcome{};
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    if (how.own_session) setsid();
    if (chdir(folder.path().c_str()) != 0) _exit(126);
    signal(SIGPIPE, SIG_DFL);
    int out = how.output_file ? open(how.output_file, O_WRONLY | (how.output_append ? O_APPEND : 0)) : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int in = how.input_file ? open(how.input_file, O_RDONLY) : input[0];
    if (how.output_to_closed_pipe) {
      close(dead_pipe[0]);
      out = dead_pipe[1];
    }
    dup2(out, 1);
    dup2(err, 2);
    if (in >= 0) dup2(in, 0);
    // Nothing else is inherited: a descriptor the program's commands see is its own.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    if (how.close_input) close(0);
    if (how.close_output) close(1);
    if (how.close_error) close(2);
    unsetenv("TREL1");
    for (const auto& [name, value] : how.env) setenv(name.c_str(), value.c_str(), 1);
    if (how.address_space > 0) {
      rlimit limit{how.address_space, how.address_space};
      setrlimit(RLIMIT_AS, &limit);
    }
    rlimit no_core{0, 0};  // signals that dump core leave none
    setrlimit(RLIMIT_CORE, &no_core);
    if (how.file_size > 0) {
      rlimit limit{how.file_size, how.file_size};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (how.cpu_seconds > 0) {
      rlimit limit{how.cpu_seconds, how.cpu_seconds + 5};
      setrlimit(RLIMIT_CPU, &limit);
    }
    if (how.as_nobody && getuid() == 0) {
      passwd* nobody = getpwnam("nobody");
      if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(125);
    }
    if (how.no_processes) {
      if (getuid() == 0) {
        passwd* nobody = getpwnam("nobody");
        if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(125);
      }
      rlimit limit{0, 0};
      setrlimit(RLIMIT_NPROC, &limit);
      // LeakSanitizer needs a thread of its own at the end.
      const char* options = std::getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(), 1);
    }
    std::vector<char*> argv = {const_cast<char*>(program)};
    for (const std::string& arg : how.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  if (input[0] >= 0) close(input[0]);
  if (dead_pipe[0] >= 0) {
    close(dead_pipe[0]);
    close(dead_pipe[1]);
  }
  signal(SIGPIPE, SIG_IGN);
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  // Feed the input as the program takes it, and watch for the events.
  std::size_t written = 0;
  bool signalled = false, killed = false;
  if (input[1] >= 0) fcntl(input[1], F_SETFL, O_NONBLOCK);
  int status = 0;
  rusage usage{};
  for (;;) {
    pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    if (how.signal_number && !signalled) {
      int waiting = 0;
      if (how.when_file.empty() ? ioctl(watched, FIONREAD, &waiting) == 0 && waiting > 0
                                : exists(folder.file(how.when_file))) {
        kill(child, how.signal_number);
        signalled = true;
      }
    }
    if (how.kill_after_reading && !killed && bytesRead(child) >= how.kill_after_reading) {
      kill(child, SIGKILL);
      killed = true;
    }
    if (!killed && millisecondsSince(start) > kHangMs) {
      ADD_FAILURE() << "killed as hung";
      kill(child, SIGKILL);
      killed = true;
    }
    bool wrote = false;
    if (input[1] >= 0 && written < how.input.size()) {
      ssize_t n = write(input[1], how.input.data() + written, std::min<std::size_t>(how.input.size() - written, 1 << 16));
      if (n > 0) {
        written += static_cast<std::size_t>(n);
        wrote = true;
      } else if (n < 0 && errno != EAGAIN) {
        written = how.input.size();
      }
    }
    if (input[1] >= 0 && written == how.input.size()) {
      close(input[1]);
      input[1] = -1;
    }
    if (!wrote) usleep(1000);
  }
  if (input[1] >= 0) close(input[1]);
  if (watched >= 0) {
    close(watched);
    unlink(watched_path.c_str());
  }
  Outcome run;
  run.out = how.output_file || how.close_output || how.output_to_closed_pipe ? "" : readWhole(out_path);
  run.err = readWhole(err_path);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.max_rss_kb = usage.ru_maxrss;
  run.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
  run.pid = child;
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return run;
}

const std::string kMethaneDialogue = "1\n300\n8\n1.3\nV\n1.0\nn\n0\n";
const char kEthane[] = "   2.0   6.047500.  2.20E-07\n-1.080E+04 3.540E+02-1.320E-01 2.120E-05\n";

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// ---- Input: memory stays flat ------------------------------------------------------

// Writes the output of the shell command `text` into a new pipe named `fifo`
// in the background (the test's own memory stays small, and so does the peak
// memory a child it starts inherits).
void feedPipe(const ScratchFolder& folder, const char* fifo, const std::string& text) {
  ASSERT_EQ(mkfifo(folder.file(fifo).c_str(), 0600), 0);
  std::string command = "timeout 600 sh -c '(" + text + ") > " + folder.file(fifo) + "' &";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST(LongInput, HundredsOfMegabytesOnALineKeepMemoryFlat) {
  ScratchFolder folder;
  Launch plain, long_lines;
  plain.input = "METHANE\n" + kMethaneDialogue;
  // The fuel name's line and the pressure's run on for 300 MB each.
  feedPipe(folder, "input",
           "printf \"METHANE \"; head -c 314572800 /dev/zero | tr \"\\0\" x; printf \"\\n1.0\"; "
           "head -c 314572800 /dev/zero | tr \"\\0\" \" \"; printf \"ignored\\n300\\n8\\n1.3\\nV\\n1.0\\nn\\n0\\n\"");
  const std::string input = folder.file("input");
  long_lines.input_file = input.c_str();
  Outcome expected = launch(ADIABAT_PROGRAM, plain, folder);
  ASSERT_EQ(expected.status, 0) << expected.err;
  Outcome run = launch(ADIABAT_PROGRAM, long_lines, folder);
  std::printf("peak memory: %ld kB with the long lines, %ld kB without\n", run.max_rss_kb, expected.max_rss_kb);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, expected.out);
  EXPECT_LT(run.max_rss_kb, expected.max_rss_kb + 8 * 1024) << "peak memory grew with the line";
}

TEST(LongInput, AFuelDataFileLineOfHundredsOfMegabytes) {
  ScratchFolder folder;
  writeWhole(folder.file("trel.1"), kEthane);
  Launch small, huge;
  small.input = huge.input = "ETHANOL\n" + kMethaneDialogue;
  Outcome expected = launch(ADIABAT_PROGRAM, small, folder);
  ASSERT_EQ(expected.status, 0) << expected.err;
  // The first record runs on for 300 MB.
  huge.env["TREL1"] = "fifo";
  feedPipe(folder, "fifo",
           "printf \"   2.0   6.047500.  2.20E-07\"; head -c 314572800 /dev/zero | tr \"\\0\" \" \"; "
           "printf \"\\n-1.080E+04 3.540E+02-1.320E-01 2.120E-05\\n\"");
  Outcome run = launch(ADIABAT_PROGRAM, huge, folder);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected.out);
  EXPECT_LT(run.max_rss_kb, expected.max_rss_kb + 8 * 1024) << "peak memory grew with the line";
}

// Endless input without a line end: the program reads on, within 300 MB of
// address space, ten times that and more, until it is killed.
TEST(LongInput, EndlessInputUnderAnAddressSpaceLimit) {
  if (sanitized()) GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
  ScratchFolder folder;
  Launch console, fuel_file;
  console.input_file = "/dev/zero";
  fuel_file.input = "ETHANOL\n";
  fuel_file.env["TREL1"] = "/dev/zero";
  for (Launch* how : {&console, &fuel_file}) {
    how->address_space = 300000 * 1024;
    how->kill_after_reading = 3000000LL * 1024;
    Outcome run = launch(ADIABAT_PROGRAM, *how, folder);
    EXPECT_EQ(run.signal, SIGKILL) << "status " << run.status << ": " << run.err;
    EXPECT_EQ(run.err, "");
  }
}

// ---- Output that cannot be written -----------------------------------------------------

TEST(FailedOutput, EndsTheRunWithDiagnostic38) {
  ScratchFolder folder;
  const std::string kLine = "severe (38): error during write, unit -1, file stdout\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool full;  // /dev/full, else standard output closed
  } cases[] = {
      {"a run to /dev/full", {}, true},         {"a run, standard output closed", {}, false},
      {"--help to /dev/full", {"--help"}, true}, {"--help, standard output closed", {"--help"}, false},
      {"--version to /dev/full", {"--version"}, true}, {"--version, standard output closed", {"--version"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch how;
    how.args = c.args;
    how.input = "METHANE\n" + kMethaneDialogue;
    if (c.full)
      how.output_file = "/dev/full";
    else
      how.close_output = true;
    Outcome run = launch(ADIABAT_PROGRAM, how, folder);
    EXPECT_EQ(run.status, 38);
    EXPECT_EQ(run.err, kLine);
  }
  // A pipe without a reader ends the run by SIGPIPE.
  Launch piped;
  piped.input = "METHANE\n" + kMethaneDialogue;
  piped.output_to_closed_pipe = true;
  EXPECT_EQ(launch(ADIABAT_PROGRAM, piped, folder).signal, SIGPIPE);
}

TEST(FailedOutput, TheSweepSaysWhichOutputAndExitsWithOne) {
  ScratchFolder folder;
  writeWhole(folder.file("out.csv"), "earlier table\n");
  enum Output { kFile, kFull, kClosed };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Output output;
    std::string err;
  } cases[] = {
      {"--help to /dev/full", {"--help"}, kFull, "adiabat-sweep: writing 'standard output' failed: No space left on device\n"},
      {"--help, standard output closed", {"--help"}, kClosed,
       "adiabat-sweep: writing 'standard output' failed: Bad file descriptor\n"},
      {"the table to /dev/full", {"--fuel", "PETROL", "--phi", "0.5:1.5:0.001"}, kFull,
       "adiabat-sweep: writing 'standard output' failed: No space left on device\n"},
      {"the table, standard output closed", {"--fuel", "PETROL", "--phi", "1"}, kClosed,
       "adiabat-sweep: writing 'standard output' failed: Bad file descriptor\n"},
      {"the plot to /dev/full", {"--fuel", "PETROL", "--phi", "1", "--csv", "out.csv", "--svg", "/dev/full"}, kFile,
       "adiabat-sweep: writing '/dev/full' failed: No space left on device\n"},
      {"the table to /dev/full by name", {"--fuel", "PETROL", "--phi", "1", "--csv", "/dev/full", "--svg", "out.svg"},
       kFile, "adiabat-sweep: writing '/dev/full' failed: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch how;
    how.args = c.args;
    how.output_file = c.output == kFull ? "/dev/full" : nullptr;
    how.close_output = c.output == kClosed;
    Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    // The earlier table stays, and no temporary file is left.
    EXPECT_EQ(readWhole(folder.file("out.csv")), "earlier table\n");
    EXPECT_EQ(folder.listing(), "out.csv");
  }
}

// ---- Standard descriptors closed at start-up; close-on-exec -------------------------------

// At the pause (METHANE's data from a file, at its richest ratio) a command
// lists the descriptors it got and names its standard error.
TEST(Descriptors, ACommandGetsTheStandardOnesOnly) {
  ScratchFolder folder;
  writeWhole(folder.file("trel.1"), "   1.0   4.050144.0 2.87E-07\n 7.780E+03 4.130E+01-1.030E-02 1.350E-06\n");
  // Descriptors 0 to 2 are open; the fuel data file took the next one.
  const std::string dialogue = "GAS\n1\n300\n8\n1.3\nV\n4.0\ny\n"
                               "for n in 3 4 5 6 7 8 9; do readlink /proc/$$/fd/$n; done; echo checked\n"
                               "echo error to $(readlink /proc/$$/fd/2)\n" +
                               std::string(20, '\n') + "0\n";
  for (bool error_closed : {false, true}) {
    SCOPED_TRACE(error_closed ? "standard error closed" : "standard error open");
    Launch how;
    how.input = dialogue;
    how.close_error = error_closed;
    Outcome run = launch(ADIABAT_PROGRAM, how, folder);
    EXPECT_EQ(run.status, 0);
    ASSERT_NE(run.out.find("Paused"), std::string::npos);
    // The fuel data file is open all the while, but not in the command.
    EXPECT_NE(run.out.find("continue.\nchecked\n"), std::string::npos) << run.out.substr(0, 3000);
    char* real_folder = realpath(folder.path().c_str(), nullptr);
    const std::string error_file = std::string(real_folder) + "/.err";
    std::free(real_folder);
    EXPECT_NE(run.out.find(error_closed ? "\nerror to /dev/null\n" : "\nerror to " + error_file + "\n"),
              std::string::npos);
  }
}

TEST(Descriptors, ClosedStandardInputEndsTheRunAsAnEmptyOne) {
  ScratchFolder folder;
  Launch how;
  how.close_input = true;
  Outcome run = launch(ADIABAT_PROGRAM, how, folder);
  EXPECT_EQ(run.status, 24);
  EXPECT_EQ(run.out, " Enter the fuel type ? \n");
  EXPECT_EQ(run.err, "severe (24): end-of-file during read, unit -4, file stdin\n");
}

// Whether `event` comes, tried each millisecond; false only when the run
// it waits on has hung.
template <typename Event>
bool waitUntil(Event event) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (!event()) {
    if (millisecondsSince(start) > kHangMs) return false;
    usleep(1000);
  }
  return true;
}

// The sweep, blocked on a fuel data file that is a pipe, and then on a plot
// that is a pipe of one page, full: its standard error is /dev/null, every
// file it opened is close-on-exec.
TEST(Descriptors, TheSweepsFilesAndClosedStandardError) {
  ScratchFolder folder;
  ASSERT_EQ(mkfifo(folder.file("fuel").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(folder.file("plot").c_str(), 0600), 0);
  // Open to read before the sweep opens it, and not read until it is full.
  int plot = open(folder.file("plot").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(plot, 0);
  ASSERT_GE(fcntl(plot, F_SETPIPE_SZ, 4096), 0);
  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.path().c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    close(2);
    execl(ADIABAT_SWEEP_PROGRAM, ADIABAT_SWEEP_PROGRAM, "--fuel-file", "fuel", "--phi", "1", "--csv", "out.csv",
          "--svg", "plot", static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string fds = "/proc/" + std::to_string(child) + "/fd/";
  // Every descriptor beyond 2 of the sweep: its target and whether it is close-on-exec.
  auto descriptors = [&] {
    std::string found;
    for (int fd = 3; fd < 64; ++fd) {
      char target[4096];
      ssize_t n = readlink((fds + std::to_string(fd)).c_str(), target, sizeof target);
      if (n <= 0) continue;
      std::string info = readWhole("/proc/" + std::to_string(child) + "/fdinfo/" + std::to_string(fd));
      std::size_t flags = info.find("flags:");
      long value = std::strtol(info.c_str() + flags + 6, nullptr, 8);
      std::string name(target, static_cast<std::size_t>(n));
      name = name.substr(name.rfind('/') + 1);
      if (name.rfind(".adiabat-sweep-", 0) == 0) name = "temporary";
      found += name + ((value & O_CLOEXEC) ? " cloexec; " : " inherited; ");
    }
    return found;
  };
  int fuel = open(folder.file("fuel").c_str(), O_WRONLY);
  EXPECT_TRUE(waitUntil([&] { return descriptors().find("fuel") != std::string::npos; }));
  char error_target[4096] = {};
  EXPECT_GT(readlink((fds + "2").c_str(), error_target, sizeof error_target), 0);
  EXPECT_STREQ(error_target, "/dev/null");
  EXPECT_EQ(descriptors(), "fuel cloexec; ");
  ASSERT_EQ(write(fuel, kEthane, sizeof kEthane - 1), static_cast<ssize_t>(sizeof kEthane - 1));
  close(fuel);
  // The sweep waits in the plot's write, with the table's temporary file open.
  EXPECT_TRUE(waitUntil([&] {
    int waiting = 0;
    return ioctl(plot, FIONREAD, &waiting) == 0 && waiting > 0;
  }));
  EXPECT_EQ(descriptors(), "fuel cloexec; temporary cloexec; plot cloexec; ");
  fcntl(plot, F_SETFL, 0);
  std::string svg;
  char chunk[4096];
  for (ssize_t n; (n = read(plot, chunk, sizeof chunk)) > 0;) svg.append(chunk, static_cast<std::size_t>(n));
  close(plot);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_EQ(readWhole(folder.file("out.csv")).rfind("fuel,fuel_C,fuel_H,fuel_O,fuel_LCV_kJ_kg,P1_bar,", 0), 0u);
}

// ---- Commands at the pause -------------------------------------------------------------

// METHANE at its richest ratio pauses eleven times; `commands` answer the
// first pauses, empty lines the rest.
std::string pausingDialogue(const std::string& commands) {
  return "METHANE\n1\n300\n8\n1.3\nV\n4.0\ny\n" + commands + std::string(20, '\n') + "0\n";
}

TEST(Pause, ALineBeyondTheBoundIsRefusedAndThePauseAsksAgain) {
  ScratchFolder folder;
  Launch plain, refused;
  plain.input = pausingDialogue("echo run\n");
  refused.input = pausingDialogue(std::string(1048577, 'e') + "\necho run\n");
  Outcome expected = launch(ADIABAT_PROGRAM, plain, folder);
  ASSERT_EQ(expected.status, 0);
  Outcome run = launch(ADIABAT_PROGRAM, refused, folder);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "adiabat: command longer than 1048576 characters not run\n");
  // One more notice, then the same run.
  const std::string notice = " Paused: type a command, or press Enter alone to continue.\n";
  std::size_t first = expected.out.find(notice);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(run.out, expected.out.substr(0, first) + notice + expected.out.substr(first));
}

TEST(Pause, ACommandThatCannotStartIsSaidAndThePauseAsksAgain) {
  ScratchFolder folder;
  chmod(folder.path().c_str(), 0777);
  Launch plain, starved;
  plain.input = starved.input = pausingDialogue("echo never\n");
  starved.no_processes = true;  // fork fails
  Outcome expected = launch(ADIABAT_PROGRAM, plain, folder);
  ASSERT_EQ(expected.status, 0);
  Outcome run = launch(ADIABAT_PROGRAM, starved, folder);
  if (run.status == 125 || run.status == 127) GTEST_SKIP() << "cannot run the program as another user here";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "adiabat: command not started: /bin/sh: Resource temporarily unavailable\n");
  std::string without_command = expected.out;
  without_command.erase(without_command.find("never\n"), 6);
  EXPECT_EQ(run.out, without_command);
}

// The processes of a session that are not zombies (which an init that does
// not reap them may keep).
int livingInSession(pid_t session) {
  int living = 0;
  DIR* proc = opendir("/proc");
  while (dirent* entry = readdir(proc)) {
    std::string stat = readWhole(std::string("/proc/") + entry->d_name + "/stat");
    std::size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    char state = 0;
    long parent = 0, process_group = 0, in_session = 0;
    if (std::sscanf(stat.c_str() + end + 1, " %c %ld %ld %ld", &state, &parent, &process_group, &in_session) == 4 &&
        in_session == session && state != 'Z')
      ++living;
  }
  closedir(proc);
  return living;
}

// An interrupt sent to the program alone while a command runs reaches the
// command too: nothing of it is left running, even when it ignores the
// signal.
TEST(Pause, AnInterruptEndsTheRunningCommand) {
  ScratchFolder folder;
  const char* const kCommand = "touch started; sleep 30; touch survived";
  struct Case {
    int signal_number;
    int status, signal;
    const char* err;
    std::string command;
  } cases[] = {
      {SIGINT, 200, 0, "error (200): program aborting due to control-C event\n", kCommand},
      {SIGQUIT, 200, 0, "error (200): program aborting due to control-BREAK event\n", kCommand},
      {SIGHUP, 200, 0, "error (200): program aborting due to window-CLOSE event\n", kCommand},
      {SIGTERM, -1, SIGTERM, "", kCommand},
      {SIGINT, 200, 0, "error (200): program aborting due to control-C event\n", std::string("trap '' INT; ") + kCommand},
      // Every other signal that ends the program ends the command too.
      {SIGUSR1, -1, SIGUSR1, "", kCommand},
      {SIGALRM, -1, SIGALRM, "", kCommand},
      {SIGPIPE, -1, SIGPIPE, "", kCommand},
      {SIGXFSZ, -1, SIGXFSZ, "", kCommand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal_number) + (" with " + c.command));
    unlink(folder.file("started").c_str());
    Launch how;
    how.input = pausingDialogue(c.command + "\n");
    how.signal_number = c.signal_number;
    how.when_file = "started";
    Outcome run = launch(ADIABAT_PROGRAM, how, folder);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.signal, c.signal);
    EXPECT_EQ(run.err, c.err);
    ASSERT_TRUE(exists(folder.file("started")));  // the command ran
    // The shell and its sleep are gone: nothing is left of the session the
    // program led.
    EXPECT_TRUE(waitUntil([&] { return livingInSession(run.pid) == 0; })) << "the command's processes survive";
    EXPECT_FALSE(exists(folder.file("survived")));
  }
}

// ---- adiabat-sweep's files --------------------------------------------------------------

// A run that waits on its trace while its other outputs are temporary files:
// the table's rows are all computed and written when the trace, some 340 kB,
// goes into the pipe `kTracePipe`, which takes a page.
const char kTracePipe[] = "trace";
std::vector<std::string> tracedToAPipe(const std::vector<std::string>& outputs) {
  std::vector<std::string> args = {"--fuel",        "PETROL", "--phi",   "0.5:1.5:0.1",  "--compression-ratio",
                                   "6:12:1",        "--dissociation", "all", "--trace", "1",
                                   "--trace-file",  kTracePipe};
  args.insert(args.end(), outputs.begin(), outputs.end());
  return args;
}

TEST(SweepFiles, TwoNamesOfOneFileAreRefused) {
  ScratchFolder folder;
  writeWhole(folder.file("table.csv"), "earlier\n");
  ASSERT_EQ(symlink("table.csv", folder.file("link.csv").c_str()), 0);
  ASSERT_EQ(link(folder.file("table.csv").c_str(), folder.file("hard.csv").c_str()), 0);
  ASSERT_EQ(symlink("new.csv", folder.file("dangling").c_str()), 0);
  ASSERT_EQ(mkdir(folder.file("sub").c_str(), 0755), 0);
  const std::string before = folder.listing();
  struct Case {
    std::string csv, svg;
  } cases[] = {
      {"table.csv", "table.csv"}, {"table.csv", "./table.csv"}, {"table.csv", "link.csv"}, {"link.csv", "hard.csv"},
      {"new.csv", "new.csv"},     {"new.csv", "sub/../new.csv"}, {"dangling", "new.csv"}, {"new.csv", folder.file("dangling")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv + " and " + c.svg);
    Launch how;
    how.args = {"--fuel", "PETROL", "--phi", "1", "--csv", c.csv, "--svg", c.svg};
    Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "adiabat-sweep: --csv '" + c.csv + "' and --svg '" + c.svg + "' are one file\n");
    EXPECT_EQ(folder.listing(), before);
    EXPECT_EQ(readWhole(folder.file("table.csv")), "earlier\n");
  }
  // The table on standard output, redirected to the file named for the plot.
  Launch how;
  how.args = {"--fuel", "PETROL", "--phi", "1", "--svg", "table.csv"};
  std::string table = folder.file("table.csv");
  how.output_file = table.c_str();
  Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "adiabat-sweep: --svg 'table.csv' is the standard output the table goes to\n");
  // Devices are not refused.
  how = Launch{};
  how.args = {"--fuel", "PETROL", "--phi", "1", "--csv", "/dev/null", "--svg", "/dev/null"};
  EXPECT_EQ(launch(ADIABAT_SWEEP_PROGRAM, how, folder).status, 0);
}

TEST(SweepFiles, EachFileIsReplacedWholeOrNotAtAll) {
  ScratchFolder folder;
  writeWhole(folder.file("table.csv"), "earlier table\n");
  writeWhole(folder.file("real.svg"), "earlier plot\n");
  chmod(folder.file("table.csv").c_str(), 0640);
  ASSERT_EQ(symlink("real.svg", folder.file("plot.svg").c_str()), 0);
  // A bad plot name, and interrupts during the run (the table's rows written
  // to its temporary file, the trace waiting on a full pipe): both files as
  // they were, no temporary file left.
  for (int signal_number : {0, SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number ? strsignal(signal_number) : "a plot in a missing folder");
    Launch how;
    if (signal_number == 0) {
      how.args = {"--fuel", "PETROL", "--phi", "1", "--csv", "table.csv", "--svg", "missing/plot.svg"};
    } else {
      how.args = tracedToAPipe({"--csv", "table.csv", "--svg", "plot.svg"});
      how.signal_number = signal_number;
      how.when_pipe_written = kTracePipe;
    }
    Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
    if (signal_number == 0) {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, "adiabat-sweep: --svg 'missing/plot.svg': No such file or directory\n");
    } else {
      EXPECT_EQ(run.signal, signal_number) << "the sweep ended before the signal came";
    }
    EXPECT_EQ(readWhole(folder.file("table.csv")), "earlier table\n");
    EXPECT_EQ(readWhole(folder.file("real.svg")), "earlier plot\n");
    EXPECT_EQ(folder.listing(), "plot.svg real.svg table.csv");
  }
  // The table on standard output, into a pipe its reader closed.
  Launch piped;
  piped.args = {"--fuel", "PETROL", "--phi", "0.5:1.5:0.001", "--svg", "plot.svg"};
  piped.output_to_closed_pipe = true;
  EXPECT_EQ(launch(ADIABAT_SWEEP_PROGRAM, piped, folder).signal, SIGPIPE);
  EXPECT_EQ(readWhole(folder.file("real.svg")), "earlier plot\n");
  EXPECT_EQ(folder.listing(), "plot.svg real.svg table.csv");
  // A whole run replaces both: the table keeps its mode, the link stays a
  // link, a new file gets the mode a new file gets.
  Launch how;
  how.args = {"--fuel", "PETROL", "--phi", "1", "--csv", "table.csv", "--svg", "plot.svg"};
  Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readWhole(folder.file("table.csv")).rfind("fuel,fuel_C,fuel_H,fuel_O,fuel_LCV_kJ_kg,P1_bar,", 0), 0u);
  EXPECT_EQ(readWhole(folder.file("plot.svg")).rfind("<?xml", 0), 0u);
  struct stat status;
  ASSERT_EQ(stat(folder.file("table.csv").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  ASSERT_EQ(lstat(folder.file("plot.svg").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  how.args = {"--fuel", "PETROL", "--phi", "1", "--csv", "new.csv"};
  mode_t mask = umask(022);
  run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  umask(mask);
  ASSERT_EQ(stat(folder.file("new.csv").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  EXPECT_EQ(folder.listing(), "new.csv plot.svg real.svg table.csv");
}

// The temporary files left anywhere under `folder`.
std::string temporariesLeft(const ScratchFolder& folder) {
  std::string names;
  std::FILE* find = popen(("find '" + folder.path() + "' -name '.adiabat-sweep-*'").c_str(), "r");
  char line[4096];
  while (std::fgets(line, sizeof line, find)) names += line;
  pclose(find);
  return names;
}

// Whatever ends a run, each earlier file keeps its bytes, and no temporary
// file is left: names of the program's own descriptors, files that could
// only be written in place, inputs named as outputs, a rename the end would
// fail, the signals that end the run, resource limits and the plot's bound.
TEST(SweepFiles, TheEarlierFileSurvives) {
  const std::vector<std::string> petrol = {"--fuel", "PETROL", "--phi"};
  auto args = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = petrol;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  const std::string big = "0.5:1.5:0.00002";
  // Full rows with the cycle: a minute of CPU time here, sixty times the limit
  // the cases below set.
  const std::vector<std::string> long_sweep = {"0.5:1.5:0.00001", "--fuel", "METHANE,PROPANE,OCTANE",
                                               "--dissociation", "full", "--cycle"};
  auto longSweep = [&](std::vector<std::string> outputs) {
    std::vector<std::string> tail = long_sweep;
    tail.insert(tail.end(), outputs.begin(), outputs.end());
    return args(tail);
  };
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status, signal;
    std::string err;        // "" when any
    std::string table;      // table.csv afterwards, or "new" when a new table
    std::string plot = "earlier plot\n";
    bool as_nobody = false;
    int signal_number = 0;
    bool standard_output_to_table = false;
    rlim_t file_size = 0, cpu_seconds = 0, address_space = 0;
  };
  std::vector<Case> cases = {
      {"--csv /dev/stdout appends to the file it stands for", args({"1", "--csv", "/dev/stdout"}), 0, 0, "",
       "earlier table\nfuel,", "earlier plot\n", false, 0, true},
      {"--svg /proc/self/fd/1 too", args({"1", "--svg", "/proc/self/fd/1", "--csv", "new.csv"}), 0, 0, "",
       "earlier table\n<?xml", "earlier plot\n", false, 0, true},
      {"--csv /dev/fd/1 beside the table on it", args({"1", "--svg", "/dev/fd/1"}), 2, 0,
       "adiabat-sweep: --svg '/dev/fd/1' is the standard output the table goes to\n", "earlier table\n", "earlier plot\n",
       false, 0, true},
      {"a file in a folder that takes no new file", args({"1", "--csv", "closed/table.csv"}), 2, 0,
       "adiabat-sweep: --csv 'closed/table.csv': its folder takes no new file, and a file is only ever replaced "
       "whole: write it elsewhere\n",
       "earlier table\n", "earlier plot\n", true},
      {"... with a plot that cannot be written", args({"1", "--csv", "closed/table.csv", "--svg", "missing/p.svg"}), 2,
       0, "", "earlier table\n", "earlier plot\n", true},
      {"... refused before a sweep that would meet the CPU time limit", longSweep({"--csv", "closed/table.csv"}), 2,
       0,
       "adiabat-sweep: --csv 'closed/table.csv': its folder takes no new file, and a file is only ever replaced "
       "whole: write it elsewhere\n",
       "earlier table\n", "earlier plot\n", true, 0, false, 0, 1},
      {"an output naming the fuel data file", {"--fuel-file", "fuel.trel", "--phi", "1", "--csv", "fuel.trel"}, 2, 0,
       "adiabat-sweep: --csv 'fuel.trel' is the fuel data file --fuel-file 'fuel.trel'\n", "earlier table\n"},
      {"... by a hard link", {"--fuel-file", "fuel.trel", "--phi", "1", "--svg", "fuel-link.trel"}, 2, 0,
       "adiabat-sweep: --svg 'fuel-link.trel' is the fuel data file --fuel-file 'fuel.trel'\n", "earlier table\n"},
      {"a second rename the end would fail (another user's file in a sticky folder)",
       args({"1", "--csv", "sticky/table.csv", "--svg", "sticky/plot.svg"}), 2, 0,
       "adiabat-sweep: --svg 'sticky/plot.svg': another user's file in a sticky folder cannot be replaced\n",
       "earlier table\n", "earlier plot\n", true},
      {"a plot of more series at more points than it may keep",
       args({"0.0002:2:0.0002", "--fuel", "METHANE,PROPANE,OCTANE,BENZENE", "--fuel-file", "fuel.trel",
             "--temperature", "300:379:1", "--csv", "table.csv", "--svg", "plot.svg"}),
       2, 0,
       "adiabat-sweep: --svg: the plot would keep up to 5933 MB: 960 series of 10000 points each; fewer values of "
       "the inputs besides the axis make fewer series\n",
       "earlier table\n"},
      {"a file size limit", args({big, "--csv", "table.csv", "--svg", "plot.svg"}), -1, SIGXFSZ, "", "earlier table\n",
       "earlier plot\n", false, 0, false, 1 << 20},
      {"a CPU time limit", longSweep({"--csv", "table.csv", "--svg", "plot.svg"}), -1, SIGXCPU, "", "earlier table\n",
       "earlier plot\n", false, 0, false, 0, 1},
  };
  if (!sanitized())
    cases.push_back({"out of memory", args({"0.00002:2:0.00002", "--fuel", "METHANE,PROPANE,OCTANE,BENZENE", "--csv",
                                            "table.csv", "--pv", "plot.svg", "--pv-phi", "0.00002:2:0.00002"}),
                     1, 0, "adiabat-sweep: out of memory\n", "earlier table\n", "earlier plot\n", false, 0, false, 0,
                     0, 100u << 20});
  // Each signal that ends the run, once the table's rows are written and the
  // run waits on its trace.
  for (int signal_number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                            SIGXFSZ})
    cases.push_back({strsignal(signal_number), tracedToAPipe({"--csv", "table.csv", "--svg", "plot.svg"}), -1,
                     signal_number, "", "earlier table\n", "earlier plot\n", false, signal_number});
  int not_run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    chmod(folder.path().c_str(), 0777);
    writeWhole(folder.file("table.csv"), "earlier table\n");
    writeWhole(folder.file("plot.svg"), "earlier plot\n");
    writeWhole(folder.file("fuel.trel"), kEthane);
    ASSERT_EQ(link(folder.file("fuel.trel").c_str(), folder.file("fuel-link.trel").c_str()), 0);
    // A folder that takes no new file, and a sticky one, each with a file
    // the unprivileged user may write.
    passwd* nobody = getpwnam("nobody");
    for (const char* sub : {"closed", "sticky"}) {
      ASSERT_EQ(mkdir(folder.file(sub).c_str(), 0755), 0);
      for (const char* file : {"table.csv", "plot.svg"}) {
        const std::string path = folder.file(std::string(sub) + "/" + file);
        writeWhole(path, file[0] == 't' ? "earlier table\n" : "earlier plot\n");
        chmod(path.c_str(), 0666);
      }
      if (nobody && std::string(sub) == "sticky" &&
          chown(folder.file("sticky/table.csv").c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        FAIL() << "chown";
    }
    chmod(folder.file("closed").c_str(), 0555);
    chmod(folder.file("sticky").c_str(), 01777);
    const std::string earlier_fuel = readWhole(folder.file("fuel.trel"));
    if (c.as_nobody && (getuid() != 0 || !nobody)) {
      ++not_run;
      continue;
    }
    Launch how;
    how.args = c.args;
    how.as_nobody = c.as_nobody;
    how.signal_number = c.signal_number;
    if (c.signal_number) how.when_pipe_written = kTracePipe;
    how.file_size = c.file_size;
    how.cpu_seconds = c.cpu_seconds;
    how.address_space = c.address_space;
    const std::string table = folder.file("table.csv");
    if (c.standard_output_to_table) {
      how.output_file = table.c_str();
      how.output_append = true;
    }
    Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.signal, c.signal);
    // The CPU time limit ends the run by its own clock, however busy the
    // machine (the accounts of the limit and of the usage differ by ticks).
    if (c.cpu_seconds > 0 && c.signal == SIGXCPU) {
      EXPECT_GE(run.cpu_ms, static_cast<long>(c.cpu_seconds) * 900);
    }
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
    const bool sticky = std::any_of(c.args.begin(), c.args.end(),
                                    [](const std::string& arg) { return arg.rfind("sticky/", 0) == 0; });
    const std::string sub = c.as_nobody ? (sticky ? "sticky/" : "closed/") : "";
    const std::string table_now = readWhole(folder.file(sub + "table.csv"));
    EXPECT_EQ(table_now.substr(0, c.table.size()), c.table);
    if (c.table.back() == '\n') {
      EXPECT_EQ(table_now.size(), c.table.size());
    }
    const std::string plot_now = readWhole(folder.file(sub + "plot.svg"));
    EXPECT_EQ(plot_now.substr(0, 100), c.plot);
    EXPECT_EQ(readWhole(folder.file("fuel.trel")), earlier_fuel);
    EXPECT_EQ(temporariesLeft(folder), "");
  }
  if (not_run > 0) GTEST_SKIP() << not_run << " cases need root to run as another user";
}

// A replaced file keeps its owner and group, and loses its set-ID bits.
TEST(SweepFiles, AReplacedFileKeepsItsOwnerAndLosesItsSetIdBits) {
  ScratchFolder folder;
  passwd* nobody = getpwnam("nobody");
  if (getuid() != 0 || !nobody) GTEST_SKIP() << "needs root to give a file away";
  writeWhole(folder.file("table.csv"), "earlier table\n");
  ASSERT_EQ(chown(folder.file("table.csv").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(chmod(folder.file("table.csv").c_str(), 06754), 0);
  Launch how;
  how.args = {"--fuel", "PETROL", "--phi", "1", "--csv", "table.csv"};
  Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  ASSERT_EQ(run.status, 0) << run.err;
  struct stat status;
  ASSERT_EQ(stat(folder.file("table.csv").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, nobody->pw_uid);
  EXPECT_EQ(status.st_gid, nobody->pw_gid);
  EXPECT_EQ(status.st_mode & 07777, 0754u);
}

// Two outputs on one stream are refused, whatever names the stream.
TEST(SweepFiles, OneStreamTakesOneOutput) {
  ScratchFolder folder;
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--fuel", "PETROL", "--phi", "1", "--csv", "/dev/stdout", "--svg", "/dev/stdout"},
       "adiabat-sweep: --csv '/dev/stdout' and --svg '/dev/stdout' are one file\n"},
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "/dev/stdout"},
       "adiabat-sweep: --svg '/dev/stdout' is the standard output the table goes to\n"},
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "-"},
       "adiabat-sweep: only one output can go to standard output, and the table goes there without --csv FILE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[5]);
    Launch how;
    how.args = c.args;
    how.output_to_closed_pipe = true;  // a pipe, as `| cat` gives
    Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(SweepFiles, ARangeWhoseStepOverflowsIsRefused) {
  ScratchFolder folder;
  Launch how;
  how.args = {"--fuel", "PETROL", "--phi", "1:1.7976931348623157e308:1.7976931348623157e308"};
  Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "adiabat-sweep: --phi '1:1.7976931348623157e308:1.7976931348623157e308': the step overflows: "
                     "TO + STEP is beyond the largest double\n");
  EXPECT_EQ(run.out, "");
}

TEST(SweepFiles, AFuelDataFileThatIsAFolderIsNotFound) {
  ScratchFolder folder;
  ASSERT_EQ(mkdir(folder.file("fuels").c_str(), 0755), 0);
  Launch how;
  how.args = {"--fuel-file", "fuels", "--phi", "1"};
  Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "adiabat-sweep: fuel file 'fuels': file not found\n");
  EXPECT_EQ(run.out, "");
}

}  // namespace
