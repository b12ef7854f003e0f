/*
 * Draws the sweep's figure on a canvas: a title, the panels with their curves, and a legend. The
 * constructor settles which panels appear and asks layoutSweepFigure for their places; draw then
 * turns those places and the sweep's data into canvas elements. Panels and their places are
 * matched by index, and so are the legend's labels and theirs, so both sides must keep the same
 * order. The drawing helpers share the current canvas and the current panel's frame, which must be
 * set before they run. Lengths in the code are today's, multiplied by the layout's scale as they
 * are drawn.
 */
#include "plot/sweep_plot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "expansion/expansion.h"
#include "plot/axis.h"
#include "plot/marker.h"
#include "plot/palette.h"
#include "plot/svg.h"
#include "plot/sweep_data.h"
#include "plot/sweep_layout.h"
#include "plot/text.h"

namespace adiabat {
namespace {

// The products' words in a series' id, and their names in tooltips and legends.
constexpr int kProducts = kProductsCount;
// Indexed like kCrossOffset and kEveryProducts, by products 0 to 2; the index is not checked.
const char* productsLabel(int p) {
  static const char* const kLabels[kProducts] = {"without dissociation", "with dissociation", "full equilibrium"};
  return kLabels[p];
}
// Where a row's cross sits in the strip under a panel, by its products.
constexpr double kCrossOffset[kProducts] = {4.5, 12.0, 19.5};

// The minor species' colours count from zero again: k equal to kSixFractions takes the first of
// them.
const char* fractionColour(int k) { return k < kSixFractions ? speciesColour(k) : kMinorSpeciesColours[k - kSixFractions]; }

// Markers on every point up to this many ratios; beyond, lines alone, but
// for series told apart by their markers, which then carry about this many.
constexpr std::size_t kMostMarkedRatios = 60;
// A target for the step between markers, not an exact count; drawSeries rounds the step up, so a
// line gets this many or fewer.
constexpr std::size_t kThinnedMarkers = 16;

// The Otto curve against the compression ratio: this many points across the axis.
constexpr int kReferencePoints = 61;

// The mole fractions' log axis: the decades from 1e-5 to 1.
constexpr int kFractionDecades = 5;
// Must stay ten to the power of minus kFractionDecades, or the clamped floor in Scale::y no longer
// falls on the panel's bottom edge.
constexpr double kLowestFraction = 1e-5;
// One label per decade from the lowest up, read at exponent + kFractionDecades: six entries for
// the exponents -5 to 0.
const char* const kDecadeLabels[] = {"10\xE2\x81\xBB\xE2\x81\xB5", "10\xE2\x81\xBB\xE2\x81\xB4",
                                     "10\xE2\x81\xBB\xC2\xB3", "10\xE2\x81\xBB\xC2\xB2", "10\xE2\x81\xBB\xC2\xB9", "1"};

// The equilibrium NO at state 3 beside the exhaust NO: dash-dot, whatever the
// group's style.
constexpr const char* kStateNoDash = "7 3 1 3";

// Where a panel puts its values: on a linear axis, or on the mole fractions'
// decades, a fraction of 0 (or below the lowest decade) on the panel's floor.
struct Scale {
  // With log set, the axis below is not read: the decades are fixed, whatever the data's range.
  bool log = false;
  Axis axis{};
  double bottom = 0.0, height = 1.0;
  // Canvas y grows downwards, so a larger value is subtracted from the bottom edge.
  double y(double v) const {
    if (!log) return bottom - axis.fraction(v) * height;
    // Clamped before the logarithm, since log10 of 0 is minus infinity; a value above 1 stays on
    // the top edge.
    v = std::min(std::max(v, kLowestFraction), 1.0);
    // For 0.01 the logarithm is -2, and -2 / 5 + 1 puts it 0.6 of the height above the bottom.
    return bottom - (std::log10(v) / kFractionDecades + 1.0) * height;
  }
};

// One curve ready to draw. The brace lists in seriesOf and panelSeries fill it by position, so a
// field added or moved here must be followed there. The colour and dash are borrowed pointers, not
// copies.
struct Series {
  std::string id;
  std::string label;  // its tooltip
  const char* colour;
  const char* dash;  // "" for a solid line
  std::vector<SeriesPoint> points;  // along the axis
  MarkerShape marker = MarkerShape::circle;
  bool marked;  // markers; not on a reference line
};

}  // namespace

// After construction draw changes nothing but canvas_ and box_, so the sizes can be asked for
// before drawing and the figure can be drawn more than once.
class SweepFigure::Impl {
 public:
  // An empty name in only takes all the planned panels; otherwise just those whose file has that
  // name are kept, and a name that matches none leaves the figure without panels.
  Impl(const SweepPlotData& data, const std::string& only) : data_(data), info_(data.info()) {
    for (std::size_t i = 0; i < data.panels().size(); ++i) {
      const PanelChoice& choice = data.panels()[i];
      // An NO panel with no rows to show is dropped, unless its choice insists on it or a panel
      // was asked for by name.
      if (choice.kind == PanelKind::nox && !choice.shown_always && !data.noxRows() && only.empty()) continue;
      for (const PlannedPanel& panel : plannedPanels(choice, data.fullRows(), data.several()))
        if (only.empty() || panel.file == only) planned_.push_back(panel);
    }
    const bool invalid = data.anyInvalid();
    // Room for the rows of crosses: the third row's centre is at 19.5 and its arms reach 3
    // further, to 22.5 of 24; with two rows the lower reaches 15 of 16.
    strip_ = invalid ? (data.fullRows() ? 24.0 : 16.0) : 0.0;
    markers_ = data.ratios() <= kMostMarkedRatios;
    // Too many ratios to mark them all, but more groups than colours, so the marker shapes are
    // still needed to tell the lines apart.
    thinned_ = !markers_ && data.groups() > kSeriesColourCount;
    // Last, because layoutRequest reads planned_ and strip_ and the legend's labels depend on the
    // panels chosen above.
    layout_ = layoutSweepFigure(layoutRequest());
  }

  CanvasSize size() const { return layout_.canvas; }
  // In the canvas's units, already scaled; 0 without panels.
  double widestPanel() const {
    double widest = 0.0;
    for (const PanelPlace& place : layout_.panels) widest = std::max(widest, place.box.right - place.box.left);
    return widest;
  }

  // Elements drawn later cover earlier ones, so the white background comes first.
  void draw(Canvas& canvas) {
    canvas_ = &canvas;
    canvas.element("rect", {{"width", layout_.canvas.width}, {"height", layout_.canvas.height}, {"fill", "white"}});
    drawTitle();
    for (std::size_t i = 0; i < planned_.size(); ++i) {
      const PlannedPanel& panel = planned_[i];
      // The shared name is written once, when the loop reaches the first small multiple; drawPanel
      // then leaves the small panels' own names out.
      if (layout_.group_label && panel.first_small)
        rotatedLabel(layout_.group_label_x, layout_.group_label_middle, "Product mole fraction (-)");
      drawPanel(static_cast<int>(i), panel);
    }
    // One name for the x axis of the whole figure, in place of a name under single panels.
    if (layout_.axis_name_once) {
      canvas.text("text", {{"x", layout_.axis_name_x}, {"y", layout_.axis_name_y}, {"text-anchor", "middle"}},
                  shownInput(data_.xInput(), info_.lambda).axis);
    }
    drawLegend();
  }

 private:
  double s() const { return layout_.scale; }
  // A length as today's plot writes it, at this figure's scale: "1.6".
  std::string len(double v) const { return generalText(v * s(), 4); }
  // Scales each number of a dash pattern: at scale 2, "7 3 1 3" becomes "14 6 2 6". A solid line's
  // empty pattern, and any pattern at scale 1, is returned as it is.
  std::string dashOf(const char* dash) const {
    if (s() == 1.0 || !*dash) return dash;
    std::string out;
    for (const char* p = dash; *p;) {
      char* end = nullptr;
      const double v = std::strtod(p, &end);
      // strtod leaves end at p when no number is left; without this break the loop would never
      // advance.
      if (end == p) break;
      out += (out.empty() ? "" : " ") + len(v);
      p = end;
    }
    return out;
  }

  // The panels and kinds are pushed in planned_'s order, which is what lets drawPanel use the same
  // index for a panel and its place. The strip goes over unscaled, since the scale is the layout's
  // answer.
  LayoutRequest layoutRequest() const {
    LayoutRequest request;
    request.figure = info_.figure;
    request.title = info_.title;
    request.strip = strip_;
    for (const PlannedPanel& panel : planned_) {
      request.panels.push_back(panel.small);
      request.kinds.push_back(panel.choice.kind);
    }
    request.legend = legendLabels();
    return request;
  }

  bool hasPanel(PanelKind kind) const {
    return std::any_of(planned_.begin(), planned_.end(), [kind](const PlannedPanel& p) { return p.choice.kind == kind; });
  }
  // Points into planned_, which must not change while the pointer is in use; null when no mole
  // fractions are drawn.
  const PlannedPanel* fractionPanel() const {
    for (const PlannedPanel& p : planned_)
      if (p.choice.kind == PanelKind::fractions) return &p;
    return nullptr;
  }
  // Takes the species from the panel's choice, not from the panel itself, as a small multiple
  // shows a single species and the legend needs them all. With several groups the colours stand
  // for groups, so no species are listed.
  std::vector<int> legendSpecies() const {
    const PlannedPanel* panel = fractionPanel();
    if (!panel || data_.several()) return {};
    std::vector<int> species = panel->choice.species;
    // An empty choice means all the fractions the rows carry, which are more when the sweep has
    // full rows.
    if (species.empty())
      for (int k = 0; k < (data_.fullRows() ? kFractionCount : kSixFractions); ++k) species.push_back(k);
    return species;
  }
  bool noxShown(bool state) const {
    for (const PlannedPanel& p : planned_)
      if (p.choice.kind == PanelKind::nox && (state ? p.choice.state_no : p.choice.exhaust_no)) return true;
    return false;
  }

  // The legend's entries, in order: the products, the crosses, the groups or
  // the species, the efficiencies, NO.
  std::vector<LegendLabel> legendLabels() const {
    // drawLegend builds this list again and counts groups, species and efficiencies as it meets
    // them, so the entries of a kind must stay in their series' order.
    std::vector<LegendLabel> labels;
    // The products must come first: drawLegend takes an entry's index in the whole list as its
    // number among the shown products.
    for (int p = 0; p < kProducts; ++p)
      if (data_.shown(p)) labels.push_back({LegendLabel::products, productsLabel(p)});
    if (data_.anyInvalid()) labels.push_back({LegendLabel::crosses, "no valid result"});
    if (data_.several()) {
      for (int g = 0; g < data_.groups(); ++g) labels.push_back({LegendLabel::group, groupName(g)});
    } else {
      for (int k : legendSpecies()) labels.push_back({LegendLabel::species, fractionName(k)});
    }
    if (hasPanel(PanelKind::efficiency)) {
      // The fuel conversion goes before the reference, because drawLegend picks the colour by
      // which of the two comes first.
      labels.push_back({LegendLabel::efficiency, "fuel conversion"});
      labels.push_back({LegendLabel::efficiency, airStandardName()});
    }
    // With several groups the exhaust's NO is drawn in the full equilibrium's
    // style, which the legend names already; alone it has a colour of its own.
    if (noxShown(true)) labels.push_back({LegendLabel::nox, "NO at state 3"});
    if (noxShown(false) && !data_.several()) labels.push_back({LegendLabel::nox, "exhaust NO"});
    return labels;
  }

  std::string airStandardName() const {
    return info_.constant_pressure ? "air-standard Diesel" : "air-standard Otto";
  }
  // The single Otto curve needs the compression ratio along the axis; otherwise the reference is
  // worked out group by group.
  bool ottoCurve() const { return data_.xInput() == kInputCompressionRatio && !info_.constant_pressure; }

  // A fuel without a name is numbered from 1, so index 1 becomes "fuel 2".
  std::string fuelName(int f) const {
    return static_cast<std::size_t>(f) < info_.fuels.size() ? info_.fuels[f] : "fuel " + std::to_string(f + 1);
  }
  // A group by its fuel (with several) and its series' values: "PETROL, phi 0.8".
  std::string groupName(int g) const {
    // Groups run through all the combinations of one fuel before the next fuel: dividing by combos
    // gives the fuel, the remainder the combination.
    const std::size_t combos = data_.combos();
    // The fuel is also named when there are no series, since the group would otherwise have no
    // name at all.
    std::string name = data_.fuels() > 1 || info_.series.empty() ? fuelName(g / static_cast<int>(combos)) : "";
    std::size_t combo = static_cast<std::size_t>(g) % combos;
    std::string values;
    // Unpacks the combination from the last series, which varies fastest, putting each value in
    // front of those found. With series of 2 and 3 values, combination 4 gives index 4 % 3 = 1 in
    // the last, then 4 / 3 = 1, index 1 in the first.
    for (std::size_t i = info_.series.size(); i-- > 0;) {
      const std::vector<double>& list = info_.series[i].values;
      // At least 1, so that an empty list neither divides by zero nor shifts the other series'
      // indices.
      const std::size_t size = std::max<std::size_t>(list.size(), 1);
      if (!list.empty())
        values = studyValueText(info_.series[i].input, list[combo % size], info_.lambda) +
                 (values.empty() ? "" : ", ") + values;
      combo /= size;
    }
    return name + (name.empty() || values.empty() ? "" : ", ") + values;
  }
  std::string groupOf(int g) const { return data_.several() ? ", " + groupName(g) : ""; }
  // Numbered from 1, and empty with a single group, so that a plain sweep's ids carry no number.
  std::string groupSuffix(int g) const { return data_.several() ? "-" + std::to_string(g + 1) : ""; }

  // One series per group and products that have rows.
  std::vector<Series> seriesOf(int q, const char* colour = nullptr) const {
    const PlotQuantity& quantity = plotQuantities()[q];
    std::vector<Series> all;
    for (int g = 0; g < data_.groups(); ++g)
      for (int p = 0; p < kProducts; ++p) {
        const ReducedSeries* points = data_.series(q, g, p);
        // A null series means that this group has nothing for these products; it gets no element
        // in the figure.
        if (!points) continue;
        // With several groups the group's colour wins over both the caller's and the quantity's
        // own; the dash still tells the products apart.
        all.push_back({std::string(quantity.id) + "-" + productsWord(kEveryProducts[p]) + groupSuffix(g),
                       std::string(quantity.tooltip) + " " + productsLabel(p) + groupOf(g),
                       data_.several() ? seriesColour(g) : colour ? colour : quantity.colour, productsDash(p),
                       points->points(), seriesMarker(g), true});
      }
    return all;
  }

  // The order of the result is the order of drawing, so later series lie on top of earlier ones.
  std::vector<Series> panelSeries(const PlannedPanel& panel) const {
    const PanelChoice& choice = panel.choice;
    switch (choice.kind) {
      case PanelKind::quantity: return seriesOf(choice.quantity);
      case PanelKind::fractions: {
        std::vector<Series> all;
        for (int k : panel.species) {
          // A species' quantity is found by its name with "x_" in front, so the two sets of names
          // must agree.
          std::vector<Series> species = seriesOf(quantityNamed(std::string("x_") + fractionName(k)), fractionColour(k));
          all.insert(all.end(), species.begin(), species.end());
        }
        return all;
      }
      case PanelKind::efficiency: {
        // The reference lines first, under the groups' own.
        std::vector<Series> all;
        if (ottoCurve()) {
          all.push_back({"air-standard", airStandardName() + " efficiency", kOttoColour, "", ottoPoints(),
                         MarkerShape::circle, false});
        } else {
          // Here the reference depends on more than the axis's value, so each group with rows gets
          // a line of its own.
          for (int g = 0; g < data_.groups(); ++g)
            if (data_.groupHasRows(g))
              all.push_back({"air-standard" + groupSuffix(g), airStandardName() + " efficiency" + groupOf(g),
                             kOttoColour, "", data_.airStandard(g), MarkerShape::circle, false});
        }
        std::vector<Series> own = seriesOf(quantityNamed("efficiency"));
        all.insert(all.end(), own.begin(), own.end());
        return all;
      }
      case PanelKind::nox: {
        std::vector<Series> all;
        if (choice.state_no) {
          all = seriesOf(quantityNamed("NO_ppm"));
          // Replaces the products' dash, so that state 3's NO stays distinct from the exhaust NO
          // in the same panel.
          for (Series& one : all) one.dash = kStateNoDash;
        }
        if (choice.exhaust_no) {
          std::vector<Series> exhaust = seriesOf(quantityNamed("NO_exhaust_ppm"));
          all.insert(all.end(), exhaust.begin(), exhaust.end());
        }
        return all;
      }
    }
    return {};
  }

  // The Otto efficiency depends on r alone: one curve across the axis.
  std::vector<SeriesPoint> ottoPoints() const {
    const double low = data_.xLow(), high = data_.xHigh();
    // When the axis covers a single ratio one point is enough, and with no rows there is none.
    const int count = high > low ? kReferencePoints : data_.anyRows() ? 1 : 0;
    std::vector<SeriesPoint> points;
    // The last point is set to high itself, so rounding cannot leave the curve short; with a
    // single point this also avoids dividing by count - 1, which is 0.
    for (int i = 0; i < count; ++i) {
      // The fraction first: a span near the largest double stays finite.
      const double r = i + 1 == count ? high : low + (high - low) * (i / (count - 1.0));
      points.push_back({r, airStandardEfficiency(r, 1.0), static_cast<std::uint64_t>(i)});
    }
    return points;
  }

  // Reads the current panel's frame, so box_ must be set first. A fraction of 0.25 in a frame from
  // 100 to 500 gives 200.
  double xOf(double value) const { return box_.left + data_.xAxis().fraction(value) * (box_.right - box_.left); }

  // The turn is about the text's own anchor, so the label stays centred on the point given.
  void rotatedLabel(double x, double middle, const std::string& label) {
    canvas_->text("text", {{"x", x}, {"y", middle}, {"text-anchor", "middle"},
                           {"transform", "rotate(-90 " + generalText(x, 17) + " " + fixedText(middle, 2) + ")"}},
                  label);
  }

  void drawTitle() {
    const TitleLayout& title = layout_.title;
    canvas_->open("g", {{"id", "title"}, {"text-anchor", "middle"}, {"font-size", std::to_string(title.size)},
                        {"font-weight", "bold"}});
    // A title that was shortened to fit keeps its full text as the group's tooltip.
    if (title.cut) canvas_->text("title", {}, info_.title);
    double y = layout_.title_y;
    for (const std::string& line : title.lines) {
      canvas_->text("text", {{"x", layout_.canvas.width / 2.0}, {"y", y}}, line);
      // Lines are 1.3 times the text size apart: 26 at size 20.
      y += title.size * 1.3;
    }
    canvas_->close();
  }

  // Draws the grid and ticks first, then the frame and names, and the curves and crosses last so
  // that the grid stays beneath them.
  void drawPanel(int index, const PlannedPanel& panel) {
    const PanelPlace& place = layout_.panels[index];
    // Set before anything else is drawn: xOf, the tick helpers and drawInvalidMarks read the frame
    // from here.
    box_ = place.box;
    const bool log = panel.choice.kind == PanelKind::fractions;
    const std::vector<Series> series = panelSeries(panel);
    const double top = box_.top, left = box_.left, right = box_.right, height = box_.height;
    const double bottom = box_.bottom();
    Scale scale;
    scale.log = log;
    scale.bottom = bottom;
    scale.height = height;
    if (!log) {
      // The range takes in the reference lines as well as the groups' own curves, so none of them
      // runs out of the panel.
      double low = INFINITY, high = -INFINITY;
      for (const Series& one : series)
        for (const SeriesPoint& p : one.points)
          if (std::isfinite(p.value)) {
            low = std::min(low, p.value);
            high = std::max(high, p.value);
          }
      // Without a finite value the bounds are still infinite; niceAxis gets 0 to 0 instead.
      if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0.0;
      scale.axis = niceAxis(low, high, true);
    }

    canvas_->open("g", {{"id", "panel-" + std::to_string(index + 1)}});
    if (log)
      drawDecades(scale);
    else
      drawTicks(scale);
    const Axis& x_axis = data_.xAxis();
    for (int i = 0; i < x_axis.tickCount(); ++i) {
      const double tick = x_axis.tick(i);
      if (!std::isfinite(tick)) continue;
      const double x = xOf(tick);
      canvas_->element("line", {{"x1", x}, {"y1", top}, {"x2", x}, {"y2", bottom}, {"stroke", kGridColour}});
      // Ticks and their labels start below the strip of crosses: with a strip of 16 at scale 1 the
      // tick runs from 16 to 21 under the frame, and the label's baseline is at 35.
      canvas_->element("line", {{"x1", x}, {"y1", bottom + strip_ * s()}, {"x2", x},
                                {"y2", bottom + strip_ * s() + 5.0 * s()}, {"stroke", "black"}});
      if (place.ticks_below)
        canvas_->text("text", {{"x", x}, {"y", bottom + strip_ * s() + 19.0 * s()}, {"text-anchor", "middle"}},
                      tickLabel(tick, x_axis.step));
    }
    canvas_->element("rect", {{"x", left}, {"y", top}, {"width", right - left}, {"height", height},
                              {"fill", "none"}, {"stroke", "black"}});
    const double middle = top + height / 2.0;
    // A small multiple leaves its axis name to the shared label when the layout has one; its
    // species stands above the frame instead.
    const std::string y_label = panel.small ? (layout_.group_label ? "" : "Product mole fraction (-)")
                                : log       ? "Product mole fraction (-)"
                                            : axisLabel(panel);
    if (!y_label.empty()) rotatedLabel(place.label_x, middle, y_label);
    if (panel.small)
      canvas_->text("text", {{"class", "panel-name"}, {"x", (left + right) / 2.0}, {"y", top - 6.0 * s()},
                             {"text-anchor", "middle"}, {"font-weight", "bold"}},
                    fractionName(panel.species.front()));
    if (place.axis_name)
      canvas_->text("text", {{"x", (left + right) / 2.0}, {"y", bottom + strip_ * s() + 38.0 * s()},
                             {"text-anchor", "middle"}},
                    shownInput(data_.xInput(), info_.lambda).axis);

    for (const Series& one : series) drawSeries(one, scale);
    drawInvalidMarks(bottom);
    canvas_->close();
  }

  std::string axisLabel(const PlannedPanel& panel) const {
    switch (panel.choice.kind) {
      case PanelKind::quantity: return plotQuantities()[panel.choice.quantity].label;
      case PanelKind::efficiency: return "Efficiency (-)";
      case PanelKind::nox: return "NO (ppm)";
      case PanelKind::fractions: return "Product mole fraction (-)";
    }
    // Reached only by a value outside the named kinds, as the cases above all return.
    return "";
  }

  void drawTicks(const Scale& scale) {
    const Axis& axis = scale.axis;
    for (int i = 0; i < axis.tickCount(); ++i) {
      const double v = axis.tick(i);
      if (!std::isfinite(v)) continue;
      const double y = scale.y(v);
      canvas_->element("line", {{"x1", box_.left}, {"y1", y}, {"x2", box_.right}, {"y2", y}, {"stroke", kGridColour}});
      canvas_->element("line", {{"x1", box_.left - 5.0 * s()}, {"y1", y}, {"x2", box_.left}, {"y2", y}, {"stroke", "black"}});
      // The baseline is 4 units lower than the tick, which brings the middle of the digits level
      // with it.
      canvas_->text("text", {{"x", box_.left - 8.0 * s()}, {"y", y + 4.0 * s()}, {"text-anchor", "end"}},
                    tickLabel(v, axis.step));
    }
  }

  // A labelled tick at each decade, faint lines at 2 to 9 times each.
  void drawDecades(const Scale& scale) {
    for (int e = -kFractionDecades; e <= 0; ++e) {
      const double decade = std::pow(10.0, e);
      const double y = scale.y(decade);
      canvas_->element("line", {{"x1", box_.left}, {"y1", y}, {"x2", box_.right}, {"y2", y}, {"stroke", kGridColour}});
      canvas_->element("line", {{"x1", box_.left - 5.0 * s()}, {"y1", y}, {"x2", box_.left}, {"y2", y}, {"stroke", "black"}});
      canvas_->text("text", {{"x", box_.left - 8.0 * s()}, {"y", y + 4.0 * s()}, {"text-anchor", "end"}},
                    kDecadeLabels[e + kFractionDecades]);
      // The top decade has no minor lines: 2 to 9 times 1 would be clamped to 1 and pile up on the
      // top edge.
      if (e == 0) break;
      for (int m = 2; m <= 9; ++m) {
        // Through the same scale as the curves, so the lines crowd towards the next decade.
        const double minor = scale.y(m * decade);
        canvas_->element("line", {{"x1", box_.left}, {"y1", minor}, {"x2", box_.right}, {"y2", minor},
                                  {"stroke", kMinorGridColour}});
        canvas_->element("line", {{"x1", box_.left - 3.0 * s()}, {"y1", minor}, {"x2", box_.left}, {"y2", minor},
                                  {"stroke", "black"}});
      }
    }
  }

  // A small cross in the strip under the panel at each ratio without a
  // valid result, so that a gap in a line is explained; its title gives the
  // row's notes. Without dissociation at the strip's top, with it below, the
  // full products lowest.
  void drawInvalidMarks(double axis_y) {
    // Without such rows strip_ is 0 and there is nothing to explain. Otherwise every panel gets
    // the same crosses, whatever quantity it shows.
    if (!data_.anyInvalid()) return;
    canvas_->element("rect", {{"class", "strip"}, {"x", box_.left}, {"y", axis_y}, {"width", box_.right - box_.left},
                              {"height", strip_ * s()}, {"fill", kStripColour}, {"stroke", "none"}});
    canvas_->open("g", {{"class", "invalid"}, {"stroke", kInvalidColour}, {"stroke-width", len(1.4)}});
    for (const LeftOutRow& row : crosses_) {
      const double x = xOf(row.x);
      const double y = axis_y + kCrossOffset[row.products] * s();
      const std::string setting = std::string("invalid-") + productsWord(kEveryProducts[row.products]);
      // With several groups the inner group's stroke overrides the common colour set outside, so a
      // cross matches its group's lines.
      if (data_.several())
        canvas_->open("g", {{"class", setting}, {"stroke", seriesColour(row.group)}});
      else
        canvas_->open("g", {{"class", setting}});
      canvas_->text("title", {}, studyValueText(data_.xInput(), row.x, info_.lambda) + " " + productsLabel(row.products) +
                                     groupOf(row.group) + ": no valid result (" + row.notes + ")");
      const double h = 3.0 * s();
      canvas_->element("line", {{"x1", x - h}, {"y1", y - h}, {"x2", x + h}, {"y2", y + h}});
      canvas_->element("line", {{"x1", x - h}, {"y1", y + h}, {"x2", x + h}, {"y2", y - h}});
      canvas_->close();
    }
    canvas_->close();
  }

  // Points along the axis; a point without a value breaks the line. A piece
  // of one point is a circle, of more a polyline; the markers, if any, follow
  // in a group of their own.
  void drawSeries(const Series& one, const Scale& scale) {
    canvas_->open("g", {{"id", one.id}, {"fill", "none"}, {"stroke", one.colour}, {"stroke-width", len(1.6)}});
    canvas_->text("title", {}, one.label);
    // The state of the current piece: its number of points, its first point in case it stays
    // alone, and its coordinates as text. flush draws the piece and empties it for the next.
    std::size_t count = 0;
    double first_x = 0.0, first_y = 0.0;
    std::string line;
    const std::string dash = dashOf(one.dash);
    auto flush = [&] {
      if (count == 1) {
        canvas_->element("circle", {{"cx", first_x}, {"cy", first_y}, {"r", len(2.5)}, {"fill", one.colour}});
      } else if (count > 1) {
        if (!dash.empty())
          canvas_->element("polyline", {{"points", line}, {"stroke-dasharray", dash}});
        else
          canvas_->element("polyline", {{"points", line}});
      }
      count = 0;
      line.clear();
    };
    std::vector<std::pair<double, double>> marks;
    const bool marked = one.marked && (markers_ || thinned_);
    // Rounded up: 100 points give (100 + 15) / 16 = 7, so every seventh is marked, 15 in all.
    const std::size_t every =
        markers_ ? 1 : std::max<std::size_t>(1, (one.points.size() + kThinnedMarkers - 1) / kThinnedMarkers);
    std::size_t index = 0;
    for (const SeriesPoint& point : one.points) {
      if (!std::isfinite(point.value)) {
        flush();
        continue;
      }
      const double x = xOf(point.x), y = scale.y(point.value);
      if (count == 0) {
        first_x = x;
        first_y = y;
      } else {
        line += ' ';
      }
      appendFixed(line, x, 2);
      line += ',';
      appendFixed(line, y, 2);
      ++count;
      // The index advances on points with a value alone, so gaps do not use up markers.
      if (marked && index++ % every == 0) marks.emplace_back(x, y);
    }
    // The last piece has no gap after it to end it.
    flush();
    if (!marks.empty()) {
      // A dashed line's markers are filled with white, a solid line's with its colour; they come
      // after the line so as to lie on top of it.
      canvas_->open("g", {{"class", "markers"}, {"fill", *one.dash ? "white" : one.colour}, {"stroke-width", len(1.2)}});
      for (const auto& [x, y] : marks) drawMarker(*canvas_, one.marker, x, y, 2.5 * s(), len(2.5));
      canvas_->close();
    }
    canvas_->close();
  }

  void legendLine(const LegendPlace& place, const char* colour, const char* dash, const std::string& label,
                  bool marker, MarkerShape shape = MarkerShape::circle, bool shape_shown = false) {
    const double x = place.x, y = place.y;
    const std::string scaled = dashOf(dash);
    if (*dash)
      canvas_->element("line", {{"x1", x}, {"y1", y}, {"x2", x + 28.0 * s()}, {"y2", y}, {"stroke", colour},
                                {"stroke-width", len(1.6)}, {"stroke-dasharray", scaled}});
    else
      canvas_->element("line", {{"x1", x}, {"y1", y}, {"x2", x + 28.0 * s()}, {"y2", y}, {"stroke", colour},
                                {"stroke-width", len(1.6)}});
    // The circle appears only if the panels mark all their points, so the legend matches the
    // lines.
    if (marker && markers_)
      canvas_->element("circle", {{"cx", x + 14.0 * s()}, {"cy", y}, {"r", len(2.5)}, {"fill", *dash ? "white" : colour},
                                  {"stroke", colour}, {"stroke-width", len(1.2)}});
    if (shape_shown) {
      canvas_->open("g", {{"class", std::string("marker-") + markerName(shape)}, {"fill", colour}, {"stroke", colour},
                          {"stroke-width", len(1.2)}});
      drawMarker(*canvas_, shape, x + 14.0 * s(), y, 2.5 * s(), len(2.5));
      canvas_->close();
    }
    const double text_x = x + 36.0 * s();
    // A label too long for its room is shortened, and the full text becomes its tooltip.
    const std::string shown = fittedText(label, layout_.font, false, place.room);
    if (shown == label) {
      canvas_->text("text", {{"x", text_x}, {"y", y + 4.0 * s()}}, label);
    } else {
      canvas_->open("g", {});
      canvas_->text("title", {}, label);
      canvas_->text("text", {{"x", text_x}, {"y", y + 4.0 * s()}}, shown);
      canvas_->close();
    }
  }

  void drawLegend() {
    canvas_->open("g", {{"id", "legend"}});
    const std::vector<LegendLabel> labels = legendLabels();
    const std::vector<int> species = legendSpecies();
    std::size_t next_species = 0;
    int group = 0, efficiency = 0, nox = 0;
    // The layout may hold fewer places than there are labels; the labels beyond its last place are
    // not drawn.
    for (std::size_t i = 0; i < labels.size() && i < layout_.legend.size(); ++i) {
      const LegendPlace& place = layout_.legend[i];
      const LegendLabel& label = labels[i];
      // A positive count writes how many entries were left out, a negative one leaves the place
      // blank. Both count a group as passed, so a group drawn later keeps its own colour and
      // marker.
      if (place.more != 0) {
        if (place.more > 0)
          canvas_->text("text", {{"x", place.x + 36.0 * s()}, {"y", place.y + 4.0 * s()}},
                        "and " + std::to_string(place.more) + " more");
        ++group;
        continue;
      }
      switch (label.kind) {
        case LegendLabel::products: {
          int p = 0;
          // Finds the shown product whose number is i; seen advances only on shown ones. With
          // products 0 and 2 shown, entry 1 skips product 1 and gives 2.
          for (std::size_t k = 0, seen = 0; k < static_cast<std::size_t>(kProducts); ++k)
            if (data_.shown(static_cast<int>(k)) && seen++ == i) p = static_cast<int>(k);
          legendLine(place, "black", productsDash(p), label.text, true);
          break;
        }
        case LegendLabel::crosses: {
          // With several groups the crosses take their groups' colours, so the legend's cross is a
          // neutral grey.
          const char* colour = data_.several() ? "#444444" : kInvalidColour;
          const double x = place.x, y = place.y;
          canvas_->element("line", {{"x1", x + 11.0 * s()}, {"y1", y - 3.0 * s()}, {"x2", x + 17.0 * s()},
                                    {"y2", y + 3.0 * s()}, {"stroke", colour}, {"stroke-width", len(1.4)}});
          canvas_->element("line", {{"x1", x + 11.0 * s()}, {"y1", y + 3.0 * s()}, {"x2", x + 17.0 * s()},
                                    {"y2", y - 3.0 * s()}, {"stroke", colour}, {"stroke-width", len(1.4)}});
          canvas_->text("text", {{"x", x + 36.0 * s()}, {"y", y + 4.0 * s()}}, label.text);
          break;
        }
        case LegendLabel::group: {
          // The marker's shape is shown only when there are more groups than colours, as then the
          // colour alone does not settle which group is meant.
          const int g = group++;
          legendLine(place, seriesColour(g), productsDash(0), label.text, false, seriesMarker(g),
                     data_.groups() > kSeriesColourCount);
          break;
        }
        case LegendLabel::species: {
          const int k = species[next_species++];
          legendLine(place, fractionColour(k), lineDash(false), label.text, false);
          break;
        }
        case LegendLabel::efficiency:
          legendLine(place, efficiency++ == 0 ? (data_.several() ? "black" : kEfficiencyColour) : kOttoColour,
                     lineDash(false), label.text, false);
          break;
        case LegendLabel::nox:
          // The two NO entries are told apart by their text, which must stay the same as in
          // legendLabels.
          if (label.text == std::string("NO at state 3"))
            legendLine(place, data_.several() ? "black" : kNoColour, kStateNoDash, label.text, false);
          else
            legendLine(place, data_.several() ? "black" : kExhaustNoColour, productsDash(2), label.text, false);
          ++nox;
          break;
      }
    }
    canvas_->close();
  }

  // Held by reference, so the data must outlive the figure.
  const SweepPlotData& data_;
  const SweepPlotInfo& info_;
  std::vector<PlannedPanel> planned_;
  double strip_ = 0.0;  // unscaled
  bool markers_ = false, thinned_ = false;
  FigureLayout layout_;
  // Null until draw sets it; the drawing helpers must not be called before.
  Canvas* canvas_ = nullptr;
  Box box_{};
  // Read from data_ as the object is built, so it must be declared after data_: members are
  // initialised in the order of their declaration.
  std::vector<LeftOutRow> crosses_ = data_.crosses();
};

// The figure owns its Impl through a plain pointer, which the destructor deletes.
SweepFigure::SweepFigure(const SweepPlotData& data, const std::string& panel) : impl_(new Impl(data, panel)) {}
SweepFigure::~SweepFigure() { delete impl_; }
CanvasSize SweepFigure::size() const { return impl_->size(); }
double SweepFigure::widestPanel() const { return impl_->widestPanel(); }
void SweepFigure::draw(Canvas& canvas) { impl_->draw(canvas); }

}  // namespace adiabat
