// Console record layer: field editing, records, list and edit-format reads,
// the output buffer, and the misuse of edit formats.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
#include "console/output_buffer.h"
#include "tests/number_cases.h"

namespace adiabat {
namespace {

// An item read or written under these must be exactly as long as the field, 1 or 8 characters; any
// other length stops the program.
constexpr EditFormat kA1("(A1)");
constexpr EditFormat kA8("(A8)");

// The field is exactly kListNumberWidth characters with no room for a terminator, so the string is
// built with its length.
std::string listField(double value) {
  char field[kListNumberWidth];
  formatListNumber(value, field);
  return std::string(field, kListNumberWidth);
}

// The cases sit around the limits of the fixed form, which holds for values from 0.1 to below
// 10^15 once they are rounded to 15 significant digits. Outside that range the field has 16 digits
// and a three-digit exponent.
TEST(ListNumberField, FixedAndExponentForms) {
  struct Case {
    double value;
    const char* field;
  } cases[] = {
      {2500.0, "   2500.00000000000     "},
      {0.5, "  0.500000000000000     "},
      {373.0, "   373.000000000000     "},
      {101325.0, "   101325.000000000     "},
      {-393640000.0, "  -393640000.000000     "},
      {9.999999747378752e-06, "  9.999999747378752E-006"},
      {0.009999999776482582, "  9.999999776482582E-003"},
      {0.0, "  0.000000000000000E+000"},
      {-0.0, "  0.000000000000000E+000"},
      {0.09999999999999999, "  0.100000000000000     "},   // rounds up to 0.1
      {0.09999999999999, "  9.999999999999000E-002"},
      {999999999999999.9, "  9.999999999999999E+014"},     // rounds to 10^15
      {999999999999999.0, "   999999999999999.     "},
      {-1.5e-300, " -1.500000000000000E-300"},
      {1e22, "  1.000000000000000E+022"},
      {30.0, "   30.0000000000000     "},
  };
  for (const Case& c : cases) EXPECT_EQ(listField(c.value), c.field) << c.value;
}

TEST(ListNumberField, NonFinite) {
  EXPECT_EQ(listField(std::nan("")), "                     NaN");
  EXPECT_EQ(listField(1.0 / 0.0), "                Infinity");
  EXPECT_EQ(listField(-1.0 / 0.0), "               -Infinity");
}

// Rounding can raise the exponent: 99999.4 stays 9.9999E+04, but 99999.51 becomes 1.0000E+05. A
// negative number uses all 11 columns, and an exponent of three digits drops the E.
TEST(EditFields, ExponentUnderScaleOne) {
  struct Case {
    double value;
    const char* field;
  } cases[] = {
      {0.20999999344348907, " 2.1000E-01"}, {-0.5, "-5.0000E-01"}, {0.0, " 0.0000E+00"},
      {-0.0, " 0.0000E+00"},                {1e-120, " 1.0000-120"}, {-1e-120, "-1.0000-120"},
      {99999.4, " 9.9999E+04"},             {99999.51, " 1.0000E+05"}, {std::nan(""), "        NaN"},
      {-1.0 / 0.0, "  -Infinity"},
  };
  for (const Case& c : cases) {
    char field[11];
    formatExponent(c.value, 11, 4, field);
    EXPECT_EQ(std::string(field, 11), c.field) << c.value;
  }
}

// Whether a number fits is decided after rounding: 9999.94 gives "9999.9" in 6 columns, while
// 9999.95 rounds to 10000.0, which needs 7 and becomes asterisks. For -999.96 the minus takes the
// column that is missing.
TEST(EditFields, Fixed) {
  struct Case {
    double value;
    int w, d;
    const char* field;
  } cases[] = {
      {8.0, 6, 1, "   8.0"},       {17.0, 6, 1, "  17.0"},     {10000.0, 6, 1, "******"},
      {9999.95, 6, 1, "******"},   {9999.94, 6, 1, "9999.9"},  {-999.94, 6, 1, "-999.9"},
      {-999.96, 6, 1, "******"},   {0.8, 6, 1, "   0.8"},      {-0.0, 6, 1, "   0.0"},
      {44300.0, 8, 1, " 44300.0"}, {0.5, 2, 1, ".5"},          {1.0 / 0.0, 6, 1, "******"},
      {std::nan(""), 6, 1, "   NaN"}, {-0.04, 6, 1, "  -0.0"},
  };
  for (const Case& c : cases) {
    char field[16];
    formatFixed(c.value, c.w, c.d, field);
    EXPECT_EQ(std::string(field, static_cast<std::size_t>(c.w)), c.field) << c.value;
  }
}

// Without a point in the field, the last d digits are decimals: "86" with d = 1 is 8.6, and "15E2"
// is 1.5E2 = 150. A point in the field overrides d. Blanks between digits are skipped, a blank
// field is zero, and the exponent may begin with E, D, Q or just its sign.
TEST(EditFields, NumberInput) {
  struct Case {
    const char* field;
    int d;
    double value;
  } cases[] = {
      {"    86", 1, 8.6},          {"     8", 1, 0.8},         {"     12345", 3, 12.345},
      {"  8.0 ", 1, 8.0},          {"      ", 1, 0.0},         {"-1.428E+04", 3, -14280.0},
      {"2.20E-07  ", 2, 2.2e-7},   {" 1 2. 5", 1, 12.5},       {"1.5D3", 3, 1500.0},
      {"1.5+3", 3, 1500.0},        {"15E2", 1, 150.0},         {"2.220e-05", 3, 2.22e-5},
      {"1.5q-1", 1, 0.15},         {"-.5", 1, -0.5},
  };
  for (const Case& c : cases) {
    // Starting from -1.0 shows that the blank field really stores its zero.
    double value = -1.0;
    ASSERT_TRUE(readNumberField(c.field, static_cast<int>(std::strlen(c.field)), c.d, value)) << c.field;
    EXPECT_EQ(value, c.value) << c.field;
  }
  // Refused are a stray letter, a second point, an exponent without digits and a sign alone.
  for (const char* bad : {"  8a  ", "1.2.3", "1E", "-", "1.0E+", "T"}) {
    double value = 0.0;
    EXPECT_FALSE(readNumberField(bad, static_cast<int>(std::strlen(bad)), 1, value)) << bad;
  }
}

TEST(NumberText, LongDigitStrings) {
  const std::string zeros(900, '0');
  // 1 + 2^-53, halfway between 1 and the next double: the tie goes to 1.
  const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
  // The result may hang on a digit far along: the 1 after the 900 zeros lifts the number just
  // above the tie, so a reader that dropped the tail would give 1.0. In "1", 300 zeros and
  // "E-300", the length and the exponent cancel.
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {"1." + zeros, 1.0},
      {"-" + zeros + "7.25", -7.25},
      {"0." + zeros.substr(0, 300) + "15", 1.5e-301},
      {"1" + zeros.substr(0, 300) + ".5", 1e300},
      {"1" + zeros.substr(0, 300) + "E-300", 1.0},
      {halfway, 1.0},
      {halfway + zeros, 1.0},
      {halfway + zeros + "1", std::nextafter(1.0, 2.0)},
      {"0." + zeros, 0.0},
  };
  for (const Case& c : cases) {
    double value = -1.0;
    ASSERT_TRUE(parseNumberText(c.text.data(), c.text.size(), -1, value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  // Implied decimals apply to the whole digit string.
  std::string digits = "12345" + zeros;
  // Of the 905 digits the last 903 are decimals, which leaves 12 before the point.
  double value = 0.0;
  ASSERT_TRUE(parseNumberText(digits.data(), digits.size(), 903, value));
  EXPECT_EQ(value, 12.345);
}

// Runs console statements on memory input, with output to a temporary file.
class Console : public ::testing::Test {
 protected:
  // Each test starts with empty input and an output file of its own; a test that reads calls
  // input() with its text or sets other streams.
  void SetUp() override {
    out_ = std::tmpfile();
    input("");
  }
  void TearDown() override {
    // The default streams return before the file closes, so the console is not left with a closed
    // descriptor.
    setConsoleStreams(adiabat::ConsoleStreams{});
    std::fclose(out_);
  }
  void input(const std::string& text) {
    // The streams hold a pointer into the text, not the text itself, so the fixture keeps its own
    // copy; the caller's string may be a temporary.
    text_ = text;
    adiabat::ConsoleStreams streams;
    streams.text = text_.data();
    streams.text_size = text_.size();
    // The whole set of streams is replaced at each call, so the output has to be named again.
    streams.output = fileno(out_);
    setConsoleStreams(streams);
  }
  // Everything written to the file so far.
  std::string written() {
    std::string text;
    char chunk[4096];
    // pread leaves the descriptor's offset alone, so looking at the file does not move the place
    // where the console writes next. A death test's child shares that offset, and its output
    // follows what is already there.
    for (ssize_t n; (n = pread(fileno(out_), chunk, sizeof chunk, static_cast<off_t>(text.size()))) > 0;)
      text.append(chunk, static_cast<std::size_t>(n));
    return text;
  }
  // This flushes first and so shows the statements still in the buffer as well; written() shows
  // only what has already left it. The buffer tests depend on that difference.
  std::string output() {
    flushConsoleOutput();
    return written();
  }
  std::string text_;
  std::FILE* out_ = nullptr;
};

TEST_F(Console, ListOutputRecords) {
  listWrite({"Enter the fuel type ? "});
  listWrite({"Enthalpy     =", 373.0});
  // A record holds 80 characters. The text and numbers up to " KP2 =" take 67, so the last field
  // of 24 goes to the next record.
  listWrite({"TEMP =", 2500.0, " KP1 =", 0.5, " KP2 =", 30.0});
  listWrite({" "});
  // Three fields take 72 columns and a fourth would reach 96, so it wraps. A record that begins
  // with a number gets no extra leading blank.
  listWrite({1.0, 2.0, 3.0, 4.0});
  // The leading blank, 55 characters and a 24-character field fill a record
  // exactly; one character more and the number wraps.
  const std::string text(55, 't');
  listWrite({text.c_str(), 1.0});
  listWrite({(text + "u").c_str(), 1.0});
  EXPECT_EQ(output(),
            " Enter the fuel type ? \n"
            " Enthalpy     =   373.000000000000     \n"
            " TEMP =   2500.00000000000      KP1 =  0.500000000000000      KP2 =\n"
            "   30.0000000000000     \n"
            "  \n"
            "   1.00000000000000        2.00000000000000        3.00000000000000     \n"
            "   4.00000000000000     \n" +
            (" " + text + "   1.00000000000000     \n") + (" " + text + "u\n   1.00000000000000     \n"));
}

TEST_F(Console, LongTextStandsWholeOnItsOwnRecord) {
  // 100 characters exceed a record of 80, yet the text is not split: the number before it ends its
  // own record, and the text after it starts another.
  std::string long_text(100, 'x');
  listWrite({1.0, long_text.c_str(), "y"});
  EXPECT_EQ(output(), "   1.00000000000000     \n " + long_text + "\n y\n");
}

TEST_F(Console, EditFormatOutput) {
  // The name has no terminator, so its item is made with an explicit length of 8.
  char name[8];
  std::memcpy(name, "PETROL  ", 8);
  // Each slash ends a record: the leading one gives an empty line first, and the double one leaves
  // an empty line between the fuel and its carbon.
  static constexpr EditFormat kSummary("(/'  Fuel is ',A8,' of composition:-'//'  Carbon  ',F6.1/'  Hydrogen',F6.1)");
  static constexpr EditFormat kCalorificValue("(/'  Lower Calorific Value =',F8.1,' kJ/kg.')");
  editWrite(kSummary, {EditOutItem(name, 8), 8.0, 17.0});
  editWrite(kCalorificValue, {44300.0});
  EXPECT_EQ(output(),
            "\n  Fuel is PETROL   of composition:-\n\n  Carbon     8.0\n  Hydrogen  17.0\n"
            "\n  Lower Calorific Value = 44300.0 kJ/kg.\n");
}

TEST_F(Console, GasCompositionFormat) {
  // The 1P stays in force after the slash, so the E fields of the second group need no scale
  // factor of their own.
  static constexpr EditFormat kGasComposition("(' Gas Composition'/1P,1X,4(A3,' =',E11.4,2X)/1X,3(A3,' =',E11.4,2X))");
  editWrite(kGasComposition,
            {"CO2", 0.0, " CO", -0.0, "H2O", 0.0, " H2", 0.0, " O2", 0.20999999344348907, " N2", 0.79, " HC",
             1e-120});
  std::string text = output();
  EXPECT_EQ(text,
            " Gas Composition\n"
            " CO2 = 0.0000E+00   CO = 0.0000E+00  H2O = 0.0000E+00   H2 = 0.0000E+00\n"
            "  O2 = 2.1000E-01   N2 = 7.9000E-01   HC = 1.0000-120\n");
  // Blanks from a trailing 2X are not written. Four groups of 3 + 2 + 11 + 2 columns after 1X make
  // 73, but the record ends at 71; the three groups of the next one end at 53 instead of 55.
  std::size_t second = text.find('\n') + 1;
  std::size_t third = text.find('\n', second) + 1;
  EXPECT_EQ(third - second - 1, 71u);
  EXPECT_EQ(text.size() - third - 1, 53u);
}

TEST_F(Console, ListInputValues) {
  // Each line one read; whether the read supplied a value (the pressure
  // prompt's preset hangs on it), and the value after it.
  input("  7.5  \n7.5 8.5\n\n   \n1.5D3\n1.5e+3\n,\n/\n3*\n2*4.25\nT\n.false.\n1.5-2\n  ,  9\n-2\n9/\n"
        "\t6.5\t7\n6.25\t7\n");
  // A read takes the first value of its line and drops the rest. Blank lines are skipped, so 18
  // lines serve 16 reads. A comma, a slash or "3*" supplies nothing, "2*4.25" supplies 4.25, T and
  // .false. read as -1 and 0, and "1.5-2" is 1.5E-2.
  const struct {
    bool supplied;
    double value;
  } expected[] = {{true, 7.5},     {true, 7.5},  {true, 1500.0}, {true, 1500.0}, {false, 1500.0}, {false, 1500.0},
                  {false, 1500.0}, {true, 4.25}, {true, -1.0},   {true, 0.0},    {true, 0.015},   {false, 0.015},
                  {true, -2.0},    {true, 9.0},  {true, 6.5},    {true, 6.25}};
  // One variable serves all the reads, so a read that supplies nothing can be seen to leave the
  // former value: the 1500 stays through ",", "/" and "3*".
  double value = 0.0;
  for (const auto& e : expected) {
    EXPECT_EQ(listRead(value), e.supplied) << e.value;
    EXPECT_EQ(value, e.value);
  }
}

TEST_F(Console, CharacterReads) {
  // A short line is padded with blanks and a long one cut at the field's width, and what is left
  // of it is not carried into the next read. Unlike a list read, an empty line counts as a record
  // here and gives a blank.
  input("PETROL\nMETHANE GAS\n\nyes\n");
  char name[8];
  char answer[1];
  editRead(consoleInput(), kA8, {EditInItem(name, 8)});
  EXPECT_EQ(std::string(name, 8), "PETROL  ");
  editRead(consoleInput(), kA8, {EditInItem(name, 8)});
  EXPECT_EQ(std::string(name, 8), "METHANE ");
  editRead(consoleInput(), kA1, {EditInItem(answer, 1)});
  EXPECT_EQ(answer[0], ' ');
  editRead(consoleInput(), kA1, {EditInItem(answer, 1)});
  EXPECT_EQ(answer[0], 'y');
}

TEST_F(Console, FileRecordsWithImpliedDecimals) {
  // Columns alone separate the fields, so "12345-1.400E-01" is two numbers. "44880" under F6.1 is
  // 4488.0 and "12345" under E10.3 is 12.345. The text after the fourth number falls to a
  // descriptor without an item and is not read.
  input("     8    18 44880  2.20E-07 garbage\n-1.428E+04     12345-1.400E-01 2.220E-05\r\n");
  double c = 0, h = 0, lcv = 0, aux = 0, e[4] = {};
  static constexpr EditFormat kFirst("(3F6.1,2E10.2)");
  static constexpr EditFormat kSecond("(4E10.3)");
  editRead(consoleInput(), kFirst, {c, h, lcv, aux});
  editRead(consoleInput(), kSecond, {e[0], e[1], e[2], e[3]});
  EXPECT_EQ(c, 0.8);
  EXPECT_EQ(h, 1.8);
  EXPECT_EQ(lcv, 4488.0);
  EXPECT_EQ(aux, 2.2e-7);
  EXPECT_EQ(e[0], -14280.0);
  EXPECT_EQ(e[1], 12.345);
  EXPECT_EQ(e[2], -0.14);
  EXPECT_EQ(e[3], 2.22e-5);
}

using ConsoleDeathTest = Console;

TEST_F(ConsoleDeathTest, Diagnostics) {
  // Blank lines are skipped until the input ends, so they give the same end-of-file message as no
  // input. A quoted '5' is well formed but no number, and so has a status different from the
  // syntax errors.
  struct Case {
    const char* input;
    int status;
    const char* message;
  } cases[] = {
      {"", 24, "^severe \\(24\\): end-of-file during read, unit -4, file stdin\n$"},
      {"\n  \n", 24, "^severe \\(24\\): end-of-file during read, unit -4, file stdin\n$"},
      {"abc\n", 59, "^severe \\(59\\): list-directed I/O syntax error, unit -4, file stdin\n$"},
      {"1.2.3\n", 59, "^severe \\(59\\): list-directed I/O syntax error"},
      {"5x\n", 59, "^severe \\(59\\): list-directed I/O syntax error"},
      {"'5'\n", 64, "^severe \\(64\\): input conversion error, unit -4, file stdin\n$"},
      {"0*5\n", 59, "^severe \\(59\\): list-directed I/O syntax error"},  // a repeat count of 0
  };
  for (const Case& c : cases) {
    input(c.input);
    double value = 0.0;
    // The read runs in a child process, so its exit leaves this loop running.
    EXPECT_EXIT(listRead(value), ::testing::ExitedWithCode(c.status), c.message) << c.input;
  }
  input("");
  char answer[1];
  EXPECT_EXIT(editRead(consoleInput(), kA1, {EditInItem(answer, 1)}), ::testing::ExitedWithCode(24),
              "^severe \\(24\\): end-of-file during read, unit -4, file stdin\n$");
}

// ---- The output buffer --------------------------------------------------------

// Statements wait until a read finds no complete line held, then go out
// before it: here the second answer is already held, the third is not.
TEST_F(Console, OutputWaitsUntilAReadWouldWait) {
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  // Both lines are in the pipe before the first read, which therefore takes the two of them at
  // once and leaves the second held.
  ASSERT_EQ(write(channel[1], "1.5\n2.5\n", 8), 8);
  adiabat::ConsoleStreams streams;
  streams.input = channel[0];
  streams.output = fileno(out_);
  setConsoleStreams(streams);
  double value = 0.0;
  listWrite({"first ?"});
  listRead(value);
  EXPECT_EQ(written(), " first ?\n");
  listWrite({"second ?"});
  // This read finds its line already held, so "second ?" stays in the buffer, as the check after
  // the third statement shows.
  listRead(value);
  EXPECT_EQ(value, 2.5);
  listWrite({"third ?"});
  EXPECT_EQ(written(), " first ?\n");
  // With the write end closed the next read meets the end of the input; with it open, the read
  // would wait without end.
  close(channel[1]);
  EXPECT_EXIT(listRead(value), ::testing::ExitedWithCode(24), "end-of-file");
  // The child wrote its copy of the two waiting statements before its read. This process still
  // holds them too, so the file is read with written(); output() would write them a second time.
  EXPECT_EQ(written(), " first ?\n second ?\n third ?\n");
  close(channel[0]);
}

// More output than the buffer holds goes out in whole statements as it fills.
TEST_F(Console, AFullBufferGoesOutInWholeStatements) {
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    listWrite({"Temperature  =", 1000.0 + i});
    // The numbers run from 1000 to 5999, all of four digits, so they have the same 11 decimals and
    // a statement is 15 + 24 characters and the line's end.
    expected += " Temperature  =   " + std::to_string(1000 + i) + ".00000000000     \n";
    if (i % 1000 == 999) {
      // What has gone out so far must be a beginning of the expected text, and its length a
      // multiple of 40, or a statement was cut in two.
      std::string so_far = written();
      ASSERT_EQ(expected.compare(0, so_far.size(), so_far), 0);
      ASSERT_EQ(so_far.size() % 40, 0u);  // every statement is 40 characters
    }
  }
  EXPECT_EQ(output(), expected);
}

// Records longer than the input buffers are read whole, from a descriptor too.
TEST_F(Console, LongRecords) {
  // The 5 comes after 200000 zeros, too small to move the result from 1.0, but the reader has to
  // pass over all of it to find the record's end.
  std::string digits = "1." + std::string(200000, '0') + "5";
  std::string text = "   " + digits + "  \r\nPETROLEUM" + std::string(100000, 'x') + "\n";
  std::FILE* in = std::tmpfile();
  std::fputs(text.c_str(), in);
  // The console reads the descriptor, not the FILE, so the text must leave stdio's buffer and the
  // offset go back to the start.
  std::fflush(in);
  std::rewind(in);
  adiabat::ConsoleStreams streams;
  streams.input = fileno(in);
  streams.output = fileno(out_);
  setConsoleStreams(streams);
  double value = 0.0;
  listRead(value);
  EXPECT_EQ(value, 1.0);
  char name[8];
  // The rest of this long record is dropped once the field has its 8 characters.
  editRead(consoleInput(), kA8, {EditInItem(name, 8)});
  EXPECT_EQ(std::string(name, 8), "PETROLEU");
  std::fclose(in);
}

// ---- Interrupts ------------------------------------------------------------------

// An interrupt writes the finished statements, not the one being written,
// then its line; SIGTERM writes them and ends the process by SIGTERM.
TEST_F(ConsoleDeathTest, InterruptsWriteTheFinishedStatements) {
  // Called inside EXPECT_EXIT, so the handlers and the signal belong to the child alone.
  auto interruptedRun = [this](int signal_number) {
    installInterruptHandlers();
    listWrite({"first"});
    listWrite({"second", 2.0});
    // These 17 characters enter the buffer without an end of statement, so they must be missing
    // from the file afterwards.
    putOutput(" half a statement", 17);
    raise(signal_number);
  };
  const std::string finished = " first\n second   2.00000000000000     \n";
  EXPECT_EXIT(interruptedRun(SIGINT), ::testing::ExitedWithCode(200),
              "^error \\(200\\): program aborting due to control-C event\n$");
  EXPECT_EQ(written(), finished);
  EXPECT_EXIT(interruptedRun(SIGQUIT), ::testing::ExitedWithCode(200), "control-BREAK event");
  EXPECT_EXIT(interruptedRun(SIGHUP), ::testing::ExitedWithCode(200), "window-CLOSE event");
  EXPECT_EXIT(interruptedRun(SIGTERM), ::testing::KilledBySignal(SIGTERM), "^$");
  // The children share the file and its offset with this process, so each of the four signals adds
  // one copy of the finished statements.
  EXPECT_EQ(written(), finished + finished + finished + finished);
}

// Whether `signal_number` was sent to the process `pid` and not yet taken
// (its bit in /proc/PID/status's SigPnd or ShdPnd).
bool signalPending(pid_t pid, int signal_number) {
  std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  // A process whose status file cannot be opened counts as having nothing pending, which ends the
  // caller's wait.
  if (!status) return false;
  bool pending = false;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    unsigned long long mask = 0;
    // Signal n is bit n - 1 of the mask: SIGINT, number 2, is the bit of value 2. Both lines are
    // looked at because a signal may be pending for the thread or for the whole process.
    if (std::sscanf(line, "SigPnd: %llx", &mask) == 1 || std::sscanf(line, "ShdPnd: %llx", &mask) == 1)
      pending = pending || ((mask >> (signal_number - 1)) & 1) != 0;
  }
  std::fclose(status);
  return pending;
}

// An interrupt while the buffer is being written waits for that write: the
// statements go out once, whole, and then the line.
TEST(ConsoleInterrupts, DuringAWriteTheWriteFinishesFirst) {
  int channel[2], errors[2];
  ASSERT_EQ(pipe(channel), 0);
  ASSERT_EQ(pipe(errors), 0);
  // The statements take far more than this one page, so the child's flush has to block partway
  // through its write.
  fcntl(channel[1], F_SETPIPE_SZ, 4096);  // full after a page
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += " statement " + std::to_string(1000 + i) + "\n";
  // Anything left in stdio's buffers would be copied into the child by the fork and could be
  // written twice.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    close(errors[0]);
    // The interrupt's line goes to standard error, which here leads to a pipe that the parent
    // reads at the end.
    dup2(errors[1], STDERR_FILENO);
    ConsoleStreams streams;
    streams.text = "";
    streams.output = channel[1];
    setConsoleStreams(streams);
    installInterruptHandlers();
    for (int i = 0; i < 1000; ++i) listWrite({("statement " + std::to_string(1000 + i)).c_str()});
    flushConsoleOutput();  // blocks on the full pipe until the interrupt has come
    // The interrupt must end the child before this statement; if it went on, this text would spoil
    // the output and the exit status would be 0 instead of 200.
    listWrite({"never written"});
    flushConsoleOutput();
    _exit(0);
  }
  // The parent gives up its write ends so that the reads below see the end of the pipes when the
  // child exits.
  close(channel[1]);
  close(errors[1]);
  // The statements (20 kB) fit the buffer (64 kB): the first bytes in the
  // pipe come from the flush, after the handlers were set, and the child then
  // waits in its write with the pipe full (ten minutes at most: a hang).
  pollfd written = {channel[0], POLLIN, 0};
  ASSERT_EQ(poll(&written, 1, 600000), 1) << "nothing written";
  kill(child, SIGINT);
  // The child takes the signal in its write; only then is the pipe read.
  for (int i = 0; i < 600000 && signalPending(child, SIGINT); ++i) usleep(1000);
  std::string output;
  char chunk[4096];
  // Emptying the pipe lets the child's write finish and the child exit. Waiting for the child
  // before this would hang both processes.
  for (ssize_t n; (n = read(channel[0], chunk, sizeof chunk)) > 0;) output.append(chunk, static_cast<std::size_t>(n));
  std::string error;
  for (ssize_t n; (n = read(errors[0], chunk, sizeof chunk)) > 0;) error.append(chunk, static_cast<std::size_t>(n));
  int status = 0;
  waitpid(child, &status, 0);
  close(channel[0]);
  close(errors[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 200) << status;
  EXPECT_EQ(output, expected);
  EXPECT_EQ(error, "error (200): program aborting due to control-C event\n");
}

// ---- Misuse of edit formats: each kind stops the program with a message ---------

using EditFormatDeathTest = Console;

TEST_F(EditFormatDeathTest, MalformedFormats) {
  // The texts are parsed at run time, so a bad format stops the child with its message; a
  // constexpr format would fail to compile instead. Columns count from 1, the opening parenthesis
  // included.
  struct Case {
    const char* format;
    const char* message;
  } cases[] = {
      {"(I5)", "edit format \\(I5\\): an unknown descriptor at column 2"},
      {"(A8,G10.3)", "an unknown descriptor at column 5"},
      {"A8", "a format begins with '\\('"},
      {"(A8", "'\\)' missing"},
      {"(2(A8)", "'\\)' missing"},
      {"(A8))", "characters after the closing '\\)'"},
      {"('text)", "a quoted text is not closed"},
      {"(A)", "a field without a width"},
      {"(F6)", "F and E need w.d"},
      {"(F0.1)", "a field width of 0"},
      {"(0X)", "a repeat count of 0"},
      {"(2P,E11.4)", "a scale factor other than 1P"},
  };
  for (const Case& c : cases) EXPECT_DEATH(EditFormat{c.format}, c.message) << c.format;
}

TEST_F(EditFormatDeathTest, FormatsBeyondTheLimits) {
  // Repeats count in full: 8(8(A1,X)) is 128 descriptors, 2F600.1 a record of 1200 characters, and
  // the two texts around 1024X make 1026.
  struct Case {
    const char* format;
    const char* message;
  } cases[] = {
      {"(65A1)", "more than 64 descriptors"},
      {"(8(8(A1,X)))", "more than 64 descriptors"},
      {"(2F600.1)", "a record longer than 1024 characters"},
      {"('x',1024X,'y')", "a record longer than 1024 characters"},
      {"(F10000.1)", "a number above 9999"},
      {"(((((((((((A1))))))))))", "groups nested more than 8 deep"},
  };
  for (const Case& c : cases) EXPECT_DEATH(EditFormat{c.format}, c.message) << c.format;
}

TEST_F(EditFormatDeathTest, ItemsOfTheWrongKind) {
  // One format serves both directions, and the items are numbered from 1 in the messages.
  static constexpr EditFormat kSummary("(A8,F6.1)");
  char name[8] = {'P', 'E', 'T', 'R', 'O', 'L', ' ', ' '};
  double value = 0.0;
  EXPECT_DEATH(editWrite(kSummary, {8.0, 8.0}), "edit format \\(A8,F6.1\\): item 1 is a double, not characters \\(A8\\)");
  EXPECT_DEATH(editWrite(kSummary, {EditOutItem(name, 8), "8"}), "item 2 is characters, not a double \\(F6.1\\)");
  EXPECT_DEATH(editWrite(kSummary, {"PETROL", 8.0}), "item 1 is not as long as its field \\(A8\\)");
  // The input is empty here, yet the message is about the item and not the end of the file, so the
  // items are checked before a record is read.
  EXPECT_DEATH(editRead(consoleInput(), kSummary, {value, value}), "item 1 is a double, not characters \\(A8\\)");
  EXPECT_DEATH(editRead(consoleInput(), kSummary, {EditInItem(name, 8), EditInItem(name, 1)}),
               "item 2 is characters, not a double \\(F6.1\\)");
  EXPECT_DEATH(editRead(consoleInput(), kA1, {EditInItem(name, 8)}), "item 1 is not as long as its field \\(A1\\)");
  // A null text is reported as an item of the wrong length.
  EXPECT_DEATH(editWrite(kA1, {EditOutItem(nullptr)}), "item 1 is not as long as its field \\(A1\\)");
}

TEST_F(EditFormatDeathTest, ItemsLeftOver) {
  static constexpr EditFormat kOne("('  Carbon  ',F6.1)");
  char answer[2];
  EXPECT_DEATH(editWrite(kOne, {8.0, 17.0}), "edit format \\('  Carbon  ',F6.1\\): 1 item left over");
  EXPECT_DEATH(editRead(consoleInput(), kA1, {EditInItem(answer, 1), EditInItem(answer + 1, 1)}),
               "edit format \\(A1\\): 1 item left over");
  // Fewer items than descriptors is no misuse: the statement stops at the next data descriptor.
  input("  8.0  17.0 999.0\n");
  static constexpr EditFormat kThree("(3F6.1)");
  double c = 0.0, h = 0.0;
  editRead(consoleInput(), kThree, {c, h});
  EXPECT_EQ(h, 17.0);
  static constexpr EditFormat kTwo("('  Carbon  ',F6.1,' and',F6.1)");
  // Text after the last item is still written, up to the next descriptor that needs one: " and"
  // appears, but the second number's field does not.
  editWrite(kTwo, {8.0});
  EXPECT_EQ(output(), "  Carbon     8.0 and\n");
}

// Text, X, P and / only write; an E that writes needs 1P before it.
TEST_F(EditFormatDeathTest, DescriptorsOfTheOtherDirection) {
  char answer[1];
  // Each format holds one descriptor that only writes: X, a slash, a quoted text and 1P.
  for (const char* text : {"(1X,A1)", "(A1/A1)", "('y',A1)", "(1P,E10.3)"}) {
    EditFormat format(text);
    EXPECT_DEATH(editRead(consoleInput(), format, {EditInItem(answer, 1)}), "cannot be read") << text;
  }
  static constexpr EditFormat kUnscaled("(E11.4)");
  EXPECT_DEATH(editWrite(kUnscaled, {0.5}), "edit format \\(E11.4\\): has an E descriptor without 1P before it");
}

TEST_F(EditFormatDeathTest, FieldEditorsOutsideTheirLimits) {
  // Eight characters are enough although one call asks for 1025, because the limits are checked
  // before the field is written.
  char field[8];
  EXPECT_DEATH(formatFixed(1.0, 0, 1, field), "formatFixed: no field of width 0 with 1 decimals");
  EXPECT_DEATH(formatFixed(1.0, 6, -1, field), "formatFixed: no field of width 6 with -1 decimals");
  // The limit for a field is the longest record, 1024 characters, so one more is refused.
  EXPECT_DEATH(formatExponent(1.0, kMaxEditRecord + 1, 4, field), "formatExponent: no field of width 1025");
}

}  // namespace
}  // namespace adiabat
