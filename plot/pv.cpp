#include "plot/pv.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "chemistry/species.h"
#include "plot/axis.h"
#include "plot/cycle_names.h"
#include "plot/marker.h"
#include "plot/palette.h"
#include "plot/svg.h"
#include "plot/text.h"
#include "text/numbers.h"

namespace adiabat {

namespace {

constexpr double kWidth = 760.0;
constexpr double kLeft = 80.0;
constexpr double kRightMargin = 30.0;
// One panel, or with several fuels two columns of them.
constexpr double kSingleHeight = 400.0;
constexpr double kPanelWidth = 285.0;
constexpr double kPanelHeight = 270.0;
constexpr double kColumnGap = 85.0;
constexpr double kRowGap = 76.0;   // the volumes' labels and the next fuel's name
constexpr double kAxisName = 42.0;  // below a panel: its volumes' name
constexpr double kLegendLine = 20.0;
constexpr int kTitleSize = 15;
// Every line this far inside the frame, a fraction of its width or height.
constexpr double kMargin = 0.05;

bool drawable(const PvCycle& cycle) { return cycle.valid && !cycle.expansion.empty(); }

struct Frame {
  double left, top, width, height;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

// A legend entry: a line of the point's colour or a style's, or a left-out
// cycle in the colour of what is left out.
struct LegendEntry {
  std::string label;
  const char* colour = "black";
  const char* dash = "";
  bool line = true;
  std::string notes;  // a left-out cycle's tooltip
  double x = 0.0, y = 0.0;
  int marker = -1;  // the point's marker shape beyond the tenth colour
  const char* width = "1.6";
  const char* kind = "left-out";  // the class of an entry without a line
};

// "1 engine cycle", "2 engine cycles".
std::string countText(std::size_t count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

using Point = CycleNames::Point;

// An engine cycle's line, twice an ideal one's.
constexpr const char* kEngineWidth = "3.2";

// What a diagram draws on its axes: a path per cycle (empty: not drawn), the
// air-standard path of each drawn point, and the names of its axes.
struct DiagramData {
  std::vector<CyclePath> paths;
  std::vector<bool> aside;  // per cycle: an engine cycle the diagram does not draw, counted once in the legend
  std::vector<CyclePath> air;  // per cycle; drawn once per point
  std::vector<CyclePath> exchange;  // the T-s diagram's exchange of the gas at T1, per cycle
  std::string x_name, y_name;
  bool log_axes = false;
  bool ratio_tick = false;  // the compression ratio's own tick on a log volume axis
  double ratio = 1.0;
};

class Diagram {
 public:
  Diagram(const std::vector<PvCycle>& cycles, const PvPlotInfo& info, DiagramData data)
      : cycles_(cycles), info_(info), data_(std::move(data)), names_(cycles, info.fuels, drawnCycles()),
        title_(layoutTitle(info.title, kWidth - 40.0, kTitleSize, 10)), height_(layout()) {}

  CanvasSize size() const { return {kWidth, height_, 12.0, false}; }

  void draw(Canvas& canvas) {
    canvas_ = &canvas;
    canvas.element("rect", {{"width", kWidth}, {"height", height_}, {"fill", "white"}});
    drawTitle();
    for (int f = 0; f < fuels_; ++f) drawAxes(f);
    std::vector<Point> air_drawn;
    for (std::size_t i = 0; i < cycles_.size(); ++i) {
      if (data_.paths[i].points.empty()) continue;
      const Point point = CycleNames::pointOf(cycles_[i]);
      if (info_.air_standard && i < data_.air.size() && !data_.air[i].points.empty() &&
          std::none_of(air_drawn.begin(), air_drawn.end(),
                       [&](const Point& p) { return CycleNames::samePoint(p, point); })) {
        air_drawn.push_back(point);
        drawAir(i);
      }
    }
    for (std::size_t i = 0; i < cycles_.size(); ++i)
      if (!data_.paths[i].points.empty()) data_.paths[i].engine ? drawEngine(i) : drawCycle(i);
    drawStateNumbers();
    drawLegend();
  }

 private:
  std::vector<bool> drawnCycles() const {
    std::vector<bool> drawn;
    for (const CyclePath& path : data_.paths) drawn.push_back(!path.points.empty());
    return drawn;
  }
  int fuelOf(const PvCycle& cycle) const { return names_.fuelOf(cycle); }
  std::string fuelName(int f) const { return names_.fuelName(f); }
  int pointIndex(const PvCycle& cycle) const { return names_.pointIndex(cycle); }
  std::string pointLabel(const Point& point) const { return names_.pointLabel(point); }
  std::string label(const PvCycle& cycle) const { return names_.label(cycle); }
  bool aside(std::size_t i) const { return i < data_.aside.size() && data_.aside[i]; }

  // The panels, the axes and the legend's rows; returns the canvas's height.
  double layout() {
    fuels_ = names_.fuels();

    double x_low = INFINITY, x_high = -INFINITY, y_low = INFINITY, y_high = -INFINITY;
    bool shown[kProductsCount] = {};
    bool air = false, exchange = false, ideal = false, engine = false;
    std::size_t set_aside = 0;
    auto take = [&](const CyclePath& path) {
      for (const auto& [x, y] : path.points) {
        if (!std::isfinite(x) || !std::isfinite(y) || (data_.log_axes && !(x > 0.0 && y > 0.0))) continue;
        x_low = std::min(x_low, x);
        x_high = std::max(x_high, x);
        y_low = std::min(y_low, y);
        y_high = std::max(y_high, y);
      }
    };
    for (std::size_t i = 0; i < cycles_.size(); ++i) {
      const PvCycle& cycle = cycles_[i];
      set_aside += aside(i);
      if (data_.paths[i].points.empty()) continue;
      shown[static_cast<int>(cycle.products)] = true;
      (data_.paths[i].engine ? engine : ideal) = true;
      take(data_.paths[i]);
      if (info_.air_standard && i < data_.air.size() && !data_.air[i].points.empty()) {
        take(data_.air[i]);
        air = true;
      }
      if (i < data_.exchange.size() && !data_.exchange[i].points.empty()) exchange = true;
    }
    const std::vector<Point>& points = names_.points();
    if (!std::isfinite(x_low)) {
      x_low = 1.0;
      x_high = 10.0;
      y_low = 1.0;
      y_high = 10.0;
    }
    // Every line kMargin of the frame inside it.
    if (data_.log_axes) {
      const double x_span = std::log10(x_high) - std::log10(x_low), y_span = std::log10(y_high) - std::log10(y_low);
      const double x_pad = std::pow(10.0, std::max(x_span, 0.1) * kMargin / (1.0 - 2.0 * kMargin));
      const double y_pad = std::pow(10.0, std::max(y_span, 0.1) * kMargin / (1.0 - 2.0 * kMargin));
      x_ = logAxis(x_low / x_pad, x_high * x_pad, false);
      y_ = logAxis(y_low / y_pad, y_high * y_pad, false);
    } else {
      const double x_pad = (x_high - x_low) * kMargin / (1.0 - 2.0 * kMargin);
      const double y_pad = (y_high - y_low) * kMargin / (1.0 - 2.0 * kMargin);
      x_ = niceAxis(x_low - x_pad, x_high + x_pad, false);
      y_ = niceAxis(y_low - y_pad, y_high + y_pad, false);
    }

    double top = 24.0 + (title_.lines.size() - 1) * title_.size * 1.3 + 20.0;
    if (!info_.subtitle.empty()) top += 20.0;
    top += fuels_ > 1 ? 22.0 : 8.0;
    if (fuels_ == 1) {
      frames_.push_back({kLeft, top, kWidth - kLeft - kRightMargin, kSingleHeight});
    } else {
      for (int f = 0; f < fuels_; ++f)
        frames_.push_back({kLeft + (f % 2) * (kPanelWidth + kColumnGap), top + (f / 2) * (kPanelHeight + kRowGap),
                           kPanelWidth, kPanelHeight});
    }
    double y = frames_.back().bottom() + kAxisName + 26.0;

    // The points' colours, the products' styles, the air-standard cycle, then
    // each left-out cycle on a line of its own.
    for (std::size_t i = 0; i < points.size(); ++i) {
      LegendEntry entry{pointLabel(points[i]), seriesColour(static_cast<int>(i)), lineDash(false), true, ""};
      if (points.size() > static_cast<std::size_t>(kSeriesColourCount)) entry.marker = static_cast<int>(i);
      legend_.push_back(entry);
    }
    for (int p = 0; p < kProductsCount; ++p)
      if (shown[p]) legend_.push_back({cycleProductsLabel(kEveryProducts[p]), "black", productsDash(p), true, ""});
    // The cycles' kinds, by the width of their lines, where engine cycles are drawn.
    if (engine && ideal) legend_.push_back({"ideal cycle", "black", "", true, ""});
    if (engine) {
      LegendEntry entry{"engine cycle by crank angle (marked: burn start, peak pressure)", "black", "", true, ""};
      entry.width = kEngineWidth;
      legend_.push_back(entry);
    }
    if (air) legend_.push_back({"air-standard cycle (same r, P1, T1 and heat)", "black", kAirStandardDash, true, ""});
    if (exchange) legend_.push_back({"exhaust and fresh charge at T1", kOttoColour, "1 3", true, ""});
    const double room = kWidth - kLeft - kRightMargin;
    double x = kLeft;
    for (LegendEntry& entry : legend_) {
      const double width = 36.0 + textWidth(entry.label, 12.0, false) + 18.0;
      if (x > kLeft && x + width > kLeft + room) {
        x = kLeft;
        y += kLegendLine;
      }
      entry.x = x;
      entry.y = y;
      x += width;
    }
    if (set_aside > 0) {
      y += kLegendLine;
      LegendEntry entry{countText(set_aside, "engine cycle") + " not drawn: this diagram draws ideal cycles",
                        kOttoColour, "", false, ""};
      entry.kind = "set-aside";
      entry.x = kLeft;
      entry.y = y;
      legend_.push_back(entry);
    }
    for (std::size_t i = 0; i < cycles_.size(); ++i) {
      if (!data_.paths[i].points.empty() || aside(i)) continue;
      y += kLegendLine;
      LegendEntry entry{label(cycles_[i]) + (cycles_[i].engine ? ", engine cycle" : "") + ": not valid, left out", kInvalidColour, "", false, cycles_[i].notes};
      entry.x = kLeft;
      entry.y = y;
      legend_.push_back(entry);
    }
    return y + 20.0;
  }

  double xOf(const Frame& frame, double v) const { return frame.left + x_.fraction(v) * frame.width; }
  double yOf(const Frame& frame, double p) const { return frame.bottom() - y_.fraction(p) * frame.height; }

  std::string pathText(const Frame& frame, const CyclePath& path) const {
    std::string points;
    for (const auto& [v, p] : path.points) {
      if (!points.empty()) points += ' ';
      appendFixed(points, xOf(frame, v), 2);
      points += ',';
      appendFixed(points, yOf(frame, p), 2);
    }
    return points;
  }

  void drawTitle() {
    canvas_->open("g", {{"id", "title"}, {"text-anchor", "middle"}});
    if (title_.cut) canvas_->text("title", {}, info_.title);
    double y = 24.0;
    for (const std::string& line : title_.lines) {
      canvas_->text("text", {{"x", kWidth / 2.0}, {"y", y}, {"font-size", std::to_string(title_.size)},
                             {"font-weight", "bold"}},
                    line);
      y += title_.size * 1.3;
    }
    if (!info_.subtitle.empty())
      canvas_->text("text", {{"x", kWidth / 2.0}, {"y", y + 2.0}}, fittedText(info_.subtitle, 12.0, false, kWidth - 40.0));
    canvas_->close();
  }

  void drawAxes(int f) {
    const Frame& frame = frames_[f];
    canvas_->open("g", {{"id", fuels_ > 1 ? "axes-" + std::to_string(f + 1) : std::string("axes")}});
    if (fuels_ > 1)
      canvas_->text("text", {{"x", frame.left}, {"y", frame.top - 8.0}, {"font-weight", "bold"}},
                    fittedText(fuelName(f), 12.0, true, frame.width));
    std::vector<double> x_ticks = x_.ticks();
    // On logarithmic axes the compression ratio has a tick of its own.
    const double ratio = data_.ratio;
    bool ratio_tick = data_.ratio_tick && x_.log && std::none_of(x_ticks.begin(), x_ticks.end(), [&](double v) {
      return std::fabs(xOf(frame, v) - xOf(frame, ratio)) < 24.0;
    });
    // A label that would run into the one before it, or off the canvas, is left out.
    double last_right = -INFINITY;
    for (double v : x_ticks) {
      const double x = xOf(frame, v);
      canvas_->element("line", {{"x1", x}, {"y1", frame.top}, {"x2", x}, {"y2", frame.bottom()}, {"stroke", kGridColour}});
      const std::string text = x_.log ? logTickLabel(v) : tickLabel(v, x_.step);
      const double half = textWidth(text, 12.0, false) / 2.0;
      if (x - half < last_right + 6.0 || x + half > kWidth - 4.0) continue;
      last_right = x + half;
      canvas_->text("text", {{"x", x}, {"y", frame.bottom() + 18.0}, {"text-anchor", "middle"}}, text);
    }
    if (ratio_tick) {
      const double x = xOf(frame, ratio);
      canvas_->element("line", {{"x1", x}, {"y1", frame.bottom()}, {"x2", x}, {"y2", frame.bottom() + 5.0},
                                {"stroke", "black"}});
      canvas_->text("text", {{"x", x}, {"y", frame.bottom() + 18.0}, {"text-anchor", "middle"}},
                    "r = " + shortNumber(ratio));
    }
    for (double p : y_.ticks()) {
      const double y = yOf(frame, p);
      canvas_->element("line", {{"x1", frame.left}, {"y1", y}, {"x2", frame.right()}, {"y2", y}, {"stroke", kGridColour}});
      canvas_->text("text", {{"x", frame.left - 8.0}, {"y", y + 4.0}, {"text-anchor", "end"}},
                    fittedText(y_.log ? logTickLabel(p) : tickLabel(p, y_.step), 12.0, false, frame.left - 30.0));
    }
    canvas_->element("rect", {{"x", frame.left}, {"y", frame.top}, {"width", frame.width}, {"height", frame.height},
                              {"fill", "none"}, {"stroke", "black"}});
    canvas_->text("text", {{"x", frame.left + frame.width / 2.0}, {"y", frame.bottom() + kAxisName}, {"text-anchor", "middle"}},
                  data_.x_name + (x_.log ? ", log scale" : ""));
    const double middle = frame.top + frame.height / 2.0;
    const double name_x = frame.left - 58.0;
    std::string turn = "rotate(-90 ";
    appendFixed(turn, name_x, 2);
    turn += ' ';
    appendFixed(turn, middle, 2);
    turn += ')';
    canvas_->text("text", {{"x", name_x}, {"y", middle}, {"text-anchor", "middle"}, {"transform", turn}},
                  data_.y_name + (y_.log ? ", log scale" : ""));
    canvas_->close();
  }

  void drawAir(std::size_t index) {
    const PvCycle& cycle = cycles_[index];
    const Frame& frame = frames_[fuelOf(cycle)];
    canvas_->open("g", {{"id", "air-standard-" + std::to_string(index + 1)}, {"fill", "none"},
                        {"stroke", seriesColour(pointIndex(cycle))}, {"stroke-width", "1.2"}});
    canvas_->text("title", {}, "air-standard cycle, " + pointLabel(CycleNames::pointOf(cycle)));
    canvas_->element("polygon", {{"points", pathText(frame, data_.air[index])}, {"stroke-dasharray", kAirStandardDash}});
    canvas_->close();
  }

  void drawCycle(std::size_t index) {
    const PvCycle& cycle = cycles_[index];
    const Frame& frame = frames_[fuelOf(cycle)];
    const int point = pointIndex(cycle);
    const char* colour = seriesColour(point);
    canvas_->open("g", {{"id", "cycle-" + std::to_string(index + 1)}, {"fill", "none"}, {"stroke", colour},
                        {"stroke-width", "1.6"}});
    canvas_->text("title", {}, label(cycle));
    const char* dash = productsDash(static_cast<int>(cycle.products));
    const std::string points = pathText(frame, data_.paths[index]);
    if (*dash)
      canvas_->element("polygon", {{"points", points}, {"stroke-dasharray", dash}});
    else
      canvas_->element("polygon", {{"points", points}});
    if (index < data_.exchange.size() && !data_.exchange[index].points.empty())
      canvas_->element("polyline", {{"class", "exchange"}, {"points", pathText(frame, data_.exchange[index])},
                                    {"stroke", kOttoColour}, {"stroke-dasharray", "1 3"}});
    canvas_->open("g", {{"class", "states"}, {"fill", colour}, {"stroke", "none"}});
    for (const auto& [v, p] : states(index))
      drawMarker(*canvas_, seriesMarker(point), xOf(frame, v), yOf(frame, p), 2.6, "2.6");
    canvas_->close();
    canvas_->close();
  }

  // An engine cycle: the path closed by the blow-down line at V1, its burn
  // start and peak pressure marked.
  void drawEngine(std::size_t index) {
    const PvCycle& cycle = cycles_[index];
    const Frame& frame = frames_[fuelOf(cycle)];
    const int point = pointIndex(cycle);
    const char* colour = seriesColour(point);
    canvas_->open("g", {{"id", "engine-" + std::to_string(index + 1)}, {"fill", "none"}, {"stroke", colour},
                        {"stroke-width", kEngineWidth}});
    canvas_->text("title", {}, label(cycle) + ", engine cycle");
    const char* dash = productsDash(static_cast<int>(cycle.products));
    const std::string points = pathText(frame, data_.paths[index]);
    if (*dash)
      canvas_->element("polygon", {{"points", points}, {"stroke-dasharray", dash}});
    else
      canvas_->element("polygon", {{"points", points}});
    canvas_->open("g", {{"class", "engine-states"}, {"fill", colour}, {"stroke", "none"}});
    const auto corners = states(index);
    for (int k : {1, 2}) drawMarker(*canvas_, seriesMarker(point), xOf(frame, corners[k].first),
                                    yOf(frame, corners[k].second), 3.2, "3.2");
    canvas_->close();
    canvas_->close();
  }

  std::array<std::pair<double, double>, 4> states(std::size_t index) const {
    const CyclePath& path = data_.paths[index];
    std::array<std::pair<double, double>, 4> corners;
    for (int k = 0; k < 4; ++k) corners[k] = path.points[std::min(path.corners[k], path.points.size() - 1)];
    return corners;
  }

  // The states' numbers beside the outermost cycle (highest state 3) of each panel.
  void drawStateNumbers() {
    canvas_->open("g", {{"class", "state-numbers"}, {"font-size", "11"}, {"fill", "#222222"}});
    for (int f = 0; f < fuels_; ++f) {
      std::size_t best = cycles_.size();
      for (std::size_t i = 0; i < cycles_.size(); ++i)
        if (!data_.paths[i].points.empty() && !data_.paths[i].engine && fuelOf(cycles_[i]) == f &&
            (best == cycles_.size() || states(i)[2].second > states(best)[2].second))
          best = i;
      if (best == cycles_.size()) continue;
      const Frame& frame = frames_[f];
      const auto corners = states(best);
      // 1 and 4 to the right of their place, 2 and 3 to the left.
      const double dx[] = {6.0, -6.0, -6.0, 6.0}, dy[] = {12.0, 4.0, 4.0, -4.0};
      const char* anchor[] = {"start", "end", "end", "start"};
      const char* number[] = {"1", "2", "3", "4"};
      for (int k = 0; k < 4; ++k) {
        const double x = std::min(std::max(xOf(frame, corners[k].first) + dx[k], frame.left + 8.0), frame.right() - 8.0);
        const double y = std::min(std::max(yOf(frame, corners[k].second) + dy[k], frame.top + 12.0), frame.bottom() - 2.0);
        canvas_->text("text", {{"x", x}, {"y", y}, {"text-anchor", anchor[k]}}, number[k]);
      }
    }
    canvas_->close();
  }

  void drawLegend() {
    canvas_->open("g", {{"id", "legend"}});
    for (const LegendEntry& entry : legend_) {
      if (!entry.line) {
        const bool left_out = std::string(entry.kind) == "left-out";
        canvas_->open("g", {{"class", entry.kind}, {"fill", left_out ? kInvalidColour : entry.colour}});
        if (left_out) canvas_->text("title", {}, entry.notes);
        canvas_->text("text", {{"x", entry.x}, {"y", entry.y + 4.0}},
                      fittedText(entry.label, 12.0, false, kWidth - entry.x - 10.0));
        canvas_->close();
        continue;
      }
      if (*entry.dash)
        canvas_->element("line", {{"x1", entry.x}, {"y1", entry.y}, {"x2", entry.x + 28.0}, {"y2", entry.y},
                                  {"stroke", entry.colour}, {"stroke-width", entry.width}, {"stroke-dasharray", entry.dash}});
      else
        canvas_->element("line", {{"x1", entry.x}, {"y1", entry.y}, {"x2", entry.x + 28.0}, {"y2", entry.y},
                                  {"stroke", entry.colour}, {"stroke-width", entry.width}});
      if (entry.marker >= 0) {
        const MarkerShape shape = seriesMarker(entry.marker);
        canvas_->open("g", {{"class", std::string("marker-") + markerName(shape)}, {"fill", entry.colour},
                            {"stroke", "none"}});
        drawMarker(*canvas_, shape, entry.x + 14.0, entry.y, 2.6, "2.6");
        canvas_->close();
      }
      canvas_->text("text", {{"x", entry.x + 36.0}, {"y", entry.y + 4.0}},
                    fittedText(entry.label, 12.0, false, kWidth - entry.x - 46.0));
    }
    canvas_->close();
  }

  const std::vector<PvCycle>& cycles_;
  const PvPlotInfo& info_;
  DiagramData data_;
  CycleNames names_;
  TitleLayout title_;
  int fuels_ = 1;
  std::vector<Frame> frames_;
  std::vector<LegendEntry> legend_;
  Axis x_, y_;
  double height_;
  Canvas* canvas_ = nullptr;
};

// A P-V path in the diagram's volume: V/V2, or cm^3 of the cylinder.
CyclePath inVolume(CyclePath path, const PvCycle& cycle, const PvPlotInfo& info) {
  if (!info.volume_cm3) return path;
  // V2 in cm^3: the clearance, the swept volume over r - 1.
  const double clearance = info.displacement_cm3 / (cycle.V1 / cycle.V2 - 1.0);
  for (auto& point : path.points) point.first *= clearance;
  return path;
}

CyclePath pvCyclePath(const PvCycle& cycle) {
  CyclePath path;
  path.points = pvPath(cycle);
  if (path.points.empty()) return path;
  const std::size_t compression = path.points.size() - cycle.expansion.size() - 1;
  path.corners = {0, compression - 1, compression, path.points.size() - 2};
  return path;
}

DiagramData pvData(const std::vector<PvCycle>& cycles, const PvPlotInfo& info) {
  DiagramData data;
  for (const PvCycle& cycle : cycles) {
    data.paths.push_back(cycle.engine ? enginePvPath(cycle, info.volume_cm3) : inVolume(pvCyclePath(cycle), cycle, info));
    data.air.push_back(inVolume(airStandardPv(cycle), cycle, info));
    if (!data.paths.back().points.empty()) data.ratio = std::max(data.ratio, cycle.V1 / cycle.V2);
  }
  data.log_axes = info.log_axes;
  data.ratio_tick = !info.volume_cm3;
  data.x_name = info.volume_cm3 ? "Cylinder volume V (cm\xC2\xB3)" : "Volume V/V2 (-)";
  data.y_name = "Pressure (bar)";
  return data;
}

DiagramData tsData(const std::vector<PvCycle>& cycles) {
  DiagramData data;
  for (const PvCycle& cycle : cycles) {
    CyclePath path, exchange;
    data.aside.push_back(cycle.engine);
    if (!cycle.engine && drawable(cycle) && !cycle.ts.empty()) {
      // The cycle closed by the products' cooling at V1; the exchange of the gas apart.
      const std::size_t cooled = cycle.ts_corners[4];
      for (std::size_t i = 0; i <= cooled; ++i) path.points.push_back({cycle.ts[i].first / 1000.0, cycle.ts[i].second});
      for (int k = 0; k < 4; ++k) path.corners[k] = cycle.ts_corners[k];
      exchange.points = {path.points.back(), {cycle.ts.back().first / 1000.0, cycle.ts.back().second}};
    }
    data.air.push_back(cycle.ts.empty() ? CyclePath{} : airStandardTs(cycle, cycle.ts.front().first));
    for (auto& point : data.air.back().points) point.first /= 1000.0;
    data.paths.push_back(path);
    data.exchange.push_back(exchange);
  }
  data.x_name = "Entropy s (kJ/(kg K))";
  data.y_name = "Temperature T (K)";
  return data;
}

}  // namespace

class PvFigure::Impl : public Diagram {
 public:
  Impl(const std::vector<PvCycle>& cycles, const PvPlotInfo& info) : Diagram(cycles, info, pvData(cycles, info)) {}
};
PvFigure::PvFigure(const std::vector<PvCycle>& cycles, const PvPlotInfo& info) : impl_(new Impl(cycles, info)) {}
PvFigure::~PvFigure() { delete impl_; }
CanvasSize PvFigure::size() const { return impl_->size(); }
void PvFigure::draw(Canvas& canvas) { impl_->draw(canvas); }

class TsFigure::Impl : public Diagram {
 public:
  Impl(const std::vector<PvCycle>& cycles, const PvPlotInfo& info) : Diagram(cycles, info, tsData(cycles)) {}
};
TsFigure::TsFigure(const std::vector<PvCycle>& cycles, const PvPlotInfo& info) : impl_(new Impl(cycles, info)) {}
TsFigure::~TsFigure() { delete impl_; }
CanvasSize TsFigure::size() const { return impl_->size(); }
void TsFigure::draw(Canvas& canvas) { impl_->draw(canvas); }

int writePvSvg(const std::vector<PvCycle>& cycles, const PvPlotInfo& info, std::FILE* file) {
  PvFigure figure(cycles, info);
  SvgWriter svg(figure.size(), file);
  figure.draw(svg);
  svg.finish();
  return svg.writeError();
}

}  // namespace adiabat
