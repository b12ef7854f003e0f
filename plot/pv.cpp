#include "plot/pv.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "plot/axis.h"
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

bool drawable(const PvCycle& cycle) { return cycle.valid && !cycle.expansion.empty(); }

struct Frame {
  double left, top, width, height;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

// A legend entry: a line of the ratio's colour or the products' style, or a
// left-out cycle in the colour of what is left out.
struct LegendEntry {
  std::string label;
  const char* colour = "black";
  const char* dash = "";
  bool line = true;
  std::string notes;  // a left-out cycle's tooltip
  double x = 0.0, y = 0.0;
};

// A cycle's inputs as the study nests them, its ratio last.
using Point = std::array<double, kStudyInputCount>;

Point pointOf(const PvCycle& cycle) {
  Point point{};
  std::copy(cycle.inputs.begin(), cycle.inputs.end(), point.begin());
  point[kInputPhi] = std::isnan(cycle.lambda) ? cycle.phi : cycle.lambda;
  return point;
}

// Whether two values are one: a missing value (NaN) is one with another.
bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool pointBefore(const Point& a, const Point& b) {
  for (int i = 0; i < kStudyInputCount; ++i)
    if (!sameValue(a[i], b[i])) return a[i] < b[i];
  return false;
}

bool samePoint(const Point& a, const Point& b) { return std::equal(a.begin(), a.end(), b.begin(), sameValue); }

// The products in a cycle's name and in the legend.
const char* const kProductsLabels[kProductsCount] = {"without dissociation", "with dissociation", "full equilibrium"};

class Diagram {
 public:
  Diagram(const std::vector<PvCycle>& cycles, const PvPlotInfo& info, std::FILE* file)
      : cycles_(cycles), info_(info), title_(layoutTitle(info.title, kWidth - 40.0, kTitleSize, 10)),
        height_(layout()), svg_(kWidth, height_, file) {}

  int writeError() const { return svg_.writeError(); }

  std::string draw() {
    svg_.element("rect", {{"width", kWidth}, {"height", height_}, {"fill", "white"}});
    drawTitle();
    for (int f = 0; f < fuels_; ++f) drawAxes(f);
    for (std::size_t i = 0; i < cycles_.size(); ++i)
      if (!paths_[i].empty()) drawCycle(i);
    drawStateNumbers();
    drawLegend();
    return svg_.finish();
  }

 private:
  int fuelOf(const PvCycle& cycle) const {
    return cycle.fuel_index >= 0 && cycle.fuel_index < fuels_ ? cycle.fuel_index : 0;
  }
  std::string fuelName(int f) const {
    if (static_cast<std::size_t>(f) < info_.fuels.size()) return info_.fuels[f];
    for (const PvCycle& cycle : cycles_)
      if (fuelOf(cycle) == f) return cycle.fuel;
    return "fuel " + std::to_string(f + 1);
  }
  // A drawn cycle's colour: its point's place among the drawn points.
  int pointIndex(const PvCycle& cycle) const {
    return static_cast<int>(std::lower_bound(points_.begin(), points_.end(), pointOf(cycle), pointBefore) -
                            points_.begin());
  }
  // The inputs that differ from cycle to cycle, then the ratio: "r 8, phi 1".
  std::string pointLabel(const Point& point) const {
    std::string text;
    for (int i = 0; i < kInputPhi; ++i)
      if (varying_[i]) text += studyValueText(i, point[i]) + ", ";
    return text + studyValueText(kInputPhi, point[kInputPhi], lambda_);
  }
  std::string label(const PvCycle& cycle) const {
    return (fuels_ > 1 ? fuelName(fuelOf(cycle)) + ", " : "") + pointLabel(pointOf(cycle)) + ", " +
           kProductsLabels[static_cast<int>(cycle.products)];
  }

  // The panels, the axes and the legend's rows; returns the canvas's height.
  double layout() {
    // As many fuels as names, or as the cycles' indices say if they say more.
    std::size_t fuels = std::max<std::size_t>(info_.fuels.size(), 1);
    for (const PvCycle& cycle : cycles_)
      if (cycle.fuel_index >= 0 && static_cast<std::size_t>(cycle.fuel_index) < info_.fuels.size() + cycles_.size())
        fuels = std::max(fuels, static_cast<std::size_t>(cycle.fuel_index) + 1);
    fuels_ = static_cast<int>(fuels);

    double ratio = 1.0, p_low = INFINITY, p_high = 0.0;
    bool shown[kProductsCount] = {};
    for (const PvCycle& cycle : cycles_) {
      paths_.push_back(pvPath(cycle));
      if (!paths_.back().empty()) shown[static_cast<int>(cycle.products)] = true;
      if (!paths_.back().empty()) points_.push_back(pointOf(cycle));
      for (int i = 0; i < kInputPhi; ++i)
        varying_[i] = varying_[i] || !sameValue(cycle.inputs[i], cycles_.front().inputs[i]);
      lambda_ = lambda_ || !std::isnan(cycle.lambda);
      for (const auto& [v, p] : paths_.back()) {
        if (!std::isfinite(v) || !std::isfinite(p)) continue;
        ratio = std::max(ratio, v);
        if (p > 0.0) p_low = std::min(p_low, p);
        p_high = std::max(p_high, p);
      }
    }
    std::sort(points_.begin(), points_.end(), pointBefore);
    points_.erase(std::unique(points_.begin(), points_.end(), samePoint), points_.end());
    if (!(p_high > 0.0) || !std::isfinite(p_low)) {
      p_low = 1.0;
      p_high = 10.0;
    }
    if (info_.log_axes) {
      x_ = logAxis(1.0, ratio, false);
      y_ = logAxis(p_low, p_high, true);
    } else {
      x_ = niceAxis(1.0, ratio, false);
      y_ = niceAxis(0.0, p_high, true);
    }
    ratio_ = ratio;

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

    // The points' colours, the products' styles, then each left-out cycle on a line of its own.
    for (std::size_t i = 0; i < points_.size(); ++i)
      legend_.push_back({pointLabel(points_[i]), seriesColour(static_cast<int>(i)),
                         lineDash(false, static_cast<int>(i)), true, ""});
    for (int p = 0; p < kProductsCount; ++p)
      if (shown[p]) legend_.push_back({kProductsLabels[p], "black", productsDash(p), true, ""});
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
    for (std::size_t i = 0; i < cycles_.size(); ++i) {
      if (!paths_[i].empty()) continue;
      y += kLegendLine;
      LegendEntry entry{label(cycles_[i]) + ": not valid, left out", kInvalidColour, "", false, cycles_[i].notes};
      entry.x = kLeft;
      entry.y = y;
      legend_.push_back(entry);
    }
    return y + 20.0;
  }

  double xOf(const Frame& frame, double v) const { return frame.left + x_.fraction(v) * frame.width; }
  double yOf(const Frame& frame, double p) const { return frame.bottom() - y_.fraction(p) * frame.height; }

  void drawTitle() {
    svg_.open("g", {{"id", "title"}, {"text-anchor", "middle"}});
    if (title_.cut) svg_.text("title", {}, info_.title);
    double y = 24.0;
    for (const std::string& line : title_.lines) {
      svg_.text("text", {{"x", kWidth / 2.0}, {"y", y}, {"font-size", std::to_string(title_.size)},
                         {"font-weight", "bold"}},
                line);
      y += title_.size * 1.3;
    }
    if (!info_.subtitle.empty())
      svg_.text("text", {{"x", kWidth / 2.0}, {"y", y + 2.0}}, fittedText(info_.subtitle, 12.0, false, kWidth - 40.0));
    svg_.close();
  }

  void drawAxes(int f) {
    const Frame& frame = frames_[f];
    svg_.open("g", {{"id", fuels_ > 1 ? "axes-" + std::to_string(f + 1) : std::string("axes")}});
    if (fuels_ > 1)
      svg_.text("text", {{"x", frame.left}, {"y", frame.top - 8.0}, {"font-weight", "bold"}},
                fittedText(fuelName(f), 12.0, true, frame.width));
    std::vector<double> x_ticks = x_.ticks();
    // On logarithmic axes the compression ratio has a tick of its own.
    bool ratio_tick = info_.log_axes && std::none_of(x_ticks.begin(), x_ticks.end(), [&](double v) {
      return std::fabs(xOf(frame, v) - xOf(frame, ratio_)) < 24.0;
    });
    // A label that would run into the one before it, or off the canvas, is left out.
    double last_right = -INFINITY;
    for (double v : x_ticks) {
      const double x = xOf(frame, v);
      svg_.element("line", {{"x1", x}, {"y1", frame.top}, {"x2", x}, {"y2", frame.bottom()}, {"stroke", kGridColour}});
      const std::string text = x_.log ? logTickLabel(v) : tickLabel(v, x_.step);
      const double half = textWidth(text, 12.0, false) / 2.0;
      if (x - half < last_right + 6.0 || x + half > kWidth - 4.0) continue;
      last_right = x + half;
      svg_.text("text", {{"x", x}, {"y", frame.bottom() + 18.0}, {"text-anchor", "middle"}}, text);
    }
    if (ratio_tick) {
      const double x = xOf(frame, ratio_);
      svg_.element("line", {{"x1", x}, {"y1", frame.bottom()}, {"x2", x}, {"y2", frame.bottom() + 5.0},
                            {"stroke", "black"}});
      svg_.text("text", {{"x", x}, {"y", frame.bottom() + 18.0}, {"text-anchor", "middle"}},
                "r = " + shortNumber(ratio_));
    }
    for (double p : y_.ticks()) {
      const double y = yOf(frame, p);
      svg_.element("line", {{"x1", frame.left}, {"y1", y}, {"x2", frame.right()}, {"y2", y}, {"stroke", kGridColour}});
      svg_.text("text", {{"x", frame.left - 8.0}, {"y", y + 4.0}, {"text-anchor", "end"}},
                fittedText(y_.log ? logTickLabel(p) : tickLabel(p, y_.step), 12.0, false, frame.left - 30.0));
    }
    svg_.element("rect", {{"x", frame.left}, {"y", frame.top}, {"width", frame.width}, {"height", frame.height},
                          {"fill", "none"}, {"stroke", "black"}});
    svg_.text("text", {{"x", frame.left + frame.width / 2.0}, {"y", frame.bottom() + kAxisName}, {"text-anchor", "middle"}},
              std::string("Volume V/V2 (-)") + (info_.log_axes ? ", log scale" : ""));
    const double middle = frame.top + frame.height / 2.0;
    const double name_x = frame.left - 58.0;
    std::string turn = "rotate(-90 ";
    appendFixed(turn, name_x, 2);
    turn += ' ';
    appendFixed(turn, middle, 2);
    turn += ')';
    svg_.text("text", {{"x", name_x}, {"y", middle}, {"text-anchor", "middle"}, {"transform", turn}},
              std::string("Pressure (bar)") + (info_.log_axes ? ", log scale" : ""));
    svg_.close();
  }

  // The corners of a cycle's path: states 1, 2, 3 and 4.
  std::vector<std::pair<double, double>> states(std::size_t index) const {
    const auto& path = paths_[index];
    std::size_t i2 = 0;
    for (std::size_t i = 1; i + 1 < path.size(); ++i)
      if (path[i].first < path[i2].first) i2 = i;
    return {path.front(), path[i2], path[std::min(i2 + 1, path.size() - 1)], path[path.size() - 2]};
  }

  void drawCycle(std::size_t index) {
    const PvCycle& cycle = cycles_[index];
    const Frame& frame = frames_[fuelOf(cycle)];
    const int ratio = pointIndex(cycle);
    const char* colour = seriesColour(ratio);
    std::string points;
    for (const auto& [v, p] : paths_[index]) {
      if (!points.empty()) points += ' ';
      appendFixed(points, xOf(frame, v), 2);
      points += ',';
      appendFixed(points, yOf(frame, p), 2);
    }
    svg_.open("g", {{"id", "cycle-" + std::to_string(index + 1)}, {"fill", "none"}, {"stroke", colour},
                    {"stroke-width", "1.6"}});
    svg_.text("title", {}, label(cycle));
    const char* dash = productsDash(static_cast<int>(cycle.products), ratio);
    if (*dash)
      svg_.element("polygon", {{"points", points}, {"stroke-dasharray", dash}});
    else
      svg_.element("polygon", {{"points", points}});
    svg_.open("g", {{"class", "states"}, {"fill", colour}, {"stroke", "none"}});
    for (const auto& [v, p] : states(index))
      svg_.element("circle", {{"cx", xOf(frame, v)}, {"cy", yOf(frame, p)}, {"r", "2.6"}});
    svg_.close();
    svg_.close();
  }

  // The states' numbers beside the outermost cycle (highest P3) of each panel.
  void drawStateNumbers() {
    svg_.open("g", {{"class", "state-numbers"}, {"font-size", "11"}, {"fill", "#222222"}});
    for (int f = 0; f < fuels_; ++f) {
      std::size_t best = cycles_.size();
      for (std::size_t i = 0; i < cycles_.size(); ++i)
        if (!paths_[i].empty() && fuelOf(cycles_[i]) == f && (best == cycles_.size() || states(i)[2].second > states(best)[2].second))
          best = i;
      if (best == cycles_.size()) continue;
      const Frame& frame = frames_[f];
      const auto corners = states(best);
      // 1 and 4 to the right of their volume, 2 and 3 to the left.
      const double dx[] = {6.0, -6.0, -6.0, 6.0}, dy[] = {12.0, 4.0, 4.0, -4.0};
      const char* anchor[] = {"start", "end", "end", "start"};
      const char* number[] = {"1", "2", "3", "4"};
      for (int k = 0; k < 4; ++k) {
        const double x = std::min(std::max(xOf(frame, corners[k].first) + dx[k], frame.left + 8.0), frame.right() - 8.0);
        const double y = std::min(std::max(yOf(frame, corners[k].second) + dy[k], frame.top + 12.0), frame.bottom() - 2.0);
        svg_.text("text", {{"x", x}, {"y", y}, {"text-anchor", anchor[k]}}, number[k]);
      }
    }
    svg_.close();
  }

  void drawLegend() {
    svg_.open("g", {{"id", "legend"}});
    for (const LegendEntry& entry : legend_) {
      if (!entry.line) {
        svg_.open("g", {{"class", "left-out"}, {"fill", kInvalidColour}});
        svg_.text("title", {}, entry.notes);
        svg_.text("text", {{"x", entry.x}, {"y", entry.y + 4.0}},
                  fittedText(entry.label, 12.0, false, kWidth - entry.x - 10.0));
        svg_.close();
        continue;
      }
      if (*entry.dash)
        svg_.element("line", {{"x1", entry.x}, {"y1", entry.y}, {"x2", entry.x + 28.0}, {"y2", entry.y},
                              {"stroke", entry.colour}, {"stroke-width", "1.6"}, {"stroke-dasharray", entry.dash}});
      else
        svg_.element("line", {{"x1", entry.x}, {"y1", entry.y}, {"x2", entry.x + 28.0}, {"y2", entry.y},
                              {"stroke", entry.colour}, {"stroke-width", "1.6"}});
      svg_.text("text", {{"x", entry.x + 36.0}, {"y", entry.y + 4.0}},
                fittedText(entry.label, 12.0, false, kWidth - entry.x - 46.0));
    }
    svg_.close();
  }

  const std::vector<PvCycle>& cycles_;
  const PvPlotInfo& info_;
  TitleLayout title_;
  int fuels_ = 1;
  std::vector<std::vector<std::pair<double, double>>> paths_;
  std::vector<Point> points_;  // the drawn cycles' points, each once, in order
  std::array<bool, kRowInputCount> varying_{};  // the inputs that differ between cycles
  bool lambda_ = false;  // the ratios were given as lambda
  std::vector<Frame> frames_;
  std::vector<LegendEntry> legend_;
  Axis x_, y_;
  double ratio_ = 1.0;
  double height_;
  SvgWriter svg_;
};

}  // namespace

std::vector<std::pair<double, double>> pvPath(const PvCycle& cycle, int compression_points) {
  std::vector<std::pair<double, double>> path;
  if (!drawable(cycle)) return path;
  const int count = std::max(compression_points, 2);
  path.reserve(static_cast<std::size_t>(count) + cycle.expansion.size() + 2);
  // Compression, P V^k constant, from V1 down to V2: evenly in ln V.
  const double log_ratio = std::log(cycle.V1 / cycle.V2);
  for (int i = 0; i < count; ++i) {
    const double V = i == count - 1 ? cycle.V2 : cycle.V1 * std::exp(-log_ratio * i / (count - 1));
    const double P = i == count - 1 ? cycle.P2 : cycle.P1 * std::pow(cycle.V1 / V, cycle.compression_index);
    path.emplace_back(V / cycle.V2, displayBar(P));
  }
  // Combustion to state 3, the expansion to state 4, and the blow-down to state 1.
  for (const ExpansionPoint& point : cycle.expansion) path.emplace_back(point.V / cycle.V2, displayBar(point.P));
  path.emplace_back(cycle.V1 / cycle.V2, displayBar(cycle.P1));
  return path;
}

int writePvSvg(const std::vector<PvCycle>& cycles, const PvPlotInfo& info, std::FILE* file) {
  Diagram diagram(cycles, info, file);
  diagram.draw();
  return diagram.writeError();
}

}  // namespace adiabat
