#include "plot/sweep_plot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

#include "plot/axis.h"
#include "plot/palette.h"
#include "plot/svg.h"
#include "plot/text.h"
#include "expansion/expansion.h"

namespace adiabat {
namespace {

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
int productsIndex(Products products) { return static_cast<int>(products); }
const char* productsLabel(int p) {
  static const char* const kLabels[kProducts] = {"without dissociation", "with dissociation", "full equilibrium"};
  return kLabels[p];
}
// Where a row's cross sits in the strip under a panel, by its products.
constexpr double kCrossOffset[kProducts] = {4.5, 12.0, 19.5};

// The species of the mole fractions: the six, then OH, H, O, NO and N when
// there are full rows; k below kMinorBase is a SpeciesVector index.
constexpr int kMinorBase = kN2 + 1;
const char* fractionName(int k) { return k < kMinorBase ? kSpeciesNames[k] : kMinorSpeciesNames[k - kMinorBase]; }
const char* fractionColour(int k) { return k < kMinorBase ? speciesColour(k) : kMinorSpeciesColours[k - kMinorBase]; }

// Markers on every point up to this many ratios; beyond, lines alone.
constexpr std::size_t kMostMarkedRatios = 60;

// The Otto curve against the compression ratio: this many points across the axis.
constexpr int kReferencePoints = 61;

// The decades' labels: 10^-5 to 10^-1 with superscript digits, and 1.
const char* const kDecadeLabels[] = {"10\xE2\x81\xBB\xE2\x81\xB5", "10\xE2\x81\xBB\xE2\x81\xB4",
                                     "10\xE2\x81\xBB\xC2\xB3", "10\xE2\x81\xBB\xC2\xB2", "10\xE2\x81\xBB\xC2\xB9", "1"};

// The phi axis keeps the swept range, with a tick every 0.1 up to a span of
// 1 and every 0.2 up to 2.4, each labelled; wider or narrower spans have the
// usual steps.
Axis phiAxis(double low, double high) {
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

double endTemperature(const SweepRow& row, int) { return row.T3; }
double endPressure(const SweepRow& row, int) { return row.P3_bar; }
double expansionRatio(const SweepRow& row, int) { return row.expansion_ratio; }
double moleFraction(const SweepRow& row, int k) { return row.x_products[k]; }
double minorFraction(const SweepRow& row, int i) { return row.x_minor[i]; }
double efficiency(const SweepRow& row, int) { return row.efficiency; }
double airStandardEfficiency(const SweepRow& row, int) { return row.efficiency_air_standard; }
double exhaustTemperature(const SweepRow& row, int) { return row.T4; }
double imep(const SweepRow& row, int) { return row.imep_bar; }
double stateNo(const SweepRow& row, int) { return row.NO_ppm; }
double exhaustNo(const SweepRow& row, int) { return row.NO_exhaust_ppm; }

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

class Plot {
 public:
  Plot(const std::vector<SweepRow>& rows, const SweepPlotInfo& info, std::FILE* file)
      : rows_(rows),
        info_(info),
        x_input_(info.x >= 0 && info.x < kStudyInputCount ? info.x : kInputPhi),
        fuels_(fuelCount(rows, info)),
        combos_(comboCount(info)),
        groups_(static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(fuels_) * combos_, INT_MAX / 2))),
        full_rows_(anyFull(rows)),
        nox_rows_(info.cycle && anyNox(rows)),
        species_(full_rows_ ? kMinorBase + kMinorSpeciesCount : kMinorBase),
        strip_(anyInvalid(rows) ? (full_rows_ ? kFullStripHeight : kStripHeight) : 0.0),
        height_(layout()),
        svg_(kWidth, height_, file) {
    std::vector<std::size_t> counts(kProducts * static_cast<std::size_t>(groups_));
    for (const SweepRow& row : rows) {
      x_low_ = std::min(x_low_, xValue(row));
      x_high_ = std::max(x_high_, xValue(row));
      shown_[productsIndex(row.products)] = true;
      any_invalid_ = strip_ > 0.0;
      ++counts[bucket(row)];
    }
    x_axis_ = x_input_ == kInputPhi ? phiAxis(x_low_, x_high_) : niceAxis(x_low_, x_high_, false);
    // The rows of each group and products in the axis's order, for every series.
    buckets_.resize(counts.size());
    for (std::size_t b = 0; b < buckets_.size(); ++b) buckets_[b].reserve(counts[b]);
    for (const SweepRow& row : rows) buckets_[bucket(row)].push_back(&row);
    const auto along = [this](const SweepRow* a, const SweepRow* b) { return xValue(*a) < xValue(*b); };
    for (Rows& points : buckets_) {
      std::stable_sort(points.begin(), points.end(), along);
      ratios_ = std::max(ratios_, points.size());
    }
    markers_ = ratios_ <= kMostMarkedRatios;
    if (!info.cycle) return;
    if (ottoCurve()) {
      // The Otto efficiency depends on r alone: one curve across the axis.
      const int count = x_high_ > x_low_ ? kReferencePoints : rows.empty() ? 0 : 1;
      reference_.resize(count);
      for (int i = 0; i < count; ++i) {
        SweepRow& point = reference_[i];
        // The fraction first: a span near the largest double stays finite.
        const double r = i + 1 == count ? x_high_ : x_low_ + (x_high_ - x_low_) * (i / (count - 1.0));
        point.inputs[kInputCompressionRatio] = r;
        point.valid = true;
        point.efficiency_air_standard = adiabat::airStandardEfficiency(r, 1.0);
      }
      otto_.resize(1);
      for (const SweepRow& point : reference_) otto_[0].push_back(&point);
      return;
    }
    // The air-standard efficiency is the same whatever the products: each
    // value of the axis once, from any products' valid row.
    otto_.resize(groups_);
    for (int g = 0; g < groups_; ++g) {
      Rows& otto = otto_[g];
      for (int p = 0; p < kProducts; ++p) {
        const Rows& rows_of = buckets_[kProducts * g + p];
        Rows merged;
        std::merge(otto.begin(), otto.end(), rows_of.begin(), rows_of.end(), std::back_inserter(merged), along);
        otto.swap(merged);
      }
      otto.erase(std::remove_if(otto.begin(), otto.end(),
                                [](const SweepRow* r) {
                                  return !r->valid || !std::isfinite(r->efficiency_air_standard);
                                }),
                 otto.end());
      otto.erase(std::unique(otto.begin(), otto.end(),
                             [this](const SweepRow* a, const SweepRow* b) { return xValue(*a) == xValue(*b); }),
                 otto.end());
    }
  }

  int writeError() const { return svg_.writeError(); }

  std::string draw() {
    svg_.element("rect", {{"width", kWidth}, {"height", height_}, {"fill", "white"}});
    drawTitle();

    int panel = 0;
    drawPanel(panel++, "End temperature T3 (K)", series("T3", "T3", kTemperatureColour, endTemperature), false);
    if (info_.constant_pressure)
      drawPanel(panel++, "Expansion ratio V3/V2 (-)", series("expansion", "V3/V2", kPressureColour, expansionRatio),
                false);
    else
      drawPanel(panel++, "End pressure P3 (bar)", series("P3", "P3", kPressureColour, endPressure), false);

    if (several()) {
      // A small panel per species, the fuels' colours in each.
      const double top = boxes_[panel].top, bottom = boxes_[panel + species_ - 1].bottom();
      const double middle = (top + bottom) / 2.0;
      svg_.text("text", {{"x", 22.0}, {"y", middle}, {"text-anchor", "middle"},
                         {"transform", "rotate(-90 22 " + fixedText(middle, 2) + ")"}},
                "Product mole fraction (-)");
      for (int k = 0; k < species_; ++k) drawPanel(panel++, "", fractionSeries(k), true, fractionName(k));
    } else {
      std::vector<Series> fractions;
      for (int k = 0; k < species_; ++k) {
        std::vector<Series> species = fractionSeries(k);
        fractions.insert(fractions.end(), species.begin(), species.end());
      }
      drawPanel(panel++, "Product mole fraction (-)", fractions, true);
    }

    if (info_.cycle) {
      drawPanel(panel++, "Exhaust temperature T4 (K)", series("T4", "T4", kExhaustColour, exhaustTemperature), false);
      // The reference lines first, under the groups' own.
      std::vector<Series> efficiencies;
      if (ottoCurve())
        efficiencies.push_back({"air-standard", airStandardName() + " efficiency", kOttoColour, "", &otto_[0],
                                airStandardEfficiency, 0, false});
      else
        for (int g = 0; g < groups_; ++g)
          if (!buckets_[kProducts * g].empty() || !buckets_[kProducts * g + 1].empty() ||
              !buckets_[kProducts * g + 2].empty())
            efficiencies.push_back({"air-standard" + groupSuffix(g), airStandardName() + " efficiency" + groupOf(g),
                                    kOttoColour, "", &otto_[g], airStandardEfficiency, 0, false});
      std::vector<Series> own = series("efficiency", "fuel conversion efficiency", kEfficiencyColour, efficiency);
      efficiencies.insert(efficiencies.end(), own.begin(), own.end());
      efficiency_panel_ = panel;
      drawPanel(panel++, "Efficiency (-)", efficiencies, false);
      drawPanel(panel++, "IMEP (bar)", series("imep", "IMEP", kImepColour, imep), false);
      if (nox_rows_) {
        std::vector<Series> no = series("NO3", "equilibrium NO at state 3", kNoColour, stateNo, 0, true);
        for (Series& s : no) s.dash = kStateNoDash;
        std::vector<Series> exhaust = series("NO-exhaust", "exhaust NO", kExhaustNoColour, exhaustNo, 0, true);
        no.insert(no.end(), exhaust.begin(), exhaust.end());
        nox_panel_ = panel;
        drawPanel(panel++, "NO (ppm)", no, false);
      }
    }

    const Box& last = boxes_.back();
    svg_.text("text", {{"x", (kLeft + kRight) / 2.0}, {"y", last.bottom() + strip_ + 42.0},
                       {"text-anchor", "middle"}},
              shownInput(x_input_, info_.lambda).axis);
    drawLegend();
    return svg_.finish();
  }

 private:
  // As many fuels as names, or as the rows' indices say if they say more;
  // an index below 0, or beyond what any rows could need, counts as the first.
  static int fuelCount(const std::vector<SweepRow>& rows, const SweepPlotInfo& info) {
    const std::size_t most = info.fuels.size() + rows.size();
    std::size_t count = std::max<std::size_t>(info.fuels.size(), 1);
    for (const SweepRow& row : rows)
      if (row.fuel >= 0 && static_cast<std::size_t>(row.fuel) < most)
        count = std::max(count, static_cast<std::size_t>(row.fuel) + 1);
    return static_cast<int>(std::min<std::size_t>(count, INT_MAX / 2));
  }

  // The combinations of the series' values.
  static std::size_t comboCount(const SweepPlotInfo& info) {
    std::size_t count = 1;
    for (const SweepPlotSeries& series : info.series)
      count = std::min<std::size_t>(count * std::max<std::size_t>(series.values.size(), 1), INT_MAX / 2);
    return count;
  }

  static bool anyInvalid(const std::vector<SweepRow>& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const SweepRow& row) { return !row.valid; });
  }

  static bool anyNox(const std::vector<SweepRow>& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const SweepRow& row) { return !std::isnan(row.NO_exhaust_ppm); });
  }

  static bool anyFull(const std::vector<SweepRow>& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const SweepRow& row) { return row.products == Products::full; });
  }

  // The panels' frames, top to bottom; returns the canvas's height.
  double layout() {
    const int big_before = 2, big_after = info_.cycle ? 3 + nox_rows_ : 0;
    double y = kTop;
    auto big = [&] {
      boxes_.push_back({kLeft, kRight, y, kPanelHeight});
      y += kPanelHeight + strip_ + kPanelGap;
    };
    for (int i = 0; i < big_before; ++i) big();
    if (several()) {
      const double width = (kRight - kLeft - kSmallGap) / 2.0;
      for (int k = 0; k < species_; ++k) {
        const double left = kLeft + (k % 2) * (width + kSmallGap);
        boxes_.push_back({left, left + width, y, kSmallHeight});
        if (k % 2 == 1 || k == species_ - 1) y += kSmallHeight + strip_ + kPanelGap;
      }
    } else {
      big();
    }
    for (int i = 0; i < big_after; ++i) big();
    return boxes_.back().bottom() + strip_ + kBottomMargin;
  }

  std::string airStandardName() const {
    return info_.constant_pressure ? "air-standard Diesel" : "air-standard Otto";
  }

  // Where a row lies along the axis.
  double xValue(const SweepRow& row) const { return inputValue(row, x_input_); }
  bool ottoCurve() const { return x_input_ == kInputCompressionRatio && !info_.constant_pressure; }

  int fuelIndex(const SweepRow& row) const { return row.fuel >= 0 && row.fuel < fuels_ ? row.fuel : 0; }
  // A row's group: its fuel, then its value of each series (the first when it is none of them).
  int groupIndex(const SweepRow& row) const {
    std::size_t combo = 0;
    for (const SweepPlotSeries& series : info_.series) {
      const std::vector<double>& values = series.values;
      const auto at = std::lower_bound(values.begin(), values.end(), inputValue(row, series.input));
      const std::size_t index = at != values.end() && *at == inputValue(row, series.input) ? at - values.begin() : 0;
      combo = combo * std::max<std::size_t>(values.size(), 1) + index;
    }
    return static_cast<int>(std::min<std::size_t>(fuelIndex(row) * combos_ + combo, groups_ - 1));
  }
  std::size_t bucket(const SweepRow& row) const {
    return kProducts * static_cast<std::size_t>(groupIndex(row)) + productsIndex(row.products);
  }
  bool several() const { return groups_ > 1; }
  std::string fuelName(int f) const {
    return static_cast<std::size_t>(f) < info_.fuels.size() ? info_.fuels[f] : "fuel " + std::to_string(f + 1);
  }
  // A group by its fuel (with several) and its series' values: "PETROL, phi 0.8".
  std::string groupName(int g) const {
    std::string name = fuels_ > 1 || info_.series.empty() ? fuelName(g / static_cast<int>(combos_)) : "";
    std::size_t combo = static_cast<std::size_t>(g) % combos_;
    std::string values;
    for (std::size_t s = info_.series.size(); s-- > 0;) {
      const std::vector<double>& list = info_.series[s].values;
      const std::size_t size = std::max<std::size_t>(list.size(), 1);
      if (!list.empty())
        values = studyValueText(info_.series[s].input, list[combo % size], info_.lambda) +
                 (values.empty() ? "" : ", ") + values;
      combo /= size;
    }
    return name + (name.empty() || values.empty() ? "" : ", ") + values;
  }
  // ", NAME" in a tooltip, with several groups.
  std::string groupOf(int g) const { return several() ? ", " + groupName(g) : ""; }
  std::string groupSuffix(int g) const { return several() ? "-" + std::to_string(g + 1) : ""; }
  const char* groupColour(int g) const { return seriesColour(g); }
  // The line style of a group's series: the products', in the group's round of colours.
  const char* dash(int g, int products) const { return productsDash(products, several() ? g : 0); }

  // One series per group and products that have rows (the full products' only
  // with full_only).
  std::vector<Series> series(const std::string& name, const std::string& label, const char* colour,
                             double (*value)(const SweepRow&, int), int k = 0, bool full_only = false) {
    std::vector<Series> all;
    for (int g = 0; g < groups_; ++g)
      for (int p = full_only ? productsIndex(Products::full) : 0; p < kProducts; ++p) {
        const Rows& points = buckets_[kProducts * g + p];
        if (points.empty()) continue;
        all.push_back({name + "-" + productsWord(kEveryProducts[p]) + groupSuffix(g),
                       label + " " + productsLabel(p) + groupOf(g), several() ? groupColour(g) : colour, dash(g, p),
                       &points, value, k, true});
      }
    return all;
  }

  // The series of mole fraction k (see fractionName).
  std::vector<Series> fractionSeries(int k) {
    if (k < kMinorBase) return series(fractionName(k), fractionName(k), fractionColour(k), moleFraction, k);
    return series(fractionName(k), fractionName(k), fractionColour(k), minorFraction, k - kMinorBase, true);
  }

  double xOf(double value) const { return box_.left + x_axis_.fraction(value) * (box_.right - box_.left); }

  void drawTitle() {
    const TitleLayout layout = layoutTitle(info_.title, kTitleWidth, kTitleSize, kSmallestTitleSize);
    svg_.open("g", {{"id", "title"}, {"text-anchor", "middle"}, {"font-size", std::to_string(layout.size)},
                    {"font-weight", "bold"}});
    if (layout.cut) svg_.text("title", {}, info_.title);
    double y = layout.lines.size() == 1 ? 26.0 : 22.0;
    for (const std::string& line : layout.lines) {
      svg_.text("text", {{"x", kWidth / 2.0}, {"y", y}}, line);
      y += layout.size * 1.3;
    }
    svg_.close();
  }

  void drawPanel(int panel, const std::string& y_label, const std::vector<Series>& series, bool log,
                 const std::string& name = "") {
    box_ = boxes_[panel];
    const double top = box_.top, left = box_.left, right = box_.right, height = box_.height;
    const double bottom = box_.bottom();
    Scale scale;
    scale.log = log;
    scale.bottom = bottom;
    scale.height = height;
    if (!log) {
      double low = INFINITY, high = -INFINITY;
      for (const Series& s : series)
        for (const SweepRow* row : *s.points) {
          const double v = s.value(*row);
          if (row->valid && std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
          }
        }
      if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0.0;
      scale.axis = niceAxis(low, high, true);
    }

    svg_.open("g", {{"id", "panel-" + std::to_string(panel + 1)}});
    if (log)
      drawDecades(scale);
    else
      drawTicks(scale);
    for (int i = 0; i < x_axis_.tickCount(); ++i) {
      double tick = x_axis_.tick(i);
      if (!std::isfinite(tick)) continue;
      double x = xOf(tick);
      svg_.element("line", {{"x1", x}, {"y1", top}, {"x2", x}, {"y2", bottom}, {"stroke", kGridColour}});
      svg_.element("line", {{"x1", x}, {"y1", bottom + strip_}, {"x2", x}, {"y2", bottom + strip_ + 5.0},
                            {"stroke", "black"}});
      if (static_cast<std::size_t>(panel) + 1 == boxes_.size())
        svg_.text("text", {{"x", x}, {"y", bottom + strip_ + 19.0}, {"text-anchor", "middle"}},
                  tickLabel(tick, x_axis_.step));
    }
    svg_.element("rect", {{"x", left}, {"y", top}, {"width", right - left}, {"height", height},
                          {"fill", "none"}, {"stroke", "black"}});
    double middle = top + height / 2.0;
    if (!y_label.empty())
      svg_.text("text", {{"x", 22.0}, {"y", middle}, {"text-anchor", "middle"},
                         {"transform", "rotate(-90 22 " + fixedText(middle, 2) + ")"}},
                y_label);
    if (!name.empty())
      svg_.text("text", {{"class", "panel-name"}, {"x", (left + right) / 2.0}, {"y", top - 6.0}, {"text-anchor", "middle"},
                         {"font-weight", "bold"}},
                name);

    ends_.clear();
    for (const Series& s : series) drawSeries(s, scale);
    drawInvalidMarks(bottom);
    svg_.close();
  }

  void drawTicks(const Scale& scale) {
    const Axis& axis = scale.axis;
    for (int i = 0; i < axis.tickCount(); ++i) {
      double v = axis.tick(i);
      if (!std::isfinite(v)) continue;
      double y = scale.y(v);
      svg_.element("line", {{"x1", box_.left}, {"y1", y}, {"x2", box_.right}, {"y2", y}, {"stroke", kGridColour}});
      svg_.element("line", {{"x1", box_.left - 5.0}, {"y1", y}, {"x2", box_.left}, {"y2", y}, {"stroke", "black"}});
      svg_.text("text", {{"x", box_.left - 8.0}, {"y", y + 4.0}, {"text-anchor", "end"}}, tickLabel(v, axis.step));
    }
  }

  // A labelled tick at each decade, faint lines at 2 to 9 times each.
  void drawDecades(const Scale& scale) {
    for (int e = -kFractionDecades; e <= 0; ++e) {
      const double decade = std::pow(10.0, e);
      const double y = scale.y(decade);
      svg_.element("line", {{"x1", box_.left}, {"y1", y}, {"x2", box_.right}, {"y2", y}, {"stroke", kGridColour}});
      svg_.element("line", {{"x1", box_.left - 5.0}, {"y1", y}, {"x2", box_.left}, {"y2", y}, {"stroke", "black"}});
      svg_.text("text", {{"x", box_.left - 8.0}, {"y", y + 4.0}, {"text-anchor", "end"}},
                kDecadeLabels[e + kFractionDecades]);
      if (e == 0) break;
      for (int m = 2; m <= 9; ++m) {
        const double minor = scale.y(m * decade);
        svg_.element("line", {{"x1", box_.left}, {"y1", minor}, {"x2", box_.right}, {"y2", minor}, {"stroke", kMinorGridColour}});
        svg_.element("line",
                     {{"x1", box_.left - 3.0}, {"y1", minor}, {"x2", box_.left}, {"y2", minor}, {"stroke", "black"}});
      }
    }
  }

  // A small cross in the strip under the panel at each ratio without a
  // valid result, so that a gap in a line is explained; its title gives the
  // row's notes. Without dissociation at the strip's top, with it below, the
  // full products lowest.
  void drawInvalidMarks(double axis_y) {
    if (!any_invalid_) return;
    svg_.element("rect", {{"class", "strip"}, {"x", box_.left}, {"y", axis_y}, {"width", box_.right - box_.left},
                          {"height", strip_}, {"fill", kStripColour}, {"stroke", "none"}});
    svg_.open("g", {{"class", "invalid"}, {"stroke", kInvalidColour}, {"stroke-width", "1.4"}});
    for (const SweepRow& row : rows_) {
      if (row.valid) continue;
      const double x = xOf(xValue(row));
      const int p = productsIndex(row.products);
      const double y = axis_y + kCrossOffset[p];
      const std::string setting = std::string("invalid-") + productsWord(row.products);
      if (several())
        svg_.open("g", {{"class", setting}, {"stroke", groupColour(groupIndex(row))}});
      else
        svg_.open("g", {{"class", setting}});
      svg_.text("title", {}, studyValueText(x_input_, xValue(row), info_.lambda) + " " + productsLabel(p) +
                                 groupOf(groupIndex(row)) + ": no valid result (" + row.notes + ")");
      svg_.element("line", {{"x1", x - 3.0}, {"y1", y - 3.0}, {"x2", x + 3.0}, {"y2", y + 3.0}});
      svg_.element("line", {{"x1", x - 3.0}, {"y1", y + 3.0}, {"x2", x + 3.0}, {"y2", y - 3.0}});
      svg_.close();
    }
    svg_.close();
  }

  // Points along the axis; a point without a drawable value breaks the line.
  // A piece of one point is a circle, of more a polyline; the markers, if
  // any, follow in a group of their own.
  void drawSeries(const Series& s, const Scale& scale) {
    svg_.open("g", {{"id", s.id}, {"fill", "none"}, {"stroke", s.colour}, {"stroke-width", "1.6"}});
    svg_.text("title", {}, s.label);
    std::size_t count = 0;
    double first_x = 0.0, first_y = 0.0;
    auto flush = [&] {
      if (count == 1) {
        svg_.element("circle", {{"cx", first_x}, {"cy", first_y}, {"r", "2.5"}, {"fill", s.colour}});
      } else if (count > 1) {
        if (*s.dash)
          svg_.element("polyline", {{"points", line_}, {"stroke-dasharray", s.dash}});
        else
          svg_.element("polyline", {{"points", line_}});
      }
      count = 0;
      line_.clear();
    };
    marks_.clear();
    bool drawn = false;
    for (const SweepRow* row : *s.points) {
      double v = row->valid ? s.value(*row) : NAN;
      if (!scale.drawable(v)) {
        flush();
        continue;
      }
      double x = xOf(xValue(*row)), y = scale.y(v);
      if (count == 0) {
        first_x = x;
        first_y = y;
      } else {
        line_ += ' ';
      }
      appendFixed(line_, x, 2);
      line_ += ',';
      appendFixed(line_, y, 2);
      ++count;
      if (markers_ && s.marked) marks_.push_back({x, y, s.k, y});
      last_ = {x, y, s.k, y};
      drawn = true;
    }
    if (drawn) ends_.push_back(last_);
    flush();
    if (!marks_.empty()) {
      svg_.open("g", {{"class", "markers"}, {"fill", *s.dash ? "white" : s.colour}, {"stroke-width", "1.2"}});
      for (const LineEnd& mark : marks_) svg_.element("circle", {{"cx", mark.x}, {"cy", mark.y}, {"r", "2.5"}});
      svg_.close();
    }
    svg_.close();
  }

  void legendLine(double y, const char* colour, const char* dash, const std::string& label, bool marker = false) {
    const bool dashed = *dash;
    if (dashed)
      svg_.element("line", {{"x1", kLegendX}, {"y1", y}, {"x2", kLegendX + 28.0}, {"y2", y}, {"stroke", colour},
                            {"stroke-width", "1.6"}, {"stroke-dasharray", dash}});
    else
      svg_.element("line", {{"x1", kLegendX}, {"y1", y}, {"x2", kLegendX + 28.0}, {"y2", y}, {"stroke", colour},
                            {"stroke-width", "1.6"}});
    if (marker && markers_)
      svg_.element("circle", {{"cx", kLegendX + 14.0}, {"cy", y}, {"r", "2.5"}, {"fill", dashed ? "white" : colour},
                              {"stroke", colour}, {"stroke-width", "1.2"}});
    const std::string shown = fittedText(label, 12.0, false, kWidth - kLegendTextX - 4.0);
    if (shown == label) {
      svg_.text("text", {{"x", kLegendTextX}, {"y", y + 4.0}}, label);
    } else {
      svg_.open("g", {});
      svg_.text("title", {}, label);
      svg_.text("text", {{"x", kLegendTextX}, {"y", y + 4.0}}, shown);
      svg_.close();
    }
  }

  void drawLegend() {
    svg_.open("g", {{"id", "legend"}});
    double y = boxes_[0].top + 10.0;
    for (int p = 0; p < kProducts; ++p)
      if (shown_[p]) {
        legendLine(y, "black", productsDash(p), productsLabel(p), true);
        y += 20.0;
      }
    if (any_invalid_) {
      const char* colour = several() ? "#444444" : kInvalidColour;
      svg_.element("line", {{"x1", kLegendX + 11.0}, {"y1", y - 3.0}, {"x2", kLegendX + 17.0}, {"y2", y + 3.0},
                            {"stroke", colour}, {"stroke-width", "1.4"}});
      svg_.element("line", {{"x1", kLegendX + 11.0}, {"y1", y + 3.0}, {"x2", kLegendX + 17.0}, {"y2", y - 3.0},
                            {"stroke", colour}, {"stroke-width", "1.4"}});
      svg_.text("text", {{"x", kLegendTextX}, {"y", y + 4.0}}, "no valid result");
      y += 20.0;
    }
    if (several()) {
      y += 8.0;
      // As many groups as the canvas holds, the rest counted.
      const double room = height_ - 40.0 - (info_.cycle ? 48.0 : 0.0);
      for (int g = 0; g < groups_; ++g, y += 20.0) {
        if (g + 1 < groups_ && y + 20.0 > room) {
          svg_.text("text", {{"x", kLegendTextX}, {"y", y + 4.0}},
                    "and " + std::to_string(groups_ - g) + " more");
          y += 20.0;
          break;
        }
        legendLine(y, groupColour(g), dash(g, 0), groupName(g));
      }
    } else {
      y = boxes_[2].top + 10.0;
      for (int k = 0; k < species_; ++k, y += 20.0) legendLine(y, fractionColour(k), lineDash(false), fractionName(k));
    }
    if (info_.cycle) {
      y = std::max(y + 8.0, boxes_[efficiency_panel_].top + 10.0);
      legendLine(y, several() ? "black" : kEfficiencyColour, lineDash(false), "fuel conversion");
      legendLine(y + 20.0, kOttoColour, lineDash(false), airStandardName());
      y += 20.0;
    }
    if (nox_rows_) {
      y = std::max(y + 28.0, boxes_[nox_panel_].top + 10.0);
      legendLine(y, several() ? "black" : kNoColour, kStateNoDash, "NO at state 3");
      legendLine(y + 20.0, several() ? "black" : kExhaustNoColour, productsDash(productsIndex(Products::full)),
                 "exhaust NO");
    }
    svg_.close();
  }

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

}  // namespace

std::string sweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info) {
  return Plot(rows, info, nullptr).draw();
}

int writeSweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info, std::FILE* file) {
  Plot plot(rows, info, file);
  plot.draw();
  return plot.writeError();
}

}  // namespace adiabat
