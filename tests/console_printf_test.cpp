// The console's number fields against the C library's printf in the C locale,
// and its number reader against strtod, over thousands of doubles.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/number_text.h"
#include "tests/number_cases.h"

namespace adiabat {
namespace {

// Text that fits is padded on the left to w columns, and longer text gives w asterisks, so the
// result is w characters long either way: in 6 columns "NaN" becomes "   NaN" and "Infinity"
// becomes "******".
std::string justified(const std::string& text, int w) {
  if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

// NaN and infinities are not printf's: the layer writes them as words.
bool nonFiniteText(double value, int w, std::string& field) {
  if (std::isnan(value)) field = justified("NaN", w);
  else if (std::isinf(value)) field = justified(value < 0 ? "-Infinity" : "Infinity", w);
  else return false;
  return true;
}

// The list field as printf makes it: "%.14e" decides between "%.*f" with
// 14 - exponent decimals and "%.15e" with a three-digit exponent.
std::string printfListField(double value) {
  std::string field;
  // This comes first because the steps below look for the exponent's 'e', which printf's text for
  // a NaN or an infinity does not have.
  if (nonFiniteText(value, kListNumberWidth, field)) return field;
  // -0.0 equals 0.0 too, so both zeros give this unsigned field. Without this line a zero would
  // take the fixed form, its exponent being 0.
  if (value == 0.0) return "  0.000000000000000E+000";
  char text[64];
  // The form is chosen after rounding to 15 significant digits: 0.09999999999999999 becomes
  // 1.00000000000000e-01 and is written fixed, while 0.09999999999999 has exponent -2 and is not.
  std::snprintf(text, sizeof text, "%.14e", value);
  int exponent = std::atoi(std::strchr(text, 'e') + 1);
  if (exponent >= -1 && exponent <= 14) {
    // 14 - exponent decimals keep 15 significant digits: 2500 has exponent 3, so 11 decimals. At
    // exponent 14 there are none and printf leaves out the point, so it is added.
    std::snprintf(text, sizeof text, "%.*f", 14 - exponent, value);
    std::string fixed = text;
    if (exponent == 14) fixed += '.';
    // The five blanks stand where the other form has its "E+000".
    return justified(fixed, kListNumberWidth - 5) + "     ";
  }
  // One digit more than the rounding that chose the form, so the exponent is read again below:
  // 999999999999999.9 rounds to 1e+15 first, but here it is 9.999999999999999e+14.
  std::snprintf(text, sizeof text, "%.15e", value);
  char* e = std::strchr(text, 'e');
  int power = std::atoi(e + 1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%03d", power < 0 ? '-' : '+', std::abs(power));
  return justified(std::string(text, e) + tail, kListNumberWidth);
}

std::string printfFixed(double value, int w, int d) {
  std::string field;
  if (nonFiniteText(value, w, field)) return field;
  // A double has at most 309 digits before the point, so 400 beyond the decimals also holds the
  // point and the terminator.
  std::vector<char> text(static_cast<std::size_t>(d) + 400);
  // The sign is put back from value < 0.0, so -0.0 gets none, but -0.04 with one decimal still
  // becomes "-0.0".
  std::snprintf(text.data(), text.size(), "%.*f", d, std::fabs(value));
  std::string digits = text.data();
  if (d == 0) digits += '.';
  bool leading_zero = digits.compare(0, 2, "0.") == 0;
  if (value < 0.0) {
    // The zero before the point goes only when the field is too narrow for it, the minus counted:
    // -0.5 with one decimal is "-.5" in 3 columns and "-0.5" in 4.
    if (leading_zero && static_cast<int>(digits.size()) + 1 > w) digits.erase(0, 1);
    digits = "-" + digits;
  } else if (leading_zero && static_cast<int>(digits.size()) > w) {
    digits.erase(0, 1);
  }
  return justified(digits, w);
}

// Ew.d under 1P: "%.*E", its exponent as E+dd, or +ddd beyond 99.
std::string printfExponent(double value, int w, int d) {
  std::string field;
  if (nonFiniteText(value, w, field)) return field;
  if (value == 0.0) return justified("0." + std::string(static_cast<std::size_t>(d), '0') + "E+00", w);
  std::vector<char> text(static_cast<std::size_t>(d) + 64);
  std::snprintf(text.data(), text.size(), "%.*E", d, std::fabs(value));
  char* e = std::strchr(text.data(), 'E');
  int power = std::atoi(e + 1);
  char tail[16];
  // Beyond 99 the E gives way to the third digit, so the tail stays four characters: 1e-120 with 4
  // decimals is "1.0000-120".
  if (std::abs(power) <= 99)
    std::snprintf(tail, sizeof tail, "E%c%02d", power < 0 ? '-' : '+', std::abs(power));
  else
    std::snprintf(tail, sizeof tail, "%c%03d", power < 0 ? '-' : '+', std::abs(power));
  return justified((value < 0.0 ? "-" : "") + std::string(text.data(), e) + tail, w);
}

// Hexadecimal floating point shows the double exactly, so a failing value can be typed back in bit
// for bit.
std::string hex(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

TEST(FieldsAgainstPrintf, ListField) {
  for (double value : adiabat_test::manyDoubles()) {
    char field[kListNumberWidth];
    formatListNumber(value, field);
    ASSERT_EQ(std::string(field, kListNumberWidth), printfListField(value)) << hex(value);
  }
}

TEST(FieldsAgainstPrintf, FixedAndExponentFields) {
  struct Width {
    int w, d;
  };
  // The widths of the system and others, up to E90.70 and F500.100.
  const Width fixed[] = {{6, 1}, {8, 1}, {3, 0}, {1, 0}, {2, 1}, {5, 2}, {10, 4}, {25, 10}, {40, 17}, {500, 100}};
  // In E10.3 and E14.7 a negative number fills the field to the last column: "-1.234E+05" is 10
  // characters.
  const Width exponent[] = {{11, 4}, {10, 2}, {10, 3}, {6, 0}, {8, 1}, {14, 7}, {25, 16}, {90, 70}};
  std::vector<char> field(kMaxEditRecord);
  for (double value : adiabat_test::manyDoubles()) {
    for (const Width& f : fixed) {
      formatFixed(value, f.w, f.d, field.data());
      ASSERT_EQ(std::string(field.data(), static_cast<std::size_t>(f.w)), printfFixed(value, f.w, f.d))
          << "F" << f.w << "." << f.d << " of " << hex(value);
    }
    for (const Width& e : exponent) {
      formatExponent(value, e.w, e.d, field.data());
      ASSERT_EQ(std::string(field.data(), static_cast<std::size_t>(e.w)), printfExponent(value, e.w, e.d))
          << "E" << e.w << "." << e.d << " of " << hex(value);
    }
  }
}

// Text a user may type for a double, read as strtod reads it.
TEST(NumberText, ReadsAsStrtodDoes) {
  for (double value : adiabat_test::manyDoubles()) {
    if (!std::isfinite(value)) continue;
    // The short formats lose digits, so the result is compared with strtod on the same text, not
    // with the value printed. The longest text, "%.40f" near 1e308, has about 350 characters.
    for (const char* format : {"%.17g", "%.25e", "%.3e", "%.40f", "%.6g"}) {
      char text[512];
      std::snprintf(text, sizeof text, format, value);
      double read = -1.0;
      ASSERT_TRUE(parseNumberText(text, std::strlen(text), -1, read)) << text;
      double expected = std::strtod(text, nullptr);
      // Comparing the bytes tells -0.0 from 0.0, which == would not.
      ASSERT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text;
    }
  }
  // Beyond the range of a double: infinity and zero, as strtod gives them.
  for (const char* text : {"1e309", "-1e400", "1e-400", "-2.4703282292062327e-324", "2.4703282292062328e-324",
                           "1.7976931348623159e308", "123e99999", "0.000001e-99999"}) {
    // Some texts lie next to a rounding limit: 2.4703282292062327e-324 is just under half the
    // smallest double and goes to zero, while the one ending in 8 is just over and goes to that
    // double.
    double read = -1.0;
    ASSERT_TRUE(parseNumberText(text, std::strlen(text), -1, read)) << text;
    double expected = std::strtod(text, nullptr);
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text;
  }
}

TEST(EditFields, WideFieldsDoNotOverflow) {
  static constexpr EditFormat kWide("(1P,E90.70,F500.100)");
  std::vector<char> field(kMaxEditRecord);
  formatExponent(-1.0 / 3.0, 90, 70, field.data());
  EXPECT_EQ(std::string(field.data(), 90), printfExponent(-1.0 / 3.0, 90, 70));
  // 301 digits, the point and 100 decimals take 402 of the 500 columns.
  formatFixed(1e300, 500, 100, field.data());
  EXPECT_EQ(std::string(field.data(), 500), printfFixed(1e300, 500, 100));
  formatFixed(1.5, 10, 400, field.data());  // more decimals than the field holds
  EXPECT_EQ(std::string(field.data(), 10), "**********");
  formatExponent(1.5, 10, 400, field.data());
  EXPECT_EQ(std::string(field.data(), 10), "**********");
  // The scale factor 1P counts as a descriptor of its own beside the E and the F.
  ASSERT_EQ(kWide.size(), 3);
}
}  // namespace
}  // namespace adiabat
