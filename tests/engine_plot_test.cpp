// The engine cycles' figures, drawn from cycles made here: the P-V diagram
// beside the ideal cycle, the T-s diagram that leaves them aside, and the
// pressure against crank angle; each read back through an XML reader.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "pass/pass.h"
#include "plot/cairo_canvas.h"
#include "plot/crank_plot.h"
#include "plot/pv.h"
#include "plot/svg.h"
#include "plot/text.h"
#include "sweep/sweep.h"
#include "tests/xml_read.h"

namespace adiabat {
namespace {

using adiabat_test::readXml;
using adiabat_test::XmlElement;
using Point = std::pair<double, double>;

constexpr double kPi = 3.14159265358979323846;

// The slider-crank of 86 mm bore and stroke and a 145 mm rod at r 10.
constexpr double kBore = 0.086, kStroke = 0.086, kRod = 0.145, kRatio = 10.0;
const double kSwept = kPi / 4.0 * kBore * kBore * kStroke;
const double kClearance = kSwept / (kRatio - 1.0);

double cylinderVolume(double theta) {
  const double a = kStroke / 2.0, t = theta * kPi / 180.0;
  const double s = a * std::cos(t) + std::sqrt(kRod * kRod - a * a * std::sin(t) * std::sin(t));
  return kClearance + kPi / 4.0 * kBore * kBore * (kRod + a - s);
}

// Inputs of a point of a study: only the ratio varies here.
PvCycle pointCycle(double phi, Products products, int fuel = 0) {
  PvCycle cycle;
  cycle.fuel = fuel == 0 ? "PETROL" : "METHANE";
  cycle.fuel_index = fuel;
  cycle.inputs.fill(1.0);
  cycle.phi = phi;
  cycle.products = products;
  cycle.valid = true;
  // The model's own charge: one cubic metre at state 1.
  cycle.V1 = 1.0;
  cycle.V2 = 1.0 / kRatio;
  cycle.P1 = 1e5;
  cycle.T1 = 300.0;
  cycle.heat = 2.5e6 * phi;
  return cycle;
}

// An ideal cycle: P V^1.3 constant, four times P2 at V2, P V^1.25 constant to V1.
PvCycle idealCycle(double phi, Products products, int fuel = 0) {
  PvCycle cycle = pointCycle(phi, products, fuel);
  cycle.compression_index = 1.3;
  cycle.P2 = cycle.P1 * std::pow(kRatio, 1.3);
  cycle.V3 = cycle.V2;
  cycle.P3 = 4.0 * cycle.P2;
  for (int i = 0; i <= 40; ++i) {
    const double V = cycle.V3 * std::pow(kRatio, i / 40.0);
    cycle.expansion.push_back({V, cycle.P3 * std::pow(cycle.V3 / V, 1.25), 2000.0});
  }
  return cycle;
}

// An engine cycle: compression P V^1.3 constant, the pressure raised by a
// Wiebe burn from -15 degrees over 50, a step a degree, knock where asked.
PvCycle engineCycle(double phi, Products products, int fuel = 0, double knock = NAN) {
  PvCycle cycle = pointCycle(phi, products, fuel);
  cycle.engine = true;
  cycle.burn_start = -15.0;
  cycle.knock_deg = knock;
  for (int theta = -180; theta <= 180; ++theta) {
    const double x = theta <= -15 ? 0.0 : 1.0 - std::exp(-5.0 * std::pow((theta + 15.0) / 50.0, 3.0));
    const double V = cylinderVolume(theta);
    cycle.engine_path.push_back({double(theta), V, 1e5 * std::pow(cylinderVolume(-180) / V, 1.3) * (1.0 + 3.0 * phi * x)});
  }
  return cycle;
}

std::string drawn(const std::vector<PvCycle>& cycles, const PvPlotInfo& info, bool ts = false) {
  if (ts) {
    TsFigure figure(cycles, info);
    SvgWriter sized(figure.size(), nullptr);
    figure.draw(sized);
    return sized.finish();
  }
  PvFigure figure(cycles, info);
  SvgWriter sized(figure.size(), nullptr);
  figure.draw(sized);
  return sized.finish();
}

std::string drawnCrank(const std::vector<PvCycle>& cycles, const CrankPlotInfo& info) {
  CrankFigure figure(cycles, info);
  SvgWriter svg(figure.size(), nullptr);
  figure.draw(svg);
  return svg.finish();
}

std::vector<Point> pointsOf(const std::string& text) {
  std::vector<Point> points;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) {
    const std::size_t comma = pair.find(',');
    points.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
  }
  return points;
}

const XmlElement* groupWithId(const XmlElement& svg, const std::string& id) { return svg.find("g", "id", id); }

// The shape of a group: its polygon or polyline.
const XmlElement* lineOf(const XmlElement& group) {
  return group.find([](const XmlElement& e) { return e.name == "polygon" || e.name == "polyline"; });
}

std::vector<std::string> texts(const XmlElement& element) {
  std::vector<std::string> out;
  for (const XmlElement* e : element.all())
    if (e->name == "text") out.push_back(e->text);
  return out;
}

bool hasText(const XmlElement& element, const std::string& text) {
  const std::vector<std::string> all = texts(element);
  return std::find(all.begin(), all.end(), text) != all.end();
}

// A linear map from two pairs of (value, coordinate).
struct LinearMap {
  double a = 0.0, b = 1.0;
  LinearMap(double v1, double c1, double v2, double c2) : a(c1), b((c2 - c1) / (v2 - v1)), v0(v1) {}
  double operator()(double v) const { return a + b * (v - v0); }
  double v0;
};

// ---- The P-V diagram ------------------------------------------------------

// The engine's path and the ideal cycle's lie on one map of volume and
// pressure (of their logarithms on log-log axes), in V/V2 or in cm^3, the
// engine's start on the ideal's state 1; twice as wide, its burn start and
// peak marked, every point 2 % of the frame inside it.
TEST(EnginePv, BesideTheIdealCycleOnOneMap) {
  struct Case {
    bool log, cm3;
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::string(c.log ? "log-log" : "linear") + (c.cm3 ? ", cm3" : ", ratio"));
    const PvCycle ideal = idealCycle(1.0, Products::full), engine = engineCycle(1.0, Products::full);
    PvPlotInfo info;
    info.log_axes = c.log;
    info.volume_cm3 = c.cm3;
    info.displacement_cm3 = kSwept * 1e6;
    const XmlElement svg = readXml(drawn({ideal, engine}, info));
    const XmlElement* ideal_group = groupWithId(svg, "cycle-1");
    const XmlElement* engine_group = groupWithId(svg, "engine-2");
    ASSERT_TRUE(ideal_group && engine_group);
    EXPECT_EQ(ideal_group->attribute("stroke"), engine_group->attribute("stroke"));
    EXPECT_EQ(ideal_group->attribute("stroke-width"), "1.6");
    EXPECT_EQ(engine_group->attribute("stroke-width"), "3.2");
    EXPECT_EQ(lineOf(*engine_group)->attribute("stroke-dasharray"), "2 3");

    // The map, from the ideal cycle's states 1 and 2.
    const double unit = c.cm3 ? kClearance * 1e6 : 1.0;
    auto f = [&](double v) { return c.log ? std::log10(v) : v; };
    const std::vector<Point> ideal_points = pointsOf(lineOf(*ideal_group)->attribute("points"));
    const std::vector<std::pair<double, double>> path = pvPath(ideal);
    const std::size_t two = path.size() - ideal.expansion.size() - 2;
    const LinearMap x(f(path[0].first * unit), ideal_points[0].first, f(path[two].first * unit), ideal_points[two].first);
    const LinearMap y(f(path[0].second), ideal_points[0].second, f(path[two].second), ideal_points[two].second);

    const std::vector<Point> points = pointsOf(lineOf(*engine_group)->attribute("points"));
    ASSERT_EQ(points.size(), engine.engine_path.size());
    EXPECT_NEAR(points.front().first, ideal_points.front().first, 0.011);
    EXPECT_NEAR(points.front().second, ideal_points.front().second, 0.011);
    const XmlElement* frame = svg.find("rect", "stroke", "black");
    ASSERT_TRUE(frame);
    const double left = frame->number("x"), top = frame->number("y");
    const double width = frame->number("width"), height = frame->number("height");
    double lowest_y = INFINITY;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const EnginePvPoint& p = engine.engine_path[i];
      const double v = c.cm3 ? p.V * 1e6 : p.V / kClearance;
      EXPECT_NEAR(points[i].first, x(f(v)), 0.011) << "theta " << p.theta;
      EXPECT_NEAR(points[i].second, y(f(displayBar(p.P))), 0.011) << "theta " << p.theta;
      EXPECT_GE(points[i].first, left + 0.02 * width);
      EXPECT_LE(points[i].first, left + 0.98 * width);
      EXPECT_GE(points[i].second, top + 0.02 * height);
      EXPECT_LE(points[i].second, top + 0.98 * height);
      lowest_y = std::min(lowest_y, points[i].second);
    }
    // Its marks: the burn start at -15 degrees, then the peak.
    const XmlElement* marks = engine_group->find("g", "class", "engine-states");
    ASSERT_TRUE(marks);
    ASSERT_EQ(marks->children.size(), 2u);
    EXPECT_NEAR(marks->children[0].number("cx"), points[165].first, 0.011);
    EXPECT_NEAR(marks->children[0].number("cy"), points[165].second, 0.011);
    EXPECT_NEAR(marks->children[1].number("cy"), lowest_y, 0.011);

    // The kinds named by their widths; the states numbered on the ideal cycle only.
    const XmlElement* legend = groupWithId(svg, "legend");
    ASSERT_TRUE(legend);
    EXPECT_TRUE(hasText(*legend, "ideal cycle"));
    EXPECT_TRUE(hasText(*legend, "engine cycle by crank angle (marked: burn start, peak pressure)"));
    EXPECT_TRUE(legend->find("line", "stroke-width", "3.2"));
    const XmlElement* numbers = svg.find("g", "class", "state-numbers");
    ASSERT_TRUE(numbers);
    EXPECT_EQ(texts(*numbers), (std::vector<std::string>{"1", "2", "3", "4"}));
  }
}

// Engine cycles alone: no kind to tell from another, no state numbered, the
// air-standard cycle of the point still beside them; one that is not valid
// or has no path is named as an engine cycle and left out.
TEST(EnginePv, AloneOrLeftOut) {
  PvCycle lean = engineCycle(0.8, Products::complete), rich = engineCycle(1.2, Products::complete);
  PvCycle bad = engineCycle(1.0, Products::complete);
  bad.valid = false;
  bad.notes = "the burned gas's state was not found";
  PvCycle pathless = engineCycle(1.1, Products::complete);
  pathless.engine_path.resize(1);
  PvPlotInfo info;
  const XmlElement svg = readXml(drawn({lean, rich, bad, pathless}, info));
  EXPECT_TRUE(groupWithId(svg, "engine-1") && groupWithId(svg, "engine-2"));
  EXPECT_FALSE(groupWithId(svg, "engine-3") || groupWithId(svg, "engine-4"));
  EXPECT_NE(groupWithId(svg, "engine-1")->attribute("stroke"), groupWithId(svg, "engine-2")->attribute("stroke"));
  EXPECT_TRUE(groupWithId(svg, "air-standard-1") && groupWithId(svg, "air-standard-2"));
  const XmlElement* legend = groupWithId(svg, "legend");
  ASSERT_TRUE(legend);
  EXPECT_FALSE(hasText(*legend, "ideal cycle"));
  EXPECT_TRUE(hasText(*legend, "engine cycle by crank angle (marked: burn start, peak pressure)"));
  std::vector<std::string> left_out;
  for (const XmlElement* e : legend->all())
    if (e->name == "g" && e->attribute("class") == "left-out") left_out.push_back(texts(*e).front());
  EXPECT_EQ(left_out, (std::vector<std::string>{"phi 1, without dissociation, engine cycle: not valid, left out",
                                                "phi 1.1, without dissociation, engine cycle: not valid, left out"}));
  EXPECT_TRUE(texts(*svg.find("g", "class", "state-numbers")).empty());
}

// The T-s diagram draws the ideal cycles; the engine cycles are counted once.
TEST(EngineTs, EngineCyclesAreCountedNotDrawn) {
  PvCycle ideal = idealCycle(1.0, Products::six);
  ideal.ts = {{7000, 300}, {7000, 700}, {8000, 2500}, {8000, 1400}, {7200, 300}, {7000, 300}};
  ideal.ts_corners = {0, 1, 2, 3, 4};
  ideal.charge_mass = 1.0;
  for (std::size_t engines : {1u, 2u}) {
    std::vector<PvCycle> cycles = {ideal};
    for (std::size_t i = 0; i < engines; ++i) cycles.push_back(engineCycle(1.0 + 0.1 * i, Products::six));
    const XmlElement svg = readXml(drawn(cycles, PvPlotInfo{}, true));
    EXPECT_TRUE(groupWithId(svg, "cycle-1"));
    EXPECT_FALSE(groupWithId(svg, "engine-2") || groupWithId(svg, "cycle-2"));
    EXPECT_FALSE(svg.find("g", "class", "left-out"));
    const XmlElement* aside = svg.find("g", "class", "set-aside");
    ASSERT_TRUE(aside);
    EXPECT_EQ(texts(*aside), (std::vector<std::string>{
                                 (engines == 1 ? std::string("1 engine cycle") : std::string("2 engine cycles")) +
                                 " not drawn: this diagram draws ideal cycles"}));
  }
}

// ---- Pressure by crank angle ----------------------------------------------

struct Frame {
  double left, top, width, height;
  bool holds(const Point& p) const {
    return p.first >= left - 0.01 && p.first <= left + width + 0.01 && p.second >= top - 0.01 &&
           p.second <= top + height + 0.01;
  }
};

Frame frameOf(const XmlElement& panel) {
  const XmlElement* rect = panel.find("rect", "stroke", "black");
  EXPECT_TRUE(rect);
  if (!rect) return {0, 0, 1, 1};
  return {rect->number("x"), rect->number("y"), rect->number("width"), rect->number("height")};
}

// Each engine cycle a line of pressure against the crank angle, -180 to +180
// across the frame, on one pressure axis; its colour its point's, its style
// its products'; the burn start marked and the knock onset crossed where the
// pressure is there; the ideal cycle passed over.
TEST(CrankPlot, PressureAgainstCrankAngle) {
  const std::vector<PvCycle> cycles = {idealCycle(1.0, Products::full), engineCycle(0.8, Products::complete),
                                       engineCycle(1.0, Products::full, 0, 12.5)};
  CrankPlotInfo info;
  info.title = "Cylinder pressure by crank angle: PETROL";
  info.subtitle = "1 bar, 300 K, compression ratio 10";
  const XmlElement svg = readXml(drawnCrank(cycles, info));
  EXPECT_EQ(svg.attribute("viewBox").substr(0, 10), "0 0 760.00");
  EXPECT_FALSE(groupWithId(svg, "crank-1"));
  const XmlElement* panel = groupWithId(svg, "panel-1");
  ASSERT_TRUE(panel);
  const Frame frame = frameOf(*panel);
  const LinearMap x(-180.0, frame.left, 180.0, frame.left + frame.width);

  // The pressure's map, from the two cycles' first and highest points.
  const XmlElement* lean = groupWithId(svg, "crank-2");
  const XmlElement* full = groupWithId(svg, "crank-3");
  ASSERT_TRUE(lean && full);
  const std::vector<Point> lean_points = pointsOf(lineOf(*lean)->attribute("points"));
  const std::vector<Point> full_points = pointsOf(lineOf(*full)->attribute("points"));
  ASSERT_EQ(lean_points.size(), 361u);
  ASSERT_EQ(full_points.size(), 361u);
  const auto peak = std::max_element(cycles[2].engine_path.begin(), cycles[2].engine_path.end(),
                                     [](const EnginePvPoint& a, const EnginePvPoint& b) { return a.P < b.P; });
  const std::size_t k = static_cast<std::size_t>(peak - cycles[2].engine_path.begin());
  const LinearMap y(displayBar(cycles[1].engine_path[0].P), lean_points[0].second, displayBar(peak->P),
                    full_points[k].second);
  for (const auto& [group, cycle] : {std::pair{lean, &cycles[1]}, std::pair{full, &cycles[2]}}) {
    const std::vector<Point> points = pointsOf(lineOf(*group)->attribute("points"));
    for (std::size_t i = 0; i < points.size(); ++i) {
      const EnginePvPoint& p = cycle->engine_path[i];
      EXPECT_NEAR(points[i].first, x(p.theta), 0.011);
      EXPECT_NEAR(points[i].second, y(displayBar(p.P)), 0.011);
      EXPECT_TRUE(frame.holds(points[i]));
    }
    const XmlElement* start = group->find("g", "class", "burn-start");
    ASSERT_TRUE(start);
    EXPECT_NEAR(start->children.at(0).number("cx"), x(-15.0), 0.011);
    EXPECT_NEAR(start->children.at(0).number("cy"), y(displayBar(cycle->engine_path[165].P)), 0.011);
  }
  // The axis's labels in bar on the same map.
  int labelled = 0;
  for (const XmlElement* e : panel->all())
    if (e->name == "text" && e->attribute("text-anchor") == "end") {
      EXPECT_NEAR(e->number("y") - 4.0, y(std::stod(e->text)), 0.011) << e->text;
      ++labelled;
    }
  EXPECT_GE(labelled, 3);
  EXPECT_NE(lean->attribute("stroke"), full->attribute("stroke"));
  EXPECT_FALSE(lineOf(*lean)->has("stroke-dasharray"));
  EXPECT_EQ(lineOf(*full)->attribute("stroke-dasharray"), "2 3");
  EXPECT_FALSE(lean->find("g", "class", "knock"));
  const XmlElement* knock = full->find("g", "class", "knock");
  ASSERT_TRUE(knock);
  ASSERT_EQ(knock->children.size(), 2u);  // a cross
  const XmlElement& stroke = knock->children[0];
  const double knock_P = displayBar(0.5 * (cycles[2].engine_path[192].P + cycles[2].engine_path[193].P));
  EXPECT_NEAR((stroke.number("x1") + stroke.number("x2")) / 2.0, x(12.5), 0.011);
  EXPECT_NEAR((stroke.number("y1") + stroke.number("y2")) / 2.0, y(knock_P), 0.011);

  const XmlElement* legend = groupWithId(svg, "legend");
  ASSERT_TRUE(legend);
  EXPECT_EQ(texts(*legend), (std::vector<std::string>{"without dissociation", "full equilibrium", "burn start",
                                                      "knock onset", "phi 0.8", "phi 1"}));
  EXPECT_TRUE(hasText(svg, "1 bar, 300 K, compression ratio 10"));
  EXPECT_TRUE(hasText(svg, "Crank angle (degrees after top dead centre)"));
  EXPECT_TRUE(hasText(svg, "Cylinder pressure (bar)"));
}

// With two fuels a panel each, both on one pressure axis: each line in its
// fuel's panel, the panels named by their fuels.
TEST(CrankPlot, APanelPerFuelOnOneAxis) {
  const std::vector<PvCycle> cycles = {engineCycle(1.0, Products::six, 0), engineCycle(1.0, Products::six, 1)};
  CrankPlotInfo info;
  info.fuels = {"PETROL", "METHANE"};
  const XmlElement svg = readXml(drawnCrank(cycles, info));
  std::vector<double> peaks;
  for (int f = 1; f <= 2; ++f) {
    const XmlElement* panel = groupWithId(svg, "panel-" + std::to_string(f));
    ASSERT_TRUE(panel);
    const XmlElement* name = panel->find("text", "class", "panel-name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text, f == 1 ? "PETROL" : "METHANE");
    const XmlElement* line = groupWithId(*panel, "crank-" + std::to_string(f));
    ASSERT_TRUE(line);
    const Frame frame = frameOf(*panel);
    const std::vector<Point> points = pointsOf(lineOf(*line)->attribute("points"));
    for (const Point& p : points) EXPECT_TRUE(frame.holds(p));
    // The same pressures at the same height within each frame.
    const double highest = std::min_element(points.begin(), points.end(),
                                            [](const Point& a, const Point& b) { return a.second < b.second; })->second;
    peaks.push_back((highest - frame.top) / frame.height);
  }
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_NEAR(peaks[0], peaks[1], 1e-4);
}

// Its sizes are the plot's: today's 760 pixels, a slide, a paper's column, W
// x H; every text inside the canvas, the angle's labels apart.
TEST(CrankPlot, SizesAsThePlots) {
  struct Case {
    FigureSpec::Kind kind;
    double width, height;  // Kind::size
    bool millimetres;
    std::string root_width;  // "" for any
    double font;             // px
  };
  const std::vector<PvCycle> cycles = {engineCycle(0.8, Products::complete), engineCycle(1.0, Products::complete)};
  for (const Case& c : {Case{FigureSpec::Kind::standard, 0, 0, false, "760.00", 12.0},
                        Case{FigureSpec::Kind::slide, 0, 0, false, "1920.00", 24.0},
                        Case{FigureSpec::Kind::paper, 0, 0, false, "85.00mm", 8.5 * 4.0 / 3.0},
                        Case{FigureSpec::Kind::size, 1200, 675, false, "1200.00", 12.0},
                        Case{FigureSpec::Kind::size, 120, 80, true, "120.00mm", 12.0}}) {
    SCOPED_TRACE(c.root_width);
    CrankPlotInfo info;
    info.title = "Cylinder pressure by crank angle: PETROL";
    info.figure.kind = c.kind;
    info.figure.width = c.width;
    info.figure.height = c.height;
    info.figure.millimetres = c.millimetres;
    CrankFigure figure(cycles, info);
    const CanvasSize size = figure.size();
    SvgWriter writer(size, nullptr);
    figure.draw(writer);
    const XmlElement svg = readXml(writer.finish());
    EXPECT_EQ(svg.attribute("width"), c.root_width);
    EXPECT_NEAR(svg.number("font-size"), c.font, 1e-9);
    if (c.kind == FigureSpec::Kind::slide) {
      EXPECT_EQ(svg.attribute("height"), "1080.00");
    }
    for (const XmlElement* e : svg.all())
      if (e->name == "text") {
        EXPECT_GT(e->number("x"), 0.0) << e->text;
        EXPECT_LT(e->number("x"), size.width) << e->text;
        EXPECT_GT(e->number("y"), 0.0) << e->text;
        EXPECT_LT(e->number("y"), size.height) << e->text;
      }
    // The angle's labels: -180 and 180 among them, each a label's width apart.
    const XmlElement* panel = groupWithId(svg, "panel-1");
    ASSERT_TRUE(panel);
    const Frame frame = frameOf(*panel);
    std::vector<std::pair<double, std::string>> labels;
    for (const XmlElement* e : panel->all())
      if (e->name == "text" && e->attribute("text-anchor") == "middle" && e->number("y") > frame.top + frame.height &&
          e->text.find_first_not_of("-0123456789") == std::string::npos)
        labels.emplace_back(e->number("x"), e->text);
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels.front().second, "-180");
    EXPECT_EQ(labels.back().second, "180");
    for (std::size_t i = 1; i < labels.size(); ++i)
      EXPECT_GE(labels[i].first - labels[i - 1].first, textWidth("-180", size.font_size, false));
  }
}

// A cycle without a valid result (or without a path) is drawn nothing, and
// counted in one entry whose tooltip names each with its notes.
TEST(CrankPlot, LeftOutCyclesAreCountedWithTheirNotes) {
  PvCycle bad = engineCycle(1.2, Products::full);
  bad.valid = false;
  bad.notes = "the integrator stopped";
  PvCycle pathless = engineCycle(1.3, Products::full);
  pathless.engine_path.clear();
  const XmlElement svg = readXml(drawnCrank({engineCycle(1.0, Products::full), bad, pathless}, CrankPlotInfo{}));
  EXPECT_TRUE(groupWithId(svg, "crank-1"));
  EXPECT_FALSE(groupWithId(svg, "crank-2") || groupWithId(svg, "crank-3"));
  const XmlElement* left_out = svg.find("g", "class", "left-out");
  ASSERT_TRUE(left_out);
  const XmlElement* tooltip = left_out->find([](const XmlElement& e) { return e.name == "title"; });
  ASSERT_TRUE(tooltip);
  EXPECT_EQ(tooltip->text,
            "phi 1.2, full equilibrium (the integrator stopped); phi 1.3, full equilibrium");
  EXPECT_TRUE(hasText(*left_out, "2 not valid, left out"));
}

// The pressure between the path's points, linear in the angle; none outside it.
TEST(CrankPlot, PressureBetweenSteps) {
  PvCycle cycle;
  cycle.engine_path = {{-180.0, 1.0, 1e5}, {0.0, 0.1, 2e6}, {10.0, 0.11, 4e6}, {180.0, 1.0, 3e5}};
  struct Case {
    double theta, P;
  };
  for (const Case& c : {Case{-180.0, 1e5}, Case{-90.0, 1.05e6}, Case{0.0, 2e6}, Case{2.5, 2.5e6}, Case{10.0, 4e6},
                        Case{180.0, 3e5}, Case{-180.5, NAN}, Case{180.5, NAN}, Case{NAN, NAN}}) {
    SCOPED_TRACE(c.theta);
    const double P = crankPressure(cycle, c.theta);
    if (std::isnan(c.P))
      EXPECT_TRUE(std::isnan(P));
    else
      EXPECT_NEAR(P, c.P, 1e-9 * c.P);
  }
  EXPECT_TRUE(std::isnan(crankPressure(PvCycle{}, 0.0)));
}

// PNG and PDF through cairo: a PNG of the canvas's size, a PDF document.
TEST(CrankPlot, PngAndPdf) {
  if (!cairoBuilt()) GTEST_SKIP() << "this build was made without cairo: SVG only";
  const std::vector<PvCycle> cycles = {engineCycle(1.0, Products::complete, 0, 10.0)};
  for (FigureFormat format : {FigureFormat::png, FigureFormat::pdf}) {
    SCOPED_TRACE(formatName(format));
    CrankPlotInfo info;
    info.figure.kind = FigureSpec::Kind::slide;
    CrankFigure figure(cycles, info);
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(file);
    {
      const std::unique_ptr<Canvas> canvas = figureCanvas(format, figure.size(), file);
      ASSERT_TRUE(canvas);
      figure.draw(*canvas);
      canvas->finish();
      EXPECT_EQ(canvas->writeError(), 0);
    }
    std::rewind(file);
    unsigned char head[24] = {};
    ASSERT_EQ(std::fread(head, 1, sizeof head, file), sizeof head);
    std::fclose(file);
    if (format == FigureFormat::png) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
      const auto big = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
      EXPECT_EQ(big(16), 1920);
      EXPECT_EQ(big(20), 1080);
    } else {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 5), "%PDF-");
    }
  }
}

}  // namespace
}  // namespace adiabat
