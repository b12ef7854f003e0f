// The engine cycles' figures, drawn from cycles made here: the P-V diagram
// beside the ideal cycle and the T-s diagram that leaves them aside, each
// read back through an XML reader.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "pass/pass.h"
#include "plot/pv.h"
#include "plot/svg.h"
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

}  // namespace
}  // namespace adiabat
