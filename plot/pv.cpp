#include "plot/pv.h"

#include <algorithm>
#include <cmath>

#include "plot/axis.h"
#include "plot/palette.h"
#include "plot/svg.h"

namespace adiabat {

namespace {

constexpr double kWidth = 760.0;
constexpr double kHeight = 560.0;
constexpr double kLeft = 80.0;
constexpr double kRight = 520.0;
constexpr double kTop = 64.0;
constexpr double kBottom = 480.0;
constexpr double kLegendX = 540.0;

bool drawable(const PvCycle& cycle) { return cycle.valid && !cycle.expansion.empty(); }

class Diagram {
 public:
  Diagram(const std::vector<PvCycle>& cycles, const PvPlotInfo& info, std::FILE* file)
      : cycles_(cycles), info_(info), svg_(kWidth, kHeight, file) {}

  int writeError() const { return svg_.writeError(); }

  std::string draw() {
    svg_.element("rect", {{"width", kWidth}, {"height", kHeight}, {"fill", "white"}});
    svg_.text("text", {{"x", kWidth / 2.0}, {"y", 24.0}, {"text-anchor", "middle"}, {"font-size", "15"},
                       {"font-weight", "bold"}},
              info_.title);
    if (!info_.subtitle.empty())
      svg_.text("text", {{"x", kWidth / 2.0}, {"y", 44.0}, {"text-anchor", "middle"}}, info_.subtitle);
    std::vector<std::vector<std::pair<double, double>>> paths;
    double ratio = 1.0, p_low = INFINITY, p_high = 0.0;
    for (const PvCycle& cycle : cycles_) {
      paths.push_back(drawable(cycle) ? pvPath(cycle) : std::vector<std::pair<double, double>>{});
      for (const auto& [v, p] : paths.back()) {
        if (!std::isfinite(v) || !std::isfinite(p)) continue;
        ratio = std::max(ratio, v);
        p_low = std::min(p_low, p);
        p_high = std::max(p_high, p);
      }
    }
    if (!(p_high > 0.0) || !std::isfinite(p_low)) {
      p_low = 1.0;
      p_high = 10.0;
    }
    const bool log = info_.log_axes;
    x_ = plainAxis(1.0, ratio > 1.0 ? ratio : 2.0, log);
    if (log) {
      // A pressure a hair below a power of ten (1 bar shown as 0.99999997) keeps it as the bound.
      y_ = plainAxis(std::pow(10.0, std::floor(std::log10(p_low) + 1e-6)),
                     std::pow(10.0, std::ceil(std::log10(p_high) - 1e-6)), true);
    } else {
      y_ = plainAxis(0.0, p_high * 1.05, false);
    }
    drawAxes();
    for (std::size_t i = 0; i < cycles_.size(); ++i)
      if (!paths[i].empty()) drawCycle(i, paths[i]);
    drawLegend();
    return svg_.finish();
  }

 private:
  double xOf(double v) const { return kLeft + x_.fraction(v) * (kRight - kLeft); }
  double yOf(double p) const { return kBottom - y_.fraction(p) * (kBottom - kTop); }

  void drawAxes() {
    svg_.open("g", {{"id", "axes"}});
    for (double v : x_.ticks()) {
      const double x = xOf(v);
      svg_.element("line", {{"x1", x}, {"y1", kTop}, {"x2", x}, {"y2", kBottom}, {"stroke", kGridColour}});
      svg_.text("text", {{"x", x}, {"y", kBottom + 18.0}, {"text-anchor", "middle"}}, magnitudeLabel(v));
    }
    for (double p : y_.ticks()) {
      const double y = yOf(p);
      svg_.element("line", {{"x1", kLeft}, {"y1", y}, {"x2", kRight}, {"y2", y}, {"stroke", kGridColour}});
      svg_.text("text", {{"x", kLeft - 8.0}, {"y", y + 4.0}, {"text-anchor", "end"}}, magnitudeLabel(p));
    }
    svg_.element("rect", {{"x", kLeft}, {"y", kTop}, {"width", kRight - kLeft}, {"height", kBottom - kTop},
                          {"fill", "none"}, {"stroke", "black"}});
    svg_.text("text", {{"x", (kLeft + kRight) / 2.0}, {"y", kBottom + 42.0}, {"text-anchor", "middle"}},
              std::string("Volume V/V2 (-)") + (info_.log_axes ? ", log scale" : ""));
    const double middle = (kTop + kBottom) / 2.0;
    std::string turn = "rotate(-90 22 ";
    appendFixed(turn, middle, 2);
    turn += ')';
    svg_.text("text", {{"x", 22.0}, {"y", middle}, {"text-anchor", "middle"}, {"transform", turn}},
              std::string("Pressure (bar)") + (info_.log_axes ? ", log scale" : ""));
    svg_.close();
  }

  void drawCycle(std::size_t index, const std::vector<std::pair<double, double>>& path) {
    const PvCycle& cycle = cycles_[index];
    const char* colour = kSeriesColours[index % kSeriesColourCount];
    std::string id = "cycle-" + std::to_string(index + 1);
    std::string points;
    for (const auto& [v, p] : path) {
      if (!points.empty()) points += ' ';
      appendFixed(points, xOf(v), 2);
      points += ',';
      appendFixed(points, yOf(p), 2);
    }
    svg_.open("g", {{"id", id}, {"fill", "none"}, {"stroke", colour}, {"stroke-width", "1.6"}});
    svg_.text("title", {}, label(cycle));
    if (cycle.dissociation)
      svg_.element("polygon", {{"points", points}, {"stroke-dasharray", kDash}});
    else
      svg_.element("polygon", {{"points", points}});
    svg_.close();
  }

  std::string label(const PvCycle& cycle) const {
    bool several_fuels = false;
    for (const PvCycle& other : cycles_) several_fuels = several_fuels || other.fuel != cycle.fuel;
    return (several_fuels ? cycle.fuel + ", phi " : "phi ") + shortNumber(cycle.phi) +
           (cycle.dissociation ? ", with" : ", without") + " dissociation";
  }

  void drawLegend() {
    svg_.open("g", {{"id", "legend"}});
    double y = kTop + 10.0;
    for (std::size_t i = 0; i < cycles_.size(); ++i, y += 20.0) {
      const PvCycle& cycle = cycles_[i];
      if (drawable(cycle)) {
        const char* colour = kSeriesColours[i % kSeriesColourCount];
        if (cycle.dissociation)
          svg_.element("line", {{"x1", kLegendX}, {"y1", y}, {"x2", kLegendX + 28.0}, {"y2", y}, {"stroke", colour},
                                {"stroke-width", "1.6"}, {"stroke-dasharray", kDash}});
        else
          svg_.element("line", {{"x1", kLegendX}, {"y1", y}, {"x2", kLegendX + 28.0}, {"y2", y}, {"stroke", colour},
                                {"stroke-width", "1.6"}});
        svg_.text("text", {{"x", kLegendX + 36.0}, {"y", y + 4.0}}, label(cycle));
      } else {
        svg_.open("g", {{"class", "left-out"}, {"fill", kInvalidColour}});
        svg_.text("title", {}, cycle.notes);
        svg_.text("text", {{"x", kLegendX}, {"y", y + 4.0}}, label(cycle) + ":");
        y += 16.0;
        svg_.text("text", {{"x", kLegendX + 12.0}, {"y", y + 4.0}}, "not valid, left out");
        svg_.close();
      }
    }
    svg_.close();
  }

  const std::vector<PvCycle>& cycles_;
  const PvPlotInfo& info_;
  SvgWriter svg_;
  Axis x_, y_;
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
