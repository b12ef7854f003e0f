// The sweep's plot as one object: its layout, the quantities it draws, its
// series and the class that draws them. What is plotted (the rows grouped,
// the panels and their series) is in sweep_plot.cpp, how a panel, a series
// and the legend are drawn in sweep_plot_draw.cpp. Internal to plot/.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "plot/axis.h"
#include "plot/palette.h"
#include "plot/svg.h"
#include "plot/sweep_plot.h"

namespace adiabat::sweep_plot {

constexpr double kWidth = 760.0;
constexpr double kLeft = 80.0;
constexpr double kRight = 560.0;
constexpr double kTop = 64.0;
constexpr double kPanelHeight = 190.0;
// With several fuels the mole fractions are small multiples: a panel per
// species, in rows of two.
constexpr double kSmallHeight = 120.0;
constexpr double kSmallGap = 50.0;  // between the columns, room for the decades' labels
constexpr double kStripHeight = 16.0;  // under each panel, the crosses of invalid rows
constexpr double kFullStripHeight = 24.0;  // the same with a third row of crosses, for the full products
constexpr double kPanelGap = 30.0;
constexpr double kBottomMargin = 56.0;  // the phi labels and the axis's name
constexpr double kLegendX = 580.0;
constexpr double kLegendTextX = kLegendX + 36.0;

// The title is at most this wide, in bold from the first size down to the second.
constexpr double kTitleWidth = kWidth - 40.0;
constexpr int kTitleSize = 15;
constexpr int kSmallestTitleSize = 10;

// The mole fractions' log axis: the decades from 1e-5 to 1.
constexpr int kFractionDecades = 5;
constexpr double kLowestFraction = 1e-5;

// The products' words in a series' id, and their names in tooltips and legends.
constexpr int kProducts = kProductsCount;
inline int productsIndex(Products products) { return static_cast<int>(products); }
inline const char* productsLabel(int p) {
  static const char* const kLabels[kProducts] = {"without dissociation", "with dissociation", "full equilibrium"};
  return kLabels[p];
}
// Where a row's cross sits in the strip under a panel, by its products.
constexpr double kCrossOffset[kProducts] = {4.5, 12.0, 19.5};

// The species of the mole fractions: the six, then OH, H, O, NO and N when
// there are full rows; k below kMinorBase is a SpeciesVector index.
constexpr int kMinorBase = kN2 + 1;
inline const char* fractionName(int k) { return k < kMinorBase ? kSpeciesNames[k] : kMinorSpeciesNames[k - kMinorBase]; }
inline const char* fractionColour(int k) { return k < kMinorBase ? speciesColour(k) : kMinorSpeciesColours[k - kMinorBase]; }

// Markers on every point up to this many ratios; beyond, lines alone.
constexpr std::size_t kMostMarkedRatios = 60;

// The Otto curve against the compression ratio: this many points across the axis.
constexpr int kReferencePoints = 61;

// The phi axis keeps the swept range, with a tick every 0.1 up to a span of
// 1 and every 0.2 up to 2.4, each labelled; wider or narrower spans have the
// usual steps.
inline Axis phiAxis(double low, double high) {
  Axis axis = niceAxis(low, high, false);
  const double span = axis.high - axis.low;
  if (span <= 1.0 + 1e-9 && axis.step > 0.1)
    axis.step = 0.1;
  else if (span <= 2.4 + 1e-9 && axis.step > 0.2)
    axis.step = 0.2;
  return axis;
}

// Where a panel puts its values: on a linear axis, or on the mole fractions' decades.
// A panel's frame.
struct Box {
  double left, right, top, height;
  double bottom() const { return top + height; }
};

// Where a panel puts its values: on a linear axis, or on the mole fractions'
// decades, a fraction of 0 (or below the lowest decade) on the panel's floor.
struct Scale {
  bool log = false;
  Axis axis{};
  double bottom = 0.0, height = kPanelHeight;
  bool drawable(double v) const { return std::isfinite(v); }
  double y(double v) const {
    if (!log) return bottom - axis.fraction(v) * height;
    v = std::min(std::max(v, kLowestFraction), 1.0);
    return bottom - (std::log10(v) / kFractionDecades + 1.0) * height;
  }
};

inline double endTemperature(const SweepRow& row, int) { return row.T3; }
inline double endPressure(const SweepRow& row, int) { return row.P3_bar; }
inline double expansionRatio(const SweepRow& row, int) { return row.expansion_ratio; }
inline double moleFraction(const SweepRow& row, int k) { return row.x_products[k]; }
inline double minorFraction(const SweepRow& row, int i) { return row.x_minor[i]; }
inline double efficiency(const SweepRow& row, int) { return row.efficiency; }
inline double airStandardEfficiency(const SweepRow& row, int) { return row.efficiency_air_standard; }
inline double exhaustTemperature(const SweepRow& row, int) { return row.T4; }
inline double imep(const SweepRow& row, int) { return row.imep_bar; }
inline double stateNo(const SweepRow& row, int) { return row.NO_ppm; }
inline double exhaustNo(const SweepRow& row, int) { return row.NO_exhaust_ppm; }

// The equilibrium NO at state 3 beside the exhaust NO: dash-dot, whatever the
// group's style.
constexpr const char* kStateNoDash = "7 3 1 3";

using Rows = std::vector<const SweepRow*>;

struct Series {
  std::string id;
  std::string label;  // its tooltip
  const char* colour;
  const char* dash;   // "" for a solid line
  const Rows* points;  // in the axis's order
  double (*quantity)(const SweepRow& row, int k);
  int k;
  bool marked;  // markers up to kMostMarkedRatios; not on a reference line
  double value(const SweepRow& row) const { return quantity(row, k); }
};

// The last point a series drew, for the name at its end.
struct LineEnd {
  double x, y;
  int k;
  double line_y;  // where the line ends, when its name is moved
};

class SweepPlot {
 public:
  SweepPlot(const std::vector<SweepRow>& rows, const SweepPlotInfo& info, std::FILE* file);
  int writeError() const { return svg_.writeError(); }
  std::string draw();

 private:
  // As many fuels as names, or as the rows' indices say if they say more;
  // an index below 0, or beyond what any rows could need, counts as the first.
  static int fuelCount(const std::vector<SweepRow>& rows, const SweepPlotInfo& info);
  // The combinations of the series' values.
  static std::size_t comboCount(const SweepPlotInfo& info);
  static bool anyInvalid(const std::vector<SweepRow>& rows);
  static bool anyNox(const std::vector<SweepRow>& rows);
  static bool anyFull(const std::vector<SweepRow>& rows);

  // The panels' frames, top to bottom; returns the canvas's height.
  double layout();

  std::string airStandardName() const {
    return info_.constant_pressure ? "air-standard Diesel" : "air-standard Otto";
  }

  // Where a row lies along the axis.
  double xValue(const SweepRow& row) const { return inputValue(row, x_input_); }
  bool ottoCurve() const { return x_input_ == kInputCompressionRatio && !info_.constant_pressure; }

  int fuelIndex(const SweepRow& row) const { return row.fuel >= 0 && row.fuel < fuels_ ? row.fuel : 0; }
  // A row's group: its fuel, then its value of each series (the first when it is none of them).
  int groupIndex(const SweepRow& row) const;
  std::size_t bucket(const SweepRow& row) const {
    return kProducts * static_cast<std::size_t>(groupIndex(row)) + productsIndex(row.products);
  }
  bool several() const { return groups_ > 1; }
  std::string fuelName(int f) const {
    return static_cast<std::size_t>(f) < info_.fuels.size() ? info_.fuels[f] : "fuel " + std::to_string(f + 1);
  }
  // A group by its fuel (with several) and its series' values: "PETROL, phi 0.8".
  std::string groupName(int g) const;
  // ", NAME" in a tooltip, with several groups.
  std::string groupOf(int g) const { return several() ? ", " + groupName(g) : ""; }
  std::string groupSuffix(int g) const { return several() ? "-" + std::to_string(g + 1) : ""; }
  const char* groupColour(int g) const { return seriesColour(g); }
  // The line style of a group's series: the products', in the group's round of colours.
  const char* dash(int g, int products) const { return productsDash(products, several() ? g : 0); }

  // One series per group and products that have rows (the full products' only
  // with full_only).
  std::vector<Series> series(const std::string& name, const std::string& label, const char* colour,
                             double (*value)(const SweepRow&, int), int k = 0, bool full_only = false);
  // The series of mole fraction k (see fractionName).
  std::vector<Series> fractionSeries(int k);

  double xOf(double value) const { return box_.left + x_axis_.fraction(value) * (box_.right - box_.left); }

  void drawTitle();
  void drawPanel(int panel, const std::string& y_label, const std::vector<Series>& series, bool log,
                 const std::string& name = "");
  void drawTicks(const Scale& scale);
  // A labelled tick at each decade, faint lines at 2 to 9 times each.
  void drawDecades(const Scale& scale);
  // A small cross in the strip under the panel at each ratio without a
  // valid result, so that a gap in a line is explained; its title gives the
  // row's notes. Without dissociation at the strip's top, with it below, the
  // full products lowest.
  void drawInvalidMarks(double axis_y);
  // Points along the axis; a point without a drawable value breaks the line.
  // A piece of one point is a circle, of more a polyline; the markers, if
  // any, follow in a group of their own.
  void drawSeries(const Series& s, const Scale& scale);
  void legendLine(double y, const char* colour, const char* dash, const std::string& label, bool marker = false);
  void drawLegend();

  const std::vector<SweepRow>& rows_;
  const SweepPlotInfo& info_;
  const int x_input_;  // the axis: a StudyInput
  const int fuels_;
  const std::size_t combos_;  // of the series' values
  const int groups_;          // fuels times combos
  const bool full_rows_;  // some rows have the full products: five more mole fractions
  const bool nox_rows_;   // some rows have engine-out NO: its panel
  const int species_;     // the mole fractions drawn
  const double strip_;  // the height of the strip under each panel, 0 when every row is valid
  std::vector<Box> boxes_;
  const double height_;
  SvgWriter svg_;
  double x_low_ = INFINITY, x_high_ = -INFINITY;
  bool shown_[kProducts] = {};  // the products that have rows
  bool any_invalid_ = false;
  Axis x_axis_{};
  Box box_{};  // the panel being drawn
  int efficiency_panel_ = 0;
  int nox_panel_ = 0;
  std::vector<Rows> buckets_;  // per group: no, yes, full
  std::vector<Rows> otto_;     // per group, with the rest of the cycle; or the one Otto curve
  std::vector<SweepRow> reference_;  // the Otto curve's points
  std::size_t ratios_ = 0;     // in the largest bucket
  bool markers_ = false;
  std::string line_;             // the points of a polyline
  std::vector<LineEnd> marks_;   // the markers of a series
  std::vector<LineEnd> ends_;    // where the panel's series end
  LineEnd last_{};
};

}  // namespace adiabat::sweep_plot
