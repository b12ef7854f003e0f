// Console record layer: field editing, records, list and edit-format reads.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/number_text.h"

namespace adiabat {
namespace {

std::string listField(double value) {
  char field[kListNumberWidth];
  formatListNumber(value, field);
  return std::string(field, kListNumberWidth);
}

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
    formatExponent(c.value, 11, 4, 1, field);
    EXPECT_EQ(std::string(field, 11), c.field) << c.value;
  }
}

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
    double value = -1.0;
    ASSERT_TRUE(readNumberField(c.field, static_cast<int>(std::strlen(c.field)), c.d, value)) << c.field;
    EXPECT_EQ(value, c.value) << c.field;
  }
  for (const char* bad : {"  8a  ", "1.2.3", "1E", "-", "1.0E+", "T"}) {
    double value = 0.0;
    EXPECT_FALSE(readNumberField(bad, static_cast<int>(std::strlen(bad)), 1, value)) << bad;
  }
}

TEST(NumberText, LongDigitStrings) {
  const std::string zeros(900, '0');
  // 1 + 2^-53, halfway between 1 and the next double: the tie goes to 1.
  const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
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
  double value = 0.0;
  ASSERT_TRUE(parseNumberText(digits.data(), digits.size(), 903, value));
  EXPECT_EQ(value, 12.345);
}

// Runs console statements against temporary streams.
class ConsoleStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    in_ = std::tmpfile();
    out_ = std::tmpfile();
    setConsoleStreams(in_, out_);
  }
  void TearDown() override {
    setConsoleStreams(nullptr, nullptr);
    std::fclose(in_);
    std::fclose(out_);
  }
  void input(const std::string& text) {
    std::fclose(in_);
    in_ = std::tmpfile();
    std::fputs(text.c_str(), in_);
    std::rewind(in_);
    setConsoleStreams(in_, out_);
  }
  std::string output() {
    std::fflush(out_);
    std::rewind(out_);
    std::string text;
    for (int c = std::fgetc(out_); c != EOF; c = std::fgetc(out_)) text.push_back(static_cast<char>(c));
    return text;
  }
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
};

TEST_F(ConsoleStreams, ListOutputRecords) {
  listWrite({"Enter the fuel type ? "});
  listWrite({"Enthalpy     =", 373.0});
  listWrite({"TEMP =", 2500.0, " KP1 =", 0.5, " KP2 =", 30.0});
  listWrite({" "});
  listWrite({1.0, 2.0, 3.0, 4.0});
  EXPECT_EQ(output(),
            " Enter the fuel type ? \n"
            " Enthalpy     =   373.000000000000     \n"
            " TEMP =   2500.00000000000      KP1 =  0.500000000000000      KP2 =\n"
            "   30.0000000000000     \n"
            "  \n"
            "   1.00000000000000        2.00000000000000        3.00000000000000     \n"
            "   4.00000000000000     \n");
}

TEST_F(ConsoleStreams, LongTextStandsWholeOnItsOwnRecord) {
  std::string long_text(100, 'x');
  listWrite({1.0, long_text.c_str(), "y"});
  EXPECT_EQ(output(), "   1.00000000000000     \n " + long_text + "\n y\n");
}

TEST_F(ConsoleStreams, EditFormatOutput) {
  char name[8];
  std::memcpy(name, "PETROL  ", 8);
  editWrite("(/'  Fuel is ',A8,' of composition:-'//'  Carbon  ',F6.1/'  Hydrogen',F6.1)",
            {EditOutItem(name, 8), 8.0, 17.0});
  editWrite("(/'  Lower Calorific Value =',F8.1,' kJ/kg.')", {44300.0});
  EXPECT_EQ(output(),
            "\n  Fuel is PETROL   of composition:-\n\n  Carbon     8.0\n  Hydrogen  17.0\n"
            "\n  Lower Calorific Value = 44300.0 kJ/kg.\n");
}

TEST_F(ConsoleStreams, GasCompositionFormat) {
  editWrite("(' Gas Composition'/1P,1X,4(A3,' =',E11.4,2X)/1X,3(A3,' =',E11.4,2X))",
            {"CO2", 0.0, " CO", -0.0, "H2O", 0.0, " H2", 0.0, " O2", 0.20999999344348907, " N2", 0.79, " HC",
             1e-120});
  std::string text = output();
  EXPECT_EQ(text,
            " Gas Composition\n"
            " CO2 = 0.0000E+00   CO = 0.0000E+00  H2O = 0.0000E+00   H2 = 0.0000E+00\n"
            "  O2 = 2.1000E-01   N2 = 7.9000E-01   HC = 1.0000-120\n");
  std::size_t second = text.find('\n') + 1;
  std::size_t third = text.find('\n', second) + 1;
  EXPECT_EQ(third - second - 1, 71u);
  EXPECT_EQ(text.size() - third - 1, 53u);
}

TEST_F(ConsoleStreams, ListInputValues) {
  input("  7.5  \n7.5 8.5\n\n   \n1.5D3\n1.5e+3\n,\n/\n3*\n2*4.25\nT\n.false.\n1.5-2\n  ,  9\n-2\n9/\n");
  double expected[] = {7.5, 7.5, 1500.0, 1500.0, 1500.0, 1500.0, 1500.0, 4.25, -1.0, 0.0, 0.015, 0.015, -2.0, 9.0};
  double value = 0.0;
  for (double e : expected) {
    listRead(value);
    EXPECT_EQ(value, e);
  }
}

TEST_F(ConsoleStreams, CharacterReads) {
  input("PETROL\nMETHANE GAS\n\nyes\n");
  char name[8];
  char answer[1];
  editRead(consoleInput(), "(A8)", {EditInItem(name, 8)});
  EXPECT_EQ(std::string(name, 8), "PETROL  ");
  editRead(consoleInput(), "(A8)", {EditInItem(name, 8)});
  EXPECT_EQ(std::string(name, 8), "METHANE ");
  editRead(consoleInput(), "(A1)", {EditInItem(answer, 1)});
  EXPECT_EQ(answer[0], ' ');
  editRead(consoleInput(), "(A1)", {EditInItem(answer, 1)});
  EXPECT_EQ(answer[0], 'y');
}

TEST_F(ConsoleStreams, FileRecordsWithImpliedDecimals) {
  input("     8    18 44880  2.20E-07 garbage\n-1.428E+04     12345-1.400E-01 2.220E-05\r\n");
  double c = 0, h = 0, lcv = 0, aux = 0, e[4] = {};
  editRead(consoleInput(), "(3F6.1,2E10.2)", {c, h, lcv, aux});
  editRead(consoleInput(), "(4E10.3)", {e[0], e[1], e[2], e[3]});
  EXPECT_EQ(c, 0.8);
  EXPECT_EQ(h, 1.8);
  EXPECT_EQ(lcv, 4488.0);
  EXPECT_EQ(aux, 2.2e-7);
  EXPECT_EQ(e[0], -14280.0);
  EXPECT_EQ(e[1], 12.345);
  EXPECT_EQ(e[2], -0.14);
  EXPECT_EQ(e[3], 2.22e-5);
}

using ConsoleDeathTest = ConsoleStreams;

TEST_F(ConsoleDeathTest, Diagnostics) {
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
  };
  for (const Case& c : cases) {
    input(c.input);
    double value = 0.0;
    EXPECT_EXIT(listRead(value), ::testing::ExitedWithCode(c.status), c.message) << c.input;
  }
  input("");
  char answer[1];
  EXPECT_EXIT(editRead(consoleInput(), "(A1)", {EditInItem(answer, 1)}), ::testing::ExitedWithCode(24),
              "^severe \\(24\\): end-of-file during read, unit -4, file stdin\n$");
}

}  // namespace
}  // namespace adiabat
