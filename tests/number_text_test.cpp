// Numbers as text: against the C library's printf in the C locale, and the
// same in a locale whose decimal point is a comma.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/number_text.h"
#include "fuel/fuel.h"
#include "plot/svg.h"
#include "plot/sweep_plot.h"
#include "sweep/options.h"
#include "sweep/sweep.h"
#include "table/csv.h"
#include "text/numbers.h"
#include "tests/number_cases.h"

namespace adiabat {
namespace {

// The table as the program writes it: the header, then each row.
std::string tableText(const std::vector<SweepRow>& rows, const CsvTable& table) {
  std::string text = sweepCsvHeader(table);
  for (const SweepRow& row : rows) appendCsvRow(text, row, table);
  return text;
}

// ---- Number text against the C library's printf in the C locale ----------------

std::string hex(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// SVG coordinates ("%.2f") and tick labels ("%.*f").
TEST(NumberText, FixedAsPrintfWritesIt) {
  std::vector<char> expected(800);
  for (double value : adiabat_test::manyDoubles())
    for (int decimals : {0, 1, 2, 3, 5, 8, 12, 20}) {
      std::snprintf(expected.data(), expected.size(), "%.*f", decimals, value);
      std::string text;
      appendFixed(text, value, decimals);
      ASSERT_EQ(text, expected.data()) << decimals << " decimals of " << hex(value);
    }
  std::string wide;
  appendFixed(wide, -1e300, 330);  // beyond the usual room
  std::snprintf(expected.data(), expected.size(), "%.330f", -1e300);
  EXPECT_EQ(wide, expected.data());
  SvgWriter::Attribute attribute("x", -1.7976931348623157e308);
  std::snprintf(expected.data(), expected.size(), "%.2f", -1.7976931348623157e308);
  EXPECT_EQ(std::string(attribute.number, attribute.size), expected.data());
}

// Notes and titles ("%.6g").
TEST(NumberText, ShortNumbersAsPrintfWritesThem) {
  for (double value : adiabat_test::manyDoubles()) {
    if (std::isnan(value)) {
      EXPECT_EQ(shortNumber(value), "NaN");
      continue;
    }
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.6g", value);
    ASSERT_EQ(shortNumber(value), expected) << hex(value);
  }
}

// The fuels' numbers in messages ("%.6g", "%.15g"), the formula's counts,
// tick labels far from 1 ("%.*e"), and what the dialogue's fields and the
// rounding of a typed value take: each as printf writes it, and a text that
// does not fit is refused, not cut.
TEST(NumberText, GeneralAndScientificAsPrintfWritesThem) {
  char expected[400];
  for (double value : adiabat_test::manyDoubles()) {
    for (int digits : {1, 6, 15, 17}) {
      std::snprintf(expected, sizeof expected, "%.*g", digits, value);
      ASSERT_EQ(generalText(value, digits), expected) << digits << " digits of " << hex(value);
    }
    for (int digits : {0, 5, 14, 15, 16, 40}) {
      std::snprintf(expected, sizeof expected, "%.*e", digits, value);
      ASSERT_EQ(scientificText(value, digits), expected) << digits << " digits of " << hex(value);
      char field[64];
      char* end = writeScientific(field, field + sizeof field, value, digits);
      ASSERT_TRUE(end) << hex(value);
      ASSERT_EQ(std::string(field, end - field), expected);
    }
  }
  char narrow[6];
  EXPECT_EQ(writeScientific(narrow, narrow + sizeof narrow, 2.5, 2), nullptr);  // "2.50e+00"
  EXPECT_EQ(writeFixed(narrow, narrow + sizeof narrow, 12345.5, 2), nullptr);
  EXPECT_EQ(writeInteger(narrow, narrow + sizeof narrow, -123456), nullptr);
  ASSERT_EQ(writeFixed(narrow, narrow + sizeof narrow, -1.5, 2), narrow + 5);
  EXPECT_EQ(std::string(narrow, 5), "-1.50");
  ASSERT_EQ(writeInteger(narrow, narrow + sizeof narrow, -12345), narrow + 6);
  EXPECT_EQ(std::string(narrow, 6), "-12345");
}

// The CSV's numbers read back as the same double and are no longer than
// printf's exponent form with the fewest digits that read back ("%.*e");
// written in that form, they have no more digits (fewer where printf's
// rounding of a tie does not read back, as for 2^-24).
TEST(NumberText, CsvNumbersAreTheShortestThatReadBack) {
  for (double value : adiabat_test::manyDoubles()) {
    std::string text = roundTrip(value);
    if (std::isnan(value)) {
      EXPECT_EQ(text, "nan");
      continue;
    }
    double back = std::strtod(text.c_str(), nullptr);
    if (value == 0.0) {
      EXPECT_EQ(text, "0");
      continue;
    }
    ASSERT_EQ(std::memcmp(&back, &value, sizeof back), 0) << text;
    if (!std::isfinite(value) || value == 0.0) continue;
    int fewest = 1;
    char printed[64];
    for (;; ++fewest) {
      std::snprintf(printed, sizeof printed, "%.*e", fewest - 1, value);
      if (std::strtod(printed, nullptr) == value) break;
    }
    ASSERT_LE(text.size(), std::strlen(printed)) << text << " against " << printed;
    if (text.find('e') == std::string::npos) continue;
    std::string digits = text.substr(0, text.find('e'));
    digits.erase(std::remove_if(digits.begin(), digits.end(), [](char c) { return c < '0' || c > '9'; }),
                 digits.end());
    ASSERT_LE(static_cast<int>(digits.size()), fewest) << text;
  }
}

// ---- A comma as the C locale's decimal point changes no text ---------------------

struct NumberTexts {
  std::string list_field, fixed, exponent, csv, svg, short_number;
  double parsed = 0.0;
  std::vector<double> phis;
};

NumberTexts numberTexts() {
  NumberTexts texts;
  for (double value : {2500.0, -0.009999999776482582, 1e-120, 44300.0, 1234.5678}) {
    char field[kListNumberWidth];
    formatListNumber(value, field);
    texts.list_field.append(field, kListNumberWidth);
    formatFixed(value, 12, 3, field);
    texts.fixed.append(field, 12);
    formatExponent(value, 11, 4, field);
    texts.exponent.append(field, 11);
    texts.short_number += shortNumber(value) + " ";
  }
  Fuel fuel;
  takeLibraryFuel("PETROL", fuel);
  CycleInputs conditions;
  std::vector<SweepRow> rows;
  for (double phi : {0.7, 1.0, 1.3}) rows.push_back(sweepPass(fuel, rowSpec(conditions, phi, Products::six)));
  CsvTable table;
  table.fuels = {"PETROL"};
  texts.csv = tableText(rows, table);
  SweepPlotInfo info;
  info.title = "PETROL";
  texts.svg = sweepSvg(rows, info);
  parseNumberText("2.5e-1", 6, -1, texts.parsed);
  parsePhiList("0.6:0.9:0.1", texts.phis);
  return texts;
}

TEST(LocaleIndependence, ACommaLocaleChangesNoText) {
  NumberTexts plain = numberTexts();
  std::string why = adiabat_test::useCommaLocale();
  if (!why.empty()) GTEST_SKIP() << why;
  char comma[8];
  std::snprintf(comma, sizeof comma, "%.1f", 2.5);
  NumberTexts local = numberTexts();
  std::setlocale(LC_NUMERIC, "C");
  ASSERT_STREQ(comma, "2,5");  // the locale was in force
  EXPECT_EQ(local.list_field, plain.list_field);
  EXPECT_EQ(local.fixed, plain.fixed);
  EXPECT_EQ(local.exponent, plain.exponent);
  EXPECT_EQ(local.short_number, plain.short_number);
  EXPECT_EQ(local.csv, plain.csv);
  EXPECT_EQ(local.svg, plain.svg);
  EXPECT_EQ(local.parsed, 0.25);
  EXPECT_EQ(local.phis, plain.phis);
  EXPECT_EQ(plain.list_field.substr(0, kListNumberWidth), "   2500.00000000000     ");
}

}  // namespace
}  // namespace adiabat
