// Both programs at the edges of their input and output: lines of hundreds of
// megabytes, endless input under an address-space limit, output that cannot
// be written, standard descriptors closed at start-up, commands at the pause
// (their descriptors, start failures, interrupts). adiabat-sweep's files:
// edges_program_test.cpp.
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
#include "tests/program_launch.h"

namespace {

using namespace edges_test;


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
      {"a long study's table to /dev/full", {"--fuel", "PETROL", "--phi", "0.5:1.5:0.00001", "--dissociation", "all",
                                             "--cycle", "--svg", "out.svg"},
       kFull, "adiabat-sweep: writing 'standard output' failed: No space left on device\n"},
      {"the table, standard output closed", {"--fuel", "PETROL", "--phi", "1"}, kClosed,
       "adiabat-sweep: writing 'standard output' failed: Bad file descriptor\n"},
      {"the plot to /dev/full", {"--fuel", "PETROL", "--phi", "1", "--csv", "out.csv", "--svg", "/dev/full"}, kFile,
       "adiabat-sweep: writing '/dev/full' failed: No space left on device\n"},
      {"the table to /dev/full by name", {"--fuel", "PETROL", "--phi", "1", "--csv", "/dev/full", "--svg", "out.svg"},
       kFile, "adiabat-sweep: writing '/dev/full' failed: No space left on device\n"},
  };
  // On one thread and on a pool of four.
  for (const char* jobs : {"1", "4"})
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    Launch how;
    how.args = c.args;
    if (how.args[0] != "--help") how.args.insert(how.args.end(), {"--jobs", jobs});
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
}  // namespace
