// The console layer at the edges of its input and output: numbers with huge
// exponent fields, records longer than the bound, files that cannot be read,
// output that cannot be written, closed standard descriptors and pause
// commands that are too long or cannot be started.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/number_text.h"
#include "console/records_in.h"

namespace adiabat {
namespace {

// Starts from a value that no case expects, so a parse that reports success without storing a
// result still fails the comparison. The failure text is cut to 60 characters because some inputs
// run to ten million. An implied_decimals of -1 means that the text stands for itself; 3 divides
// its digits by 1000.
double parsed(const std::string& text, int implied_decimals = -1) {
  double value = -12345.0;
  EXPECT_TRUE(parseNumberText(text.data(), text.size(), implied_decimals, value)) << text.substr(0, 60);
  return value;
}

// Compares bytes rather than values: == holds 0.0 and -0.0 equal, and a lost sign on a zero would
// go unseen.
bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The exponent field and the shift of the digits combine exactly, however
// long either is.
TEST(HugeExponents, TheDigitShiftComesBackFromFarExponents) {
  // 0.000...0001 (a million digits after the point) times 10^1000000 is 1.
  EXPECT_EQ(parsed("0." + std::string(999999, '0') + "1e1000000"), 1.0);
  // Ten million ones, then .5, times 10^-9999990: 1111111111.111..., ten
  // ones before the point.
  const std::string ones = std::string(10000000, '1') + ".5e-9999990";
  // The exponent moves the point 9999990 places left through 10000000 ones, which leaves ten ones
  // before it. The short text on the right already has more digits than a double holds, so both
  // round to the same double.
  EXPECT_EQ(parsed(ones), parsed("1111111111.11111111111111111111"));
  // 10^10 and 9 are exact doubles, so the quotient is the double nearest to 1111111111.111..., the
  // same one a correct reading of the digits must give.
  EXPECT_EQ(parsed(ones), 10000000000.0 / 9.0);
  EXPECT_TRUE(sameDouble(parsed(ones), std::strtod(ones.c_str(), nullptr)));
  // The 2 stands at decimal place 1000000, so 10^1000000 brings it just before the point: 2.5. The
  // D works as an exponent letter like e.
  EXPECT_EQ(parsed("-0." + std::string(999999, '0') + "25D+1000000"), -2.5);
  // The digits alone mean 10^400, far above the largest double. Overflow may therefore be judged
  // after the exponent field is combined with them, not before.
  EXPECT_EQ(parsed("1" + std::string(400, '0') + "e-400"), 1.0);
  // Implied decimals count against the exponent field too.
  EXPECT_EQ(parsed("1" + std::string(999999, '0') + "E-999996", 3), 1.0);
}

TEST(HugeExponents, BeyondTheRangeOfADoubleAsStrtodReadsThem) {
  // With two million zeros after the point, the 1 stands for 10^-2000001. An exponent of 2000309
  // then gives 1e308, which is finite, and 2000310 gives 1e309, which is infinity. At the small
  // end, 5 and 3 times 10^-324 round to the smallest denormal, while 2 times 10^-324 rounds to
  // zero.
  const std::string zeros(2000000, '0');
  const std::string cases[] = {
      "1e99999999999999999999999999",  "-1e99999999999999999999999999",  "1e-99999999999999999999999999",
      "-1e-99999999999999999999999999", "0e99999999999999999999999999",  "-0.0e-99999999999999999999999",
      "0." + zeros + "1e2000309",       "0." + zeros + "1e2000310",      "0." + zeros + "1e2000308",
      "1" + zeros + "e-2000325",        "5" + zeros + "e-2000324",       "2" + zeros + "e-2000324",
      "3" + zeros + "e-2000324",        "-1" + zeros + "e-1999700",      "1.8" + zeros + "e-1999692",
      "123456789e-100000000000000000",  "17976931348623157e99999999999999999",
      "1e" + std::string(100000, '9'),  "1e-" + std::string(100000, '9'), "1.7976931348623158e308",
  };
  for (const std::string& text : cases) {
    double expected = std::strtod(text.c_str(), nullptr);
    // Bits are compared because several cases end in a signed zero: -1e-99999999999999999999999999
    // must come back as -0.0.
    EXPECT_TRUE(sameDouble(parsed(text), expected)) << text.substr(0, 40) << "... " << text.size() << " characters";
  }
}

// ---- Records ---------------------------------------------------------------------

// Console statements on memory input or a descriptor, output to a temporary file.
class Edges : public ::testing::Test {
 protected:
  void SetUp() override { out_ = std::tmpfile(); }
  // The console is taken off the file's descriptor before the file is closed. The handlers go back
  // to their defaults too, so that a test which sets a shell or a command handler leaves nothing
  // to the next one.
  void TearDown() override {
    setConsoleStreams(ConsoleStreams{});
    setRunHandlers(RunHandlers{});
    std::fclose(out_);
  }
  void input(const std::string& text) {
    // The streams hold a bare pointer to the text, so the characters are kept in a member that
    // lives until the next input or the end of the test.
    text_ = text;
    ConsoleStreams streams;
    streams.text = text_.data();
    streams.text_size = text_.size();
    streams.output = fileno(out_);
    setConsoleStreams(streams);
  }
  // The same text from a file descriptor.
  void inputFromFile(const std::string& text) {
    std::FILE* in = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), in);
    std::fflush(in);
    ConsoleStreams streams;
    // The duplicate stays open when fclose closes the original. Both share one file offset, which
    // fwrite left at the end of the text, so the seek back to 0 is needed before the console can
    // read anything.
    streams.input = dup(fileno(in));
    lseek(streams.input, 0, SEEK_SET);
    streams.output = fileno(out_);
    std::fclose(in);
    setConsoleStreams(streams);
  }
  std::string written() {
    flushConsoleOutput();
    std::string text;
    char chunk[4096];
    // pread takes its offset from the text gathered so far and leaves the descriptor's own offset
    // alone. Later console output therefore still lands after the earlier output.
    for (ssize_t n; (n = pread(fileno(out_), chunk, sizeof chunk, static_cast<off_t>(text.size()))) > 0;)
      text.append(chunk, static_cast<std::size_t>(n));
    return text;
  }
  std::string text_;
  std::FILE* out_ = nullptr;
};

TEST_F(Edges, RecordsAreCutAtTheBoundAndTheRestDropped) {
  const std::size_t bound = kMaxRecordLength;
  const std::string exact(bound, 'a'), over(bound + 1, 'b'), far(3 * bound + 12345, 'c');
  // Five lines: one exactly at the bound, one a single character over, one of more than three
  // bounds whose rest must be dropped across several stretches, a short one that shows where
  // reading resumes, and a last one that ends in a CR without an LF.
  const std::string text = exact + "\r\n" + over + "\n" + far + "\r\n" + "next\n" + std::string(bound - 1, 'd') + "\r";
  for (bool from_file : {false, true}) {
    SCOPED_TRACE(from_file ? "from a descriptor" : "from memory");
    if (from_file)
      inputFromFile(text);
    else
      input(text);
    Record record;
    ASSERT_TRUE(readRecord(consoleInput(), record));
    EXPECT_EQ(std::string(record.chars, record.length), exact);  // the CR is no character of the record
    EXPECT_FALSE(record.cut);
    ASSERT_TRUE(readRecord(consoleInput(), record));
    EXPECT_EQ(std::string(record.chars, record.length), over.substr(0, bound));
    EXPECT_TRUE(record.cut);
    ASSERT_TRUE(readRecord(consoleInput(), record));
    EXPECT_EQ(std::string(record.chars, record.length), far.substr(0, bound));
    EXPECT_TRUE(record.cut);
    ASSERT_TRUE(readRecord(consoleInput(), record));
    EXPECT_EQ(std::string(record.chars, record.length), "next");
    EXPECT_FALSE(record.cut);
    ASSERT_TRUE(readRecord(consoleInput(), record));  // the last line has no line end
    // The last line holds bound - 1 letters and a CR. The CR is not counted although no LF follows
    // it.
    EXPECT_EQ(record.length, bound - 1);
    EXPECT_FALSE(record.cut);
    EXPECT_FALSE(readRecord(consoleInput(), record));
  }
}

// A list read sees the first kMaxRecordLength characters of its line.
TEST_F(Edges, ListReadsOfLongLines) {
  // The first line has 1000010 characters and fits within the bound of 1048576, so its exponent is
  // read whole. In the second the x lies five bounds further on and is dropped with the rest of
  // the line; the third read must find 7, not a remainder of that line.
  input("0." + std::string(999999, '0') + "1e1000000\n" + "2.5" + std::string(5 * kMaxRecordLength, ' ') + "x\n7\n");
  double value = 0.0;
  listRead(value);
  EXPECT_EQ(value, 1.0);
  listRead(value);
  EXPECT_EQ(value, 2.5);
  listRead(value);
  EXPECT_EQ(value, 7.0);
}

using EdgesDeathTest = Edges;

// A fuel data file that is a folder, or that fails in a read, is not found.
TEST_F(EdgesDeathTest, AFileThatCannotBeReadIsNotFound) {
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/adiabat-edges-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // Opening and reading both belong to the statement under test, because the diagnostic is the
  // same whether the folder is refused at the open or at the first read.
  auto readFolder = [&] {
    InputUnit& unit = openInputFile(1, folder);
    Record record;
    readRecord(unit, record);
  };
  EXPECT_EXIT(readFolder(), ::testing::ExitedWithCode(29),
              std::string("^severe \\(29\\): file not found, unit 1, file ") + folder + "\n$");
  rmdir(folder);
}

// ---- Output that cannot be written ---------------------------------------------------

TEST_F(EdgesDeathTest, AFailedWriteEndsTheRunWithDiagnostic38) {
  // Runs in the child of a death test. The record is first held in the buffer and goes out either
  // through endRun or through a plain flush; should neither end the run, the extra line and status
  // 0 make the test fail.
  auto writeTo = [this](int fd, bool at_end) {
    input("");
    ConsoleStreams streams;
    streams.text = "";
    streams.output = fd;
    setConsoleStreams(streams);
    listWrite({"a record"});
    if (at_end) endRun();
    flushConsoleOutput();
    std::fprintf(stderr, "not reached\n");
    std::exit(0);
  };
  const char* kLine = "^severe \\(38\\): error during write, unit -1, file stdout\n$";
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  // A write to /dev/full fails with "no space left", which stands for a full disk. The child
  // inherits the descriptor from this process, so it must stay open until both runs are done.
  EXPECT_EXIT(writeTo(full, false), ::testing::ExitedWithCode(38), kLine);
  EXPECT_EXIT(writeTo(full, true), ::testing::ExitedWithCode(38), kLine);
  close(full);
  int read_only = open("/dev/null", O_RDONLY | O_CLOEXEC);
  // /dev/null would accept output, but this descriptor was opened for reading, so the write itself
  // is refused.
  EXPECT_EXIT(writeTo(read_only, true), ::testing::ExitedWithCode(38), kLine);
  close(read_only);
  EXPECT_EXIT(writeTo(1000, true), ::testing::ExitedWithCode(38), kLine);  // not open
  // An embedding program hears of it through its failure handler.
  RunHandlers handlers;
  // Status 99 differs from the console's own 38, so the exit code tells which side ended the run.
  // The anchored pattern also shows that the usual "severe" line is not written beside the
  // handler's.
  handlers.failed = [](Diagnostic number, const char* text, int unit, const char* file) {
    std::fprintf(stderr, "handler: %d %s %d %s\n", static_cast<int>(number), text, unit, file);
    std::exit(99);
  };
  setRunHandlers(handlers);
  EXPECT_EXIT(writeTo(1000, false), ::testing::ExitedWithCode(99), "^handler: 38 error during write -1 stdout\n$");
}

// ---- Standard descriptors -------------------------------------------------------------

TEST(StandardDescriptors, ClosedOnesAreTakenByDevNullForReading) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    // Must come before the closes: descriptor 2 is gone after them, and the copy is the one way
    // left to say what went wrong.
    int keep = dup(2);  // for the report
    close(0);
    close(1);
    close(2);
    reserveStandardDescriptors();
    std::string report;
    struct stat null_status;
    stat("/dev/null", &null_status);
    for (int fd = 0; fd <= 2; ++fd) {
      struct stat status;
      int flags = fcntl(fd, F_GETFL);
      // st_rdev is the device a special file stands for, so equal numbers mean the null device
      // however it was opened.
      if (fstat(fd, &status) != 0 || status.st_rdev != null_status.st_rdev) report += "not /dev/null; ";
      if ((flags & O_ACCMODE) != O_RDONLY) report += "not read-only; ";
      // With this flag set the descriptor would vanish at an exec, and a command started from here
      // would again lack a standard descriptor.
      if (fcntl(fd, F_GETFD) & FD_CLOEXEC) report += "close-on-exec; ";
    }
    // open returns the lowest free number, so a result of 2 or less would reveal a gap among the
    // standard descriptors.
    if (open("/dev/null", O_RDONLY) <= 2) report += "a later open takes a standard descriptor; ";
    if (write(1, "x", 1) >= 0) report += "standard output can be written; ";
    if (!report.empty() && write(keep, report.data(), report.size()) < 0) _exit(2);
    // _exit leaves out the exit handlers and stdio buffers that the child copied from the test
    // program. Status 2 above means that even the report could not be written.
    _exit(report.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(StandardDescriptors, OpenOnesAreLeftAsTheyAre) {
  struct stat before[3], after[3];
  for (int fd = 0; fd <= 2; ++fd) ASSERT_EQ(fstat(fd, &before[fd]), 0);
  reserveStandardDescriptors();
  for (int fd = 0; fd <= 2; ++fd) {
    ASSERT_EQ(fstat(fd, &after[fd]), 0);
    // Inode and device together identify a file; an inode number alone may recur on another file
    // system.
    EXPECT_EQ(before[fd].st_ino, after[fd].st_ino);
    EXPECT_EQ(before[fd].st_dev, after[fd].st_dev);
  }
}

// ---- The pause -------------------------------------------------------------------------

// Runs `run` in a child process with standard error going to a file;
// returns what it wrote there.
template <typename Run>
std::string standardErrorOf(Run run) {
  std::FILE* err = std::tmpfile();
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    // The file was opened before the fork, so parent and child share it, and the parent can read
    // after the wait what the child wrote. Checks inside `run` have to print to standard error,
    // since a failed expectation in the child would not reach the parent's result.
    dup2(fileno(err), 2);
    run();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = pread(fileno(err), chunk, sizeof chunk, static_cast<off_t>(text.size()))) > 0;)
    text.append(chunk, static_cast<std::size_t>(n));
  std::fclose(err);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  return text;
}

const char kNotice[] = " Paused: type a command, or press Enter alone to continue.\n";

// Filled in the child process, so the parent's copy stays empty and the comparison has to happen
// inside the function given to standardErrorOf. The bar after each command shows where one ends.
std::string commands_run;
void noteCommand(const char* line) { commands_run += std::string(line) + "|"; }

TEST_F(Edges, APauseLineIsRunWholeUpToTheBound) {
  // 5017 characters with a second command at the very end, so a line cut short anywhere would lose
  // TAIL and fail the comparison.
  const std::string long_command = "echo " + std::string(5000, 'B') + "X; echo TAIL";
  const std::string too_long(kMaxRecordLength + 1, 'e');
  RunHandlers handlers;
  handlers.command = noteCommand;
  setRunHandlers(handlers);
  std::string err = standardErrorOf([&] {
    // Four lines give four notices: the long command, the one beyond the bound, which is reported
    // and skipped, `true`, and the empty line that ends the pause.
    input(long_command + "\n" + too_long + "\n" + "true\n\n");
    pauseRun();
    // A notice for each line, and only the lines within the bound run.
    std::string notices;
    for (int i = 0; i < 4; ++i) notices += kNotice;
    if (commands_run != long_command + "|true|") std::fprintf(stderr, "commands run: %.40s...\n", commands_run.c_str());
    if (written() != notices) std::fprintf(stderr, "output: %s\n", written().c_str());
  });
  EXPECT_EQ(err, "adiabat: command longer than 1048576 characters not run\n");
}

TEST_F(Edges, ACommandThatCannotBeStartedIsReportedAndThePauseAsksAgain) {
  RunHandlers handlers;
  // No such program exists, so starting the command fails. The pause must then report it and ask
  // again, which is why two notices are expected for a command and an empty line.
  handlers.shell = "/nonexistent/sh";
  setRunHandlers(handlers);
  std::string err = standardErrorOf([this] {
    input("echo never\n\n");
    pauseRun();
    if (written() != std::string(kNotice) + kNotice) std::fprintf(stderr, "output: %s\n", written().c_str());
  });
  EXPECT_EQ(err, "adiabat: command not started: /nonexistent/sh: No such file or directory\n");
}

}  // namespace
}  // namespace adiabat
