// adiabat-sweep at the edges: text that is not UTF-8 in the plot, extreme
// values on its axes, ranges whose arithmetic would overflow.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sweep/options.h"
#include "plot/svg.h"
#include "plot/sweep_plot.h"
#include "plot/text.h"

namespace adiabat {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(SvgText, BytesThatAreNotUtf8AreReplaced) {
  struct Case {
    std::string text, escaped;
  } cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
      {"fuel-\xFF\xFE.dat", "fuel-" + kReplacement + kReplacement + ".dat"},
      {"\xC3", kReplacement},                                          // cut short at the end
      {"\xE2\x82x", kReplacement + kReplacement + "x"},               // cut short before an ASCII byte
      {"\xC0\xAF", kReplacement + kReplacement},                       // an overlong '/'
      {"\xE0\x80\xAF", kReplacement + kReplacement + kReplacement},    // overlong again
      {"\xED\xA0\x80", kReplacement + kReplacement + kReplacement},    // a surrogate
      {"\xF4\x90\x80\x80", std::string(4, ' ')},                       // beyond U+10FFFF (filled in below)
      {"\xEF\xBF\xBE\xEF\xBF\xBF", ""},                                 // U+FFFE and U+FFFF (below)
      {"\x80<\xBF&", kReplacement + "&lt;" + kReplacement + "&amp;"},  // stray continuation bytes
      {"a\x01" "b\tc", "a?b\tc"},
  };
  cases[7].escaped = kReplacement + kReplacement + kReplacement + kReplacement;
  cases[8].escaped = kReplacement + kReplacement + kReplacement + kReplacement + kReplacement + kReplacement;
  for (const Case& c : cases) EXPECT_EQ(xmlEscape(c.text), c.escaped) << c.text;
}

TEST(PhiList, RangesWhoseArithmeticOverflowsAreRefused) {
  const char* const refused[] = {"1:1.7976931348623157e308:1.7976931348623157e308", "1e308:1.7e308:1e308",
                                 "1:1e308:1e308"};
  for (const char* text : refused) {
    std::vector<double> phis;
    EXPECT_EQ(parsePhiList(text, phis), "the step overflows: TO + STEP is beyond the largest double") << text;
  }
  // Next to the largest double the ratios stay finite: rounding to 15 digits
  // would overflow, so they stay as computed.
  std::vector<double> phis;
  EXPECT_EQ(parsePhiList("1.797693134862315e308:1.7976931348623155e308:1.99584030953472e292", phis), "");
  ASSERT_EQ(phis.size(), 4u);
  for (double phi : phis) EXPECT_TRUE(std::isfinite(phi));
  // A step below half the doubles' spacing there gives each value again.
  EXPECT_EQ(parsePhiList("1.7976931348623155e308:1.7976931348623157e308:5e291", phis),
            "the range takes 1.7976931348623155e+308 more than once: its step 5e+291 is below the rounding of its "
            "values to 15 significant digits");
  EXPECT_EQ(parsePhiList("1.7976931348623157e308", phis), "");
  EXPECT_EQ(phis, std::vector<double>{std::numeric_limits<double>::max()});
}

// Every number in an attribute of the plot: none is infinite or not a number.
void expectFiniteCoordinates(const std::string& svg) {
  static const std::regex kNumberAttribute(
      "\\b(x|y|x1|x2|y1|y2|cx|cy|width|height|points|transform)=\"([^\"]*)\"");
  static const std::regex kNumber("[-+]?[0-9.]+(e[-+]?[0-9]+)?|[a-z]+");
  int numbers = 0;
  for (std::sregex_iterator a(svg.begin(), svg.end(), kNumberAttribute), end; a != end; ++a) {
    const std::string value = (*a)[2];
    for (std::sregex_iterator n(value.begin(), value.end(), kNumber); n != end; ++n) {
      const std::string number = n->str();
      if (number == "rotate") continue;
      ++numbers;
      double parsed = std::strtod(number.c_str(), nullptr);
      EXPECT_TRUE(std::isfinite(parsed) && number.find_first_of("0123456789") != std::string::npos)
          << (*a)[1] << "=\"" << value.substr(0, 80) << "\"";
    }
  }
  EXPECT_GT(numbers, 100);
}

// The cycle's figures take T3's and P3's values; the fuel alternates between two.
SweepRow row(double phi, bool dissociation, double T3, double P3, double x_co2) {
  static int fuel = 0;
  SweepRow r;
  r.fuel = fuel++ % 2;
  r.phi = phi;
  r.products = dissociation ? Products::six : Products::complete;
  r.valid = true;
  r.T3 = T3;
  r.P3_bar = P3;
  r.expansion_ratio = P3;
  r.x_products = {x_co2, 0.0, 0.1, 0.0, 0.1, 0.7, 0.0};
  r.cycle = true;
  r.efficiency = T3;
  r.efficiency_otto = P3;
  r.imep_bar = T3;
  return r;
}

TEST(SvgAxes, ExtremeValuesGiveFiniteCoordinatesAndTicks) {
  const double kMax = std::numeric_limits<double>::max();
  const double kTiny = std::numeric_limits<double>::denorm_min();
  struct Case {
    const char* name;
    std::vector<SweepRow> rows;
  } cases[] = {
      {"phi the smallest subnormal", {row(kTiny, false, 3000.0, 80.0, 0.1), row(kTiny, true, 2800.0, 70.0, 0.09)}},
      {"phi the largest double", {row(kMax, false, 3000.0, 80.0, 0.1)}},
      {"phi from the smallest to the largest", {row(kTiny, false, 1.0, 1.0, 0.1), row(kMax, false, 2.0, 2.0, 0.2)}},
      {"phi two neighbouring subnormals", {row(kTiny, false, 1.0, 1.0, 0.1), row(2 * kTiny, false, 1.0, 2.0, 0.1)}},
      {"values subnormal", {row(1.0, false, 4e-323, 5e-324, 0.0), row(1.1, false, 1e-322, 2e-323, 0.0)}},
      {"values spanning more than the largest double",
       {row(1.0, false, -kMax, -kMax, 0.1), row(1.2, false, kMax, kMax, 0.2), row(1.1, false, 0.0, 1.0, 0.1)}},
      {"values at the largest double", {row(1.0, false, kMax, kMax, 0.1), row(1.2, false, kMax, kMax, 0.1)}},
      {"values near the largest double", {row(1.0, false, kMax / 1.01, kMax, 0.1), row(1.2, false, kMax, kMax, 0.1)}},
      {"values not finite", {row(1.0, false, NAN, INFINITY, NAN), row(1.2, true, -INFINITY, NAN, 0.1)}},
      {"mole fractions extreme", {row(1.0, false, 1.0, 1.0, kMax), row(1.1, false, 1.0, 1.0, kTiny),
                                  row(1.2, false, 1.0, 1.0, -kMax), row(1.3, false, 1.0, 1.0, INFINITY)}},
  };
  // Fuel indices beyond the names, or below 0, are drawn too.
  std::vector<SweepRow> strays = {row(1.0, false, 1.0, 1.0, 0.1), row(1.1, true, 2.0, 2.0, 0.1),
                                  row(1.2, false, 3.0, 3.0, 0.1)};
  strays[0].fuel = -1;
  strays[1].fuel = 5;
  strays[2].fuel = std::numeric_limits<int>::max();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One fuel, three panels; two fuels, five.
    for (bool constant_pressure : {false, true}) {
      SweepPlotInfo info;
      info.title = c.name;
      info.constant_pressure = constant_pressure;
      if (constant_pressure) {
        info.fuels = {"A", "B"};
        info.cycle = true;
      }
      std::string svg = sweepSvg(c.rows, info);
      expectFiniteCoordinates(svg);
      // Every panel has tick labels, none of them absurdly long.
      static const std::regex kLabel("text-anchor=\"end\">([^<]*)<");
      int labels = 0;
      for (std::sregex_iterator l(svg.begin(), svg.end(), kLabel), end; l != end; ++l) {
        ++labels;
        EXPECT_LE((*l)[1].length(), 24u) << (*l)[1];
      }
      EXPECT_GE(labels, constant_pressure ? 5 : 3);
    }
  }
  SweepPlotInfo info;
  info.title = "stray fuel indices";
  info.fuels = {"A", "B"};
  expectFiniteCoordinates(sweepSvg(strays, info));
}

}  // namespace
}  // namespace adiabat
