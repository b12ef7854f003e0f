/*
 * Draws cylinder pressure against crank angle, one panel for each fuel, with a legend. The
 * constructor does the measuring: it parts drawable cycles from left-out ones, finds one pressure
 * range for all panels, lists the legend's entries and has the figure laid out. Drawing then reads
 * that state and paints background, title, panels and legend in this order, later elements over
 * earlier ones. Legend labels, their places and their entries share one index. The cycles and the
 * info are held by reference, so they must outlive the figure and stay unchanged.
 */
#include "plot/crank_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "plot/axis.h"
#include "plot/cycle_names.h"
#include "plot/marker.h"
#include "plot/palette.h"
#include "plot/sweep_layout.h"
#include "plot/text.h"
#include "text/numbers.h"

namespace adiabat {

// The pressure at an angle, linear between the two path points around it: halfway between points
// of pressure 20 and 40 it is 30. The path must be in ascending order of angle, as the search
// halves it. The result is in the path's own unit; callers convert it with displayBar.
double crankPressure(const PvCycle& cycle, double theta) {
  const std::vector<EnginePvPoint>& path = cycle.engine_path;
  // Written as a negation so that an angle that is not a number also ends here. Outside the path
  // there is no pressure, and callers then draw no mark.
  if (path.empty() || !(theta >= path.front().theta && theta <= path.back().theta)) return NAN;
  // The first point not before theta. When an angle occurs twice, its first point decides.
  const auto after = std::lower_bound(path.begin(), path.end(), theta,
                                      [](const EnginePvPoint& p, double t) { return p.theta < t; });
  // Theta is exactly the first angle, and there is no point before it to start from.
  if (after == path.begin()) return after->P;
  const EnginePvPoint& a = *(after - 1);
  const EnginePvPoint& b = *after;
  // Keeps the division below from a zero or undefined width.
  if (!(b.theta > a.theta)) return b.P;
  return a.P + (b.P - a.P) * ((theta - a.theta) / (b.theta - a.theta));
}

namespace {

// A valid engine cycle with a path (its volumes are the P-V diagram's concern).
bool onPlot(const PvCycle& cycle) { return cycle.engine && cycle.valid && cycle.engine_path.size() >= 2; }

// One full turn about top dead centre, the same in every figure whatever angles the paths cover.
constexpr double kFirstAngle = -180.0, kLastAngle = 180.0;
// The crank angle's ticks: the finest of these steps whose labels keep apart.
constexpr double kAngleSteps[] = {30.0, 45.0, 90.0, 180.0};

const char* const kAngleName = "Crank angle (degrees after top dead centre)";
const char* const kPressureName = "Cylinder pressure (bar)";

// What each entry of the legend shows.
enum class Entry { products, burn_start, knock, left_out, point };

}  // namespace

class CrankFigure::Impl {
 public:
  Impl(const std::vector<PvCycle>& cycles, const CrankPlotInfo& info)
      : cycles_(cycles), info_(info), names_(cycles, info.fuels, drawnCycles(cycles)) {
    // Start values that any finite pressure replaces; if none does, low stays infinite, which is
    // tested after the loop.
    double low = INFINITY, high = -INFINITY;
    bool shown[kProductsCount] = {};
    for (std::size_t i = 0; i < cycles.size(); ++i) {
      const PvCycle& cycle = cycles[i];
      // A cycle that is not an engine's is passed over silently, while an engine cycle that cannot
      // be drawn is reported in the legend.
      if (!cycle.engine) continue;
      if (!onPlot(cycle)) {
        left_out_.push_back(i);
        continue;
      }
      // Only the product models that some drawn cycle uses get a legend entry.
      shown[static_cast<int>(cycle.products)] = true;
      knock_ = knock_ || std::isfinite(knockPressure(cycle));
      for (const EnginePvPoint& point : cycle.engine_path) {
        const double P = displayBar(point.P);
        // One such value would spoil the range for all panels.
        if (!std::isfinite(P)) continue;
        low = std::min(low, P);
        high = std::max(high, P);
      }
    }
    // With no pressure at all the axis is made about 0, which niceAxis pads to a usable range.
    if (!std::isfinite(low)) low = high = 0.0;
    // One axis for all panels, so that their heights can be compared; widened, so that the curves
    // stay between the outer ticks.
    y_ = niceAxis(low, high, true);

    LayoutRequest request;
    request.figure = info.figure;
    request.title = info.title;
    request.subtitle = !info.subtitle.empty();
    // One panel for each fuel.
    request.panels.assign(static_cast<std::size_t>(names_.fuels()), false);
    request.kinds.assign(request.panels.size(), PanelKind::quantity);
    // The order of these calls is the order of the legend: line styles, then marks, then points.
    for (int p = 0; p < kProductsCount; ++p)
      if (shown[p]) add(request, LegendLabel::products, Entry::products, cycleProductsLabel(kEveryProducts[p]), p);
    if (!names_.points().empty()) add(request, LegendLabel::crosses, Entry::burn_start, "burn start");
    if (knock_) add(request, LegendLabel::crosses, Entry::knock, "knock onset");
    if (!left_out_.empty())
      add(request, LegendLabel::crosses, Entry::left_out, std::to_string(left_out_.size()) + " not valid, left out");
    for (std::size_t k = 0; k < names_.points().size(); ++k)
      add(request, LegendLabel::group, Entry::point, names_.pointLabel(names_.points()[k]), static_cast<int>(k));
    // Comes after the last legend entry, since the layout places what the request holds by now.
    layout_ = layoutSweepFigure(request);
    // Kept for drawing: labels_[i], entries_[i] and layout_.legend[i] belong together.
    labels_ = request.legend;

    // The finest steps whose labels keep a label's width apart.
    const Box& box = layout_.panels.front().box;
    // Twice the width of the widest label, so that neighbours centred on their ticks leave a
    // label's width between them.
    const double room = textWidth("-180", layout_.font, false) * 2.0;
    // The coarsest step is the fallback when none of them fits.
    x_ = Axis{kFirstAngle, kLastAngle, kAngleSteps[3], false};
    // Goes from fine to coarse and takes the first that fits. With a box 480 wide and a room of
    // 50, 30 degrees give 480 / 12 = 40, too little, and 45 degrees give 60, which is taken. The
    // first panel's width decides for all.
    for (double step : kAngleSteps)
      if ((box.right - box.left) * (step / (kLastAngle - kFirstAngle)) >= room) {
        x_.step = step;
        break;
      }
  }

  CanvasSize size() const { return layout_.canvas; }

  void draw(Canvas& canvas) {
    // The drawing helpers below work through this pointer, so they may be called only from here
    // on.
    canvas_ = &canvas;
    // Comes first, or it would cover the figure.
    canvas.element("rect", {{"width", layout_.canvas.width}, {"height", layout_.canvas.height}, {"fill", "white"}});
    drawTitle();
    for (int f = 0; f < names_.fuels(); ++f) drawPanel(f);
    if (layout_.axis_name_once)
      canvas.text("text", {{"x", layout_.axis_name_x}, {"y", layout_.axis_name_y}, {"text-anchor", "middle"}},
                  kAngleName);
    drawLegend();
  }

 private:
  // One flag for each cycle, in the cycles' order. Static because it runs in the initialiser list,
  // before the object is complete.
  static std::vector<bool> drawnCycles(const std::vector<PvCycle>& cycles) {
    std::vector<bool> drawn;
    for (const PvCycle& cycle : cycles) drawn.push_back(onPlot(cycle));
    return drawn;
  }
  // Where knock sets in, in bar; not a number without knock.
  static double knockPressure(const PvCycle& cycle) {
    return std::isfinite(cycle.knock_deg) ? displayBar(crankPressure(cycle, cycle.knock_deg)) : NAN;
  }

  // The only place that appends to the legend, so that labels and entries cannot get out of step.
  // The index is the product model or the point, and 0 where the entry needs none.
  void add(LayoutRequest& request, LegendLabel::Kind kind, Entry entry, const std::string& text, int index = 0) {
    request.legend.push_back({kind, text});
    entries_.push_back({entry, index});
  }

  double s() const { return layout_.scale; }
  // A length of today's figure at this one's scale, as the sweep's plot writes it.
  std::string len(double v) const { return generalText(v * s(), 4); }
  // Scales each length of a dash pattern: "6 3" at scale 2 becomes "12 6". At scale 1 the text
  // stays as it is. An empty pattern stays empty, which callers take as a solid line. The numbers
  // must be parted by spaces, as reading stops at anything else.
  std::string dashOf(const char* dash) const {
    if (s() == 1.0 || !*dash) return dash;
    std::string out;
    for (const char* p = dash; *p;) {
      char* end = nullptr;
      const double v = std::strtod(p, &end);
      if (end == p) break;
      out += (out.empty() ? "" : " ") + len(v);
      p = end;
    }
    return out;
  }

  // Angle 0 lies midway along the axis, so it falls on the middle of the box.
  double xOf(const Box& box, double theta) const { return box.left + x_.fraction(theta) * (box.right - box.left); }
  // Canvas y grows downwards, so pressure is measured up from the bottom: with the bottom at 300
  // and a height of 200, a quarter of the axis lies at 250.
  double yOf(const Box& box, double bar) const { return box.bottom() - y_.fraction(bar) * box.height; }

  void drawTitle() {
    const TitleLayout& title = layout_.title;
    canvas_->open("g", {{"id", "title"}, {"text-anchor", "middle"}});
    // A shortened title keeps its full wording as a tooltip.
    if (title.cut) canvas_->text("title", {}, info_.title);
    double y = layout_.title_y;
    for (const std::string& line : title.lines) {
      canvas_->text("text", {{"x", layout_.canvas.width / 2.0}, {"y", y}, {"font-size", std::to_string(title.size)},
                             {"font-weight", "bold"}},
                    line);
      // Lines are 1.3 font sizes apart: 26 for a size of 20.
      y += title.size * 1.3;
    }
    // Cut to the canvas's width less 20 scaled units on each side.
    if (!info_.subtitle.empty())
      canvas_->text("text", {{"x", layout_.canvas.width / 2.0}, {"y", layout_.subtitle_y}},
                    fittedText(info_.subtitle, layout_.font, false, layout_.canvas.width - 40.0 * s()));
    canvas_->close();
  }

  void drawPanel(int f) {
    const PanelPlace& place = layout_.panels[f];
    const Box& box = place.box;
    // Ids count from 1, the panels from 0.
    canvas_->open("g", {{"id", "panel-" + std::to_string(f + 1)}});
    if (names_.fuels() > 1)
      canvas_->text("text", {{"class", "panel-name"}, {"x", (box.left + box.right) / 2.0}, {"y", box.top - 6.0 * s()},
                             {"text-anchor", "middle"}, {"font-weight", "bold"}},
                    fittedText(names_.fuelName(f), layout_.font, true, box.right - box.left));
    // The grid comes before the frame and the curves, so that it lies beneath both.
    for (double v : y_.ticks()) {
      const double y = yOf(box, v);
      canvas_->element("line", {{"x1", box.left}, {"y1", y}, {"x2", box.right}, {"y2", y}, {"stroke", kGridColour}});
      canvas_->element("line", {{"x1", box.left - 5.0 * s()}, {"y1", y}, {"x2", box.left}, {"y2", y}, {"stroke", "black"}});
      canvas_->text("text", {{"x", box.left - 8.0 * s()}, {"y", y + 4.0 * s()}, {"text-anchor", "end"}},
                    tickLabel(v, y_.step));
    }
    for (double v : x_.ticks()) {
      const double x = xOf(box, v);
      canvas_->element("line", {{"x1", x}, {"y1", box.top}, {"x2", x}, {"y2", box.bottom()}, {"stroke", kGridColour}});
      canvas_->element("line", {{"x1", x}, {"y1", box.bottom()}, {"x2", x}, {"y2", box.bottom() + 5.0 * s()},
                                {"stroke", "black"}});
      // Whether a panel has its own angle labels is the layout's choice; the tick marks are drawn
      // either way.
      if (place.ticks_below)
        canvas_->text("text", {{"x", x}, {"y", box.bottom() + 19.0 * s()}, {"text-anchor", "middle"}},
                      tickLabel(v, x_.step));
    }
    // Unfilled, or it would hide the grid just drawn.
    canvas_->element("rect", {{"x", box.left}, {"y", box.top}, {"width", box.right - box.left}, {"height", box.height},
                              {"fill", "none"}, {"stroke", "black"}});
    const double middle = box.top + box.height / 2.0;
    // Turned about its own anchor point, so that the text reads upwards and stays centred on the
    // panel's height.
    canvas_->text("text", {{"x", place.label_x}, {"y", middle}, {"text-anchor", "middle"},
                           {"transform", "rotate(-90 " + generalText(place.label_x, 17) + " " + fixedText(middle, 2) + ")"}},
                  kPressureName);
    if (place.axis_name)
      canvas_->text("text", {{"x", (box.left + box.right) / 2.0}, {"y", box.bottom() + 38.0 * s()},
                             {"text-anchor", "middle"}},
                    kAngleName);
    // Goes through all cycles and keeps their order, so that within a panel a later one lies over
    // an earlier one.
    for (std::size_t i = 0; i < cycles_.size(); ++i)
      if (onPlot(cycles_[i]) && names_.fuelOf(cycles_[i]) == f) drawCycle(i, box);
    canvas_->close();
  }

  // Two strokes through the centre, each reaching 3.5 scaled units to either side. Their width is
  // inherited from the group the caller has opened.
  void drawCross(double x, double y, const char* colour) {
    const double h = 3.5 * s();
    canvas_->element("line", {{"x1", x - h}, {"y1", y - h}, {"x2", x + h}, {"y2", y + h}, {"stroke", colour}});
    canvas_->element("line", {{"x1", x - h}, {"y1", y + h}, {"x2", x + h}, {"y2", y - h}, {"stroke", colour}});
  }

  // Colour tells the point and dashes tell the products. The curve, its marks and its tooltip
  // share one group, so that hovering over any of them names the cycle.
  void drawCycle(std::size_t index, const Box& box) {
    const PvCycle& cycle = cycles_[index];
    const int point = names_.pointIndex(cycle);
    const char* colour = seriesColour(point);
    // The id comes from the place among all cycles, so it does not shift when another one is left
    // out. The fill must be "none", or the area under the curve would be painted.
    canvas_->open("g", {{"id", "crank-" + std::to_string(index + 1)}, {"fill", "none"}, {"stroke", colour},
                        {"stroke-width", len(1.6)}});
    canvas_->text("title", {}, names_.label(cycle));
    std::string line;
    for (const EnginePvPoint& p : cycle.engine_path) {
      // Builds "x,y x,y" with a space between pairs but none in front.
      if (!line.empty()) line += ' ';
      appendFixed(line, xOf(box, p.theta), 2);
      line += ',';
      appendFixed(line, yOf(box, displayBar(p.P)), 2);
    }
    const std::string dash = dashOf(productsDash(static_cast<int>(cycle.products)));
    // The attribute is left out for a solid line instead of being written empty.
    if (dash.empty())
      canvas_->element("polyline", {{"points", line}});
    else
      canvas_->element("polyline", {{"points", line}, {"stroke-dasharray", dash}});
    const double start = displayBar(crankPressure(cycle, cycle.burn_start));
    // A burn start outside the path, or none, has no pressure and gets no marker.
    if (std::isfinite(start)) {
      // Markers are filled shapes, so the curve's unfilled, stroked style is turned round for
      // them.
      canvas_->open("g", {{"class", "burn-start"}, {"fill", colour}, {"stroke", "none"}});
      drawMarker(*canvas_, seriesMarker(point), xOf(box, cycle.burn_start), yOf(box, start), 3.0 * s(), len(3.0));
      canvas_->close();
    }
    const double knock = knockPressure(cycle);
    if (std::isfinite(knock)) {
      canvas_->open("g", {{"class", "knock"}, {"stroke-width", len(1.6)}});
      drawCross(xOf(box, cycle.knock_deg), yOf(box, knock), colour);
      canvas_->close();
    }
    canvas_->close();
  }

  // Writes a label 36 scaled units from the entry's left edge, 8 beyond the end of its line
  // sample. The extra group with a tooltip is opened only when the label was cut or the caller
  // gives a text of its own, which then takes precedence over the full label.
  void legendText(const LegendPlace& place, const std::string& text, const std::string& tooltip = "") {
    const std::string shown = fittedText(text, layout_.font, false, place.room);
    const bool titled = shown != text || !tooltip.empty();
    if (titled) {
      canvas_->open("g", {});
      canvas_->text("title", {}, tooltip.empty() ? text : tooltip);
    }
    canvas_->text("text", {{"x", place.x + 36.0 * s()}, {"y", place.y + 4.0 * s()}}, shown);
    if (titled) canvas_->close();
  }

  // A sample 28 scaled units long with the curves' width and dashes, so that it looks like what it
  // stands for. An empty dash gives a solid line.
  void legendLine(const LegendPlace& place, const char* colour, const char* dash) {
    const std::string scaled = dashOf(dash);
    if (scaled.empty())
      canvas_->element("line", {{"x1", place.x}, {"y1", place.y}, {"x2", place.x + 28.0 * s()}, {"y2", place.y},
                                {"stroke", colour}, {"stroke-width", len(1.6)}});
    else
      canvas_->element("line", {{"x1", place.x}, {"y1", place.y}, {"x2", place.x + 28.0 * s()}, {"y2", place.y},
                                {"stroke", colour}, {"stroke-width", len(1.6)}, {"stroke-dasharray", scaled}});
  }

  // The left-out cycles, each by its name and notes.
  std::string leftOutText() const {
    std::string text;
    for (std::size_t i : left_out_) {
      text += (text.empty() ? "" : "; ") + names_.label(cycles_[i]);
      if (!cycles_[i].notes.empty()) text += " (" + cycles_[i].notes + ")";
    }
    return text;
  }

  void drawLegend() {
    canvas_->open("g", {{"id", "legend"}});
    // Bounded by both lists, as the layout may return fewer places than there are entries.
    for (std::size_t i = 0; i < entries_.size() && i < layout_.legend.size(); ++i) {
      const LegendPlace& place = layout_.legend[i];
      const auto& [entry, index] = entries_[i];
      // Not 0 marks an entry that is not shown itself: a positive count writes "and N more" in its
      // place, and a negative one leaves nothing.
      if (place.more != 0) {
        if (place.more > 0)
          canvas_->text("text", {{"x", place.x + 36.0 * s()}, {"y", place.y + 4.0 * s()}},
                        "and " + std::to_string(place.more) + " more");
        continue;
      }
      switch (entry) {
        case Entry::products:
          // Black, since dashes stand for the products whatever the point's colour.
          legendLine(place, "black", productsDash(index));
          legendText(place, labels_[i].text);
          break;
        case Entry::burn_start:
          canvas_->open("g", {{"class", "burn-start"}, {"fill", "black"}, {"stroke", "none"}});
          // A plain circle at 14, the middle of the 28-unit sample, stands for the burn start of
          // every point, whatever its own marker's shape.
          drawMarker(*canvas_, MarkerShape::circle, place.x + 14.0 * s(), place.y, 3.0 * s(), len(3.0));
          canvas_->close();
          legendText(place, labels_[i].text);
          break;
        case Entry::knock:
          canvas_->open("g", {{"class", "knock"}, {"stroke-width", len(1.6)}});
          drawCross(place.x + 14.0 * s(), place.y, "black");
          canvas_->close();
          legendText(place, labels_[i].text);
          break;
        case Entry::left_out:
          // The label's text inherits this fill; its tooltip names each cycle left out.
          canvas_->open("g", {{"class", "left-out"}, {"fill", kInvalidColour}});
          legendText(place, labels_[i].text, leftOutText());
          canvas_->close();
          break;
        case Entry::point: {
          legendLine(place, seriesColour(index), "");
          // With more points than colours, colour alone cannot tell them apart, so the marker's
          // shape is shown as well.
          if (names_.points().size() > static_cast<std::size_t>(kSeriesColourCount)) {
            const MarkerShape shape = seriesMarker(index);
            canvas_->open("g", {{"class", std::string("marker-") + markerName(shape)}, {"fill", seriesColour(index)},
                                {"stroke", "none"}});
            drawMarker(*canvas_, shape, place.x + 14.0 * s(), place.y, 3.0 * s(), len(3.0));
            canvas_->close();
          }
          legendText(place, labels_[i].text);
          break;
        }
      }
    }
    canvas_->close();
  }

  const std::vector<PvCycle>& cycles_;
  // Read again while drawing, for the title and the subtitle, not only in the constructor.
  const CrankPlotInfo& info_;
  CycleNames names_;
  std::vector<std::size_t> left_out_;  // the engine cycles not drawable
  // Set when at least one drawn cycle has a finite knock pressure; it decides the legend entry
  // only, as each curve tests its own.
  bool knock_ = false;
  Axis x_{}, y_{};
  // Fixed by the constructor, so the size can be asked for before a canvas exists.
  FigureLayout layout_;
  std::vector<LegendLabel> labels_;
  std::vector<std::pair<Entry, int>> entries_;  // beside labels_: what each shows, and its products or point
  // Not owned; set by draw and null before its first call.
  Canvas* canvas_ = nullptr;
};

// The figure owns its Impl, made here and deleted in the destructor.
CrankFigure::CrankFigure(const std::vector<PvCycle>& cycles, const CrankPlotInfo& info)
    : impl_(new Impl(cycles, info)) {}
CrankFigure::~CrankFigure() { delete impl_; }
CanvasSize CrankFigure::size() const { return impl_->size(); }
void CrankFigure::draw(Canvas& canvas) { impl_->draw(canvas); }

}  // namespace adiabat
