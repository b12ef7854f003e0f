// The SVG writer and the sweep's plot, read back through an XML reader.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plot/svg.h"
#include "plot/sweep_plot.h"
#include "plot/text.h"
#include "sweep/sweep.h"
#include "tests/xml_read.h"

namespace adiabat {
namespace {

using adiabat_test::readXml;
using adiabat_test::XmlElement;

TEST(Svg, TextIsEscaped) {
  EXPECT_EQ(xmlEscape("a<b & 'c' > \"d\"\x01"), "a&lt;b &amp; &apos;c&apos; &gt; &quot;d&quot;?");
  SvgWriter svg(10.0, 20.0);
  svg.open("g", {{"id", "a&b"}});
  svg.text("text", {{"x", 1.0}}, "x < y");
  const XmlElement document = readXml(svg.finish());
  EXPECT_EQ(document.name, "svg");
  EXPECT_EQ(document.attribute("viewBox"), "0 0 10.00 20.00");
  ASSERT_EQ(document.children.size(), 1u);
  const XmlElement& group = document.children[0];
  EXPECT_EQ(group.name + " " + group.attribute("id"), "g a&b");
  ASSERT_EQ(group.children.size(), 1u);
  EXPECT_EQ(group.children[0].name, "text");
  EXPECT_EQ(group.children[0].attribute("x"), "1.00");
  EXPECT_EQ(group.children[0].text, "x < y");
}

// ---- The plot, read back through an XML reader --------------------------------

using Point = std::pair<double, double>;

// The first group with this id, or null.
const XmlElement* groupWithId(const XmlElement& svg, const std::string& id) { return svg.find("g", "id", id); }

// The ids of the series groups: every group id but the panels, the legend and the title.
std::set<std::string> seriesIds(const XmlElement& svg) {
  std::set<std::string> ids;
  for (const XmlElement* e : svg.all()) {
    const std::string id = e->attribute("id");
    if (e->name == "g" && !id.empty() && id.compare(0, 6, "panel-") != 0 && id != "legend" && id != "title")
      ids.insert(id);
  }
  return ids;
}

// A series as drawn: the pieces of its line (a lone point is a circle) and its markers.
struct Shape {
  bool found = false;
  std::string stroke, marker_fill;
  std::vector<std::vector<Point>> pieces;
  std::vector<Point> markers;
  std::vector<Point> points() const {
    std::vector<Point> all;
    for (const std::vector<Point>& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
    return all;
  }
};

Shape seriesShape(const XmlElement& svg, const std::string& id) {
  Shape shape;
  const XmlElement* group = groupWithId(svg, id);
  if (!group) return shape;
  shape.found = true;
  shape.stroke = group->attribute("stroke");
  for (const XmlElement& child : group->children) {
    if (child.name == "polyline") {
      std::vector<Point> piece;
      std::istringstream points(child.attribute("points"));
      double x, y;
      char comma;
      while (points >> x >> comma >> y) piece.push_back({x, y});
      shape.pieces.push_back(piece);
    } else if (child.name == "circle") {
      shape.pieces.push_back({{child.number("cx"), child.number("cy")}});
    } else if (child.name == "g" && child.attribute("class") == "markers") {
      shape.marker_fill = child.attribute("fill");
      for (const XmlElement& marker : child.children)
        if (marker.name == "circle") shape.markers.push_back({marker.number("cx"), marker.number("cy")});
    }
  }
  return shape;
}

// The frame of panel n (from 1): its left, top, right and bottom edges.
struct Frame {
  double left = NAN, top = NAN, right = NAN, bottom = NAN;
};

Frame panelFrame(const XmlElement& svg, int panel) {
  Frame frame;
  if (const XmlElement* group = groupWithId(svg, "panel-" + std::to_string(panel)))
    for (const XmlElement& child : group->children)
      if (child.name == "rect" && child.attribute("class") != "strip") {  // the frame, not the strip under it
        frame.left = child.number("x");
        frame.top = child.number("y");
        frame.right = frame.left + child.number("width");
        frame.bottom = frame.top + child.number("height");
      }
  return frame;
}

// The texts of a group, with their positions, children only.
struct Text {
  double x, y;
  std::string text;
};

std::vector<Text> texts(const XmlElement* group) {
  std::vector<Text> all;
  if (group)
    for (const XmlElement& child : group->children)
      if (child.name == "text") all.push_back({child.number("x"), child.number("y"), child.text});
  return all;
}

// Rows of synthetic values: T3 and P3 rise with phi and the fuel's index,
// every mole fraction above 0.
SweepRow plotRow(double phi, bool dissociation, int fuel = 0) {
  SweepRow row;
  row.fuel = fuel;
  row.phi = phi;
  row.products = dissociation ? Products::six : Products::complete;
  row.valid = true;
  row.T3 = 2000.0 + 1000.0 * phi + 100.0 * fuel - (dissociation ? 50.0 : 0.0);
  row.P3_bar = 50.0 + 10.0 * phi + fuel;
  row.expansion_ratio = 5.0 + phi;
  row.x_products = {0.1, 0.01 * phi, 0.12, 0.001, 1e-4, 0.7, 0.0};
  return row;
}

// `ratios` ratios from 0.6 by 0.1, both settings, for each of `fuels` fuels.
std::vector<SweepRow> plotRows(int ratios, int fuels = 1) {
  std::vector<SweepRow> rows;
  for (int f = 0; f < fuels; ++f)
    for (int i = 0; i < ratios; ++i)
      for (bool dissociation : {false, true}) rows.push_back(plotRow(0.6 + 0.1 * i, dissociation, f));
  return rows;
}

// True when b is a linear map of a over the pairs, to the 0.01 coordinates are written with.
bool linear(const std::vector<Point>& pairs) {
  if (pairs.size() < 2) return true;
  auto [low, high] = std::minmax_element(pairs.begin(), pairs.end());
  const double slope = (high->second - low->second) / (high->first - low->first);
  for (const Point& p : pairs)
    if (std::fabs(low->second + slope * (p.first - low->first) - p.second) > 0.011) return false;
  return true;
}

const char* const kSpecies[] = {"CO2", "CO", "H2O", "H2", "O2", "N2"};

TEST(SvgPlot, MoleFractionsOnALogAxisFrom1e5To1) {
  // NaN breaks the line; zero, a negative value and one below 1e-5 lie on
  // the bottom edge (the panel's floor), one above 1 on the top.
  const double co[] = {0.1, 0.01, 1e-3, 0.0, 1e-4, 3e-7, 1.0, 1e-5, -0.2, NAN, 2e-5, 1.5};
  const std::vector<std::vector<double>> pieces = {{0.1, 0.01, 1e-3, 1e-5, 1e-4, 1e-5, 1.0, 1e-5, 1e-5}, {2e-5, 1.0}};
  std::vector<SweepRow> rows;
  for (int i = 0; i < 12; ++i) {
    rows.push_back(plotRow(0.5 + 0.1 * i, false));
    rows.back().x_products[kCO] = co[i];
  }
  SweepPlotInfo info;
  info.title = "log axis";
  const XmlElement svg = readXml(sweepSvg(rows, info));
  const Frame frame = panelFrame(svg, 3);
  ASSERT_EQ(frame.bottom - frame.top, 190.0);
  auto yOf = [&](double v) { return frame.bottom - (std::log10(v) + 5.0) / 5.0 * (frame.bottom - frame.top); };
  const Shape shape = seriesShape(svg, "CO-no");
  ASSERT_EQ(shape.pieces.size(), pieces.size());
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    ASSERT_EQ(shape.pieces[p].size(), pieces[p].size()) << "piece " << p;
    for (std::size_t i = 0; i < pieces[p].size(); ++i)
      EXPECT_NEAR(shape.pieces[p][i].second, yOf(pieces[p][i]), 0.006) << pieces[p][i];
  }
  // The decades are ticked and labelled, 10^-5 at the bottom edge, 1 at the top.
  const char* const labels[] = {"10\u207b\u2075", "10\u207b\u2074", "10\u207b\u00b3", "10\u207b\u00b2",
                                "10\u207b\u00b9", "1"};
  const std::vector<Text> panel_texts = texts(groupWithId(svg, "panel-3"));
  for (int e = -5; e <= 0; ++e) {
    auto label = std::find_if(panel_texts.begin(), panel_texts.end(),
                              [&](const Text& t) { return t.text == labels[e + 5]; });
    ASSERT_NE(label, panel_texts.end()) << labels[e + 5];
    EXPECT_NEAR(label->y - 4.0, yOf(std::pow(10.0, e)), 0.006) << labels[e + 5];
  }
  EXPECT_NEAR(yOf(1e-5), frame.bottom, 1e-9);
  EXPECT_NEAR(yOf(1.0), frame.top, 1e-9);
}

TEST(SvgPlot, MarkersOnEveryPointUpTo60Ratios) {
  for (int ratios : {1, 60, 61}) {
    SCOPED_TRACE(ratios);
    SweepPlotInfo info;
    info.title = "markers";
    const XmlElement svg = readXml(sweepSvg(plotRows(ratios), info));
    for (const char* id : {"T3-no", "P3-yes", "CO2-no", "N2-yes"}) {
      SCOPED_TRACE(id);
      const Shape shape = seriesShape(svg, id);
      ASSERT_EQ(shape.points().size(), static_cast<std::size_t>(ratios));
      if (ratios > 60) {
        EXPECT_TRUE(shape.markers.empty());
        continue;
      }
      EXPECT_EQ(shape.markers, shape.points());
      // Filled without dissociation, open with it.
      EXPECT_EQ(shape.marker_fill, std::string(id).find("-yes") != std::string::npos ? "white" : shape.stroke);
    }
  }
}

TEST(SvgPlot, PhiTicksEveryTenthOrFifthLabelledUnderTheLastPanel) {
  struct Case {
    double from, to;
    bool cycle;
    std::vector<std::string> labels;
  } cases[] = {
      {0.6, 1.5, false, {"0.6", "0.7", "0.8", "0.9", "1.0", "1.1", "1.2", "1.3", "1.4", "1.5"}},
      {0.5, 1.5, true, {"0.5", "0.6", "0.7", "0.8", "0.9", "1.0", "1.1", "1.2", "1.3", "1.4", "1.5"}},
      {0.8, 1.2, false, {"0.8", "0.9", "1.0", "1.1", "1.2"}},
      {0.5, 2.9, true, {"0.6", "0.8", "1.0", "1.2", "1.4", "1.6", "1.8", "2.0", "2.2", "2.4", "2.6", "2.8"}},
      {0.5, 4.5, false, {"1", "2", "3", "4"}},  // wider: the usual steps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    SweepPlotInfo info;
    info.title = "ticks";
    info.cycle = c.cycle;
    const XmlElement svg = readXml(sweepSvg({plotRow(c.from, false), plotRow(1.0, false), plotRow(c.to, false)}, info));
    const int last = c.cycle ? 6 : 3;  // with the cycle: T4, the efficiency and the IMEP
    for (int panel = 1; panel <= last; ++panel) {
      const Frame frame = panelFrame(svg, panel);
      std::vector<std::string> labels;
      for (const Text& t : texts(groupWithId(svg, "panel-" + std::to_string(panel)))) {
        if (t.y < frame.bottom + 10.0) continue;  // not a tick of the value axis
        labels.push_back(t.text);
        const double at = frame.left + (std::strtod(t.text.c_str(), nullptr) - c.from) / (c.to - c.from) *
                                           (frame.right - frame.left);
        EXPECT_NEAR(t.x, at, 0.006) << t.text;
      }
      EXPECT_EQ(labels, panel == last ? c.labels : std::vector<std::string>{}) << "panel " << panel;
    }
  }
}

TEST(SvgPlot, SeveralFuelsHaveAColourEachAndNumberedSeries) {
  // The second fuel without dissociation only.
  std::vector<SweepRow> rows;
  for (const SweepRow& row : plotRows(5, 3))
    if (row.fuel != 1 || !(row.products == Products::six)) rows.push_back(row);
  SweepPlotInfo info;
  info.title = "three fuels";
  const std::string long_name = "a fuel file whose name is longer than the legend has room for.dat";
  info.fuels = {"PETROL", "METHANE", long_name};
  const XmlElement svg = readXml(sweepSvg(rows, info));

  std::set<std::string> expected;
  for (std::string quantity : {"T3", "P3", "CO2", "CO", "H2O", "H2", "O2", "N2"})
    for (const char* series : {"-no-1", "-yes-1", "-no-2", "-no-3", "-yes-3"}) expected.insert(quantity + series);
  EXPECT_EQ(seriesIds(svg), expected);

  // One colour per fuel, the same in every panel, and its name in the legend beside it.
  const XmlElement* legend = groupWithId(svg, "legend");
  ASSERT_NE(legend, nullptr);
  const std::vector<const XmlElement*> legend_items = legend->all();
  std::set<std::string> colours;
  for (int fuel = 1; fuel <= 3; ++fuel) {
    const std::string colour = seriesShape(svg, "T3-no-" + std::to_string(fuel)).stroke;
    colours.insert(colour);
    for (const std::string& id : expected)
      if (id.substr(id.rfind('-') + 1) == std::to_string(fuel)) {
        EXPECT_EQ(seriesShape(svg, id).stroke, colour) << id;
      }
    const std::string name = info.fuels[fuel - 1];
    auto line = std::find_if(legend_items.begin(), legend_items.end(),
                             [&](const XmlElement* e) { return e->attribute("stroke") == colour; });
    ASSERT_NE(line, legend_items.end()) << name;
    auto text = std::find_if(line, legend_items.end(), [](const XmlElement* e) { return e->name == "text"; });
    ASSERT_NE(text, legend_items.end()) << name;
    const std::string label = (*text)->text;
    if (fuel < 3) {
      EXPECT_EQ(label, name);
    } else {  // cut to fit, whole in its tooltip
      EXPECT_EQ(label.substr(label.size() - 3), "\u2026");
      EXPECT_EQ(name.compare(0, label.size() - 3, label, 0, label.size() - 3), 0) << label;
      EXPECT_LE(textWidth(label, 12.0, false), 760.0 - 616.0);
      EXPECT_NE(svg.find([&](const XmlElement& e) { return e.name == "title" && e.text == name; }), nullptr);
    }
  }
  EXPECT_EQ(colours.size(), 3u);

  // Each series holds its own fuel's rows.
  std::vector<Point> temperatures;
  for (const SweepRow& row : rows) {
    const Shape shape = seriesShape(
        svg, std::string("T3") + ((row.products == Products::six) ? "-yes-" : "-no-") + std::to_string(row.fuel + 1));
    ASSERT_EQ(shape.points().size(), 5u);
    temperatures.push_back({row.T3, shape.points()[std::lround((row.phi - 0.6) / 0.1)].second});
  }
  EXPECT_TRUE(linear(temperatures));

  // The mole fractions are small multiples: a panel per species, named above it.
  for (int k = 0; k < 6; ++k) {
    const XmlElement* panel = groupWithId(svg, "panel-" + std::to_string(3 + k));
    ASSERT_NE(panel, nullptr);
    const XmlElement* name = panel->find("text", "class", "panel-name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, kSpecies[k]);
  }
}

TEST(SvgPlot, CyclePanelsUnderTheOthers) {
  for (int fuels : {1, 2}) {
    SCOPED_TRACE(fuels);
    std::vector<SweepRow> rows = plotRows(9, fuels);  // phi 0.6 to 1.4
    for (SweepRow& row : rows) {
      row.cycle = true;
      row.efficiency = 0.3 + 0.05 * row.phi - ((row.products == Products::six) ? 0.01 : 0.0);
      row.efficiency_otto = row.efficiency_air_standard = 0.565;
      row.imep_bar = 8.0 + 4.0 * row.phi + row.fuel;
      // Not valid: 1.0 with dissociation, 1.4 both ways.
      if ((std::fabs(row.phi - 1.0) < 1e-9 && (row.products == Products::six)) || std::fabs(row.phi - 1.4) < 1e-9) {
        row.valid = false;
        row.efficiency = row.efficiency_otto = row.efficiency_air_standard = row.imep_bar = NAN;
      }
    }
    SweepPlotInfo info;
    info.title = "cycle";
    info.cycle = true;
    info.fuels.resize(fuels, "FUEL");
    const XmlElement svg = readXml(sweepSvg(rows, info));
    info.cycle = false;
    const XmlElement without_cycle = readXml(sweepSvg(rows, info));

    // Three panels more (T4, the efficiency, the IMEP), the size of the first, and a taller plot.
    const int exhaust_panel = fuels > 1 ? 9 : 4;  // after the small multiples of the mole fractions
    const Frame first = panelFrame(svg, 1), before = panelFrame(svg, exhaust_panel - 1);
    const Frame exhaust = panelFrame(svg, exhaust_panel), fourth = panelFrame(svg, exhaust_panel + 1),
                fifth = panelFrame(svg, exhaust_panel + 2);
    EXPECT_EQ(fourth.bottom - fourth.top, first.bottom - first.top);
    EXPECT_EQ(fifth.top - fourth.top, fourth.top - exhaust.top);
    EXPECT_EQ(svg.number("height") - without_cycle.number("height"), fifth.bottom - before.bottom);
    EXPECT_EQ(groupWithId(without_cycle, "panel-" + std::to_string(exhaust_panel)), nullptr);

    for (int f = 1; f <= fuels; ++f) {
      const std::string n = fuels > 1 ? "-" + std::to_string(f) : "";
      for (const char* quantity : {"efficiency", "imep"}) {
        EXPECT_EQ(seriesShape(svg, quantity + std::string("-no") + n).points().size(), 8u) << quantity;
        EXPECT_EQ(seriesShape(svg, quantity + std::string("-yes") + n).points().size(), 7u) << quantity;
      }
      // Once per ratio with a valid row, as a reference without markers.
      const Shape otto = seriesShape(svg, "air-standard" + n);
      ASSERT_EQ(otto.points().size(), 8u);
      EXPECT_TRUE(otto.markers.empty());
      EXPECT_EQ(otto.stroke, "#999999");
      // Points: efficiency and the Otto value on one axis of the fourth panel, IMEP on the fifth.
      std::vector<Point> efficiencies, imeps;
      for (const SweepRow& row : rows) {
        if (!row.valid || row.fuel != f - 1) continue;
        const std::size_t i = std::lround((row.phi - 0.6) / 0.1);
        const std::string setting = (row.products == Products::six) ? "-yes" : "-no";
        const std::vector<Point> e = seriesShape(svg, "efficiency" + setting + n).points();
        const std::vector<Point> p = seriesShape(svg, "imep" + setting + n).points();
        const std::size_t at = (row.products == Products::six) && i > 4 ? i - 1 : i;  // after the gap at 1.0
        efficiencies.push_back({row.efficiency, e[at].second});
        imeps.push_back({row.imep_bar, p[at].second});
        EXPECT_NEAR(e[at].first, otto.points()[i].first, 1e-9);
        EXPECT_GT(e[at].second, fourth.top);
        EXPECT_LT(p[at].second, fifth.bottom);
      }
      efficiencies.push_back({0.565, otto.points()[0].second});
      EXPECT_TRUE(linear(efficiencies));
      EXPECT_TRUE(linear(imeps));
    }
    // The invalid rows crossed in every panel.
    const std::vector<const XmlElement*> elements = svg.all();
    auto crosses = [&](const char* setting) {
      return std::count_if(elements.begin(), elements.end(),
                           [&](const XmlElement* e) { return e->name == "g" && e->attribute("class") == setting; });
    };
    const int panels = fuels > 1 ? 11 : 6;
    EXPECT_EQ(crosses("invalid-yes"), panels * 2 * fuels);
    EXPECT_EQ(crosses("invalid-no"), panels * fuels);
    // The phi axis's name under the last panel.
    const XmlElement* name =
        svg.find([](const XmlElement& e) { return e.name == "text" && e.text == "Equivalence ratio phi (-)"; });
    ASSERT_NE(name, nullptr);
    EXPECT_GT(name->number("y"), fifth.bottom + 19.0);
  }
}

// A run of --lambda draws its rows against lambda, named so under the last
// panel and in the invalid points' tooltips; an index holding isentropic is a
// series, named "k isentropic" in the legend.
TEST(SvgPlot, TheRatioAsLambdaAndTheIndexsWord) {
  std::vector<SweepRow> rows;
  for (double index : {1.3, kIsentropicIndex})
    for (SweepRow row : plotRows(5)) {
      row.lambda = 1.0 / row.phi;
      row.inputs[kInputIndex] = index;
      rows.push_back(row);
    }
  rows.back().valid = false;
  SweepPlotInfo info;
  info.title = "lambda";
  info.lambda = true;
  info.series = {{kInputIndex, {1.3, kIsentropicIndex}}};
  const XmlElement svg = readXml(sweepSvg(rows, info));
  auto text = [&](const std::string& wanted) {
    return svg.find([&](const XmlElement& e) { return (e.name == "text" || e.name == "title") && e.text.find(wanted) == 0; });
  };
  EXPECT_NE(text("Relative air-fuel ratio lambda (-)"), nullptr);
  EXPECT_EQ(text("Equivalence ratio phi (-)"), nullptr);
  const XmlElement* legend = groupWithId(svg, "legend");
  ASSERT_NE(legend, nullptr);
  for (const char* name : {"k 1.3", "k isentropic"})
    EXPECT_NE(legend->find([&](const XmlElement& e) { return e.name == "text" && e.text == name; }), nullptr) << name;
  // The invalid row's cross is at its lambda, 1 / 1.0.
  EXPECT_NE(text("lambda 1 "), nullptr);
  // Each series runs along lambda: its points' x rise as lambda does, phi falling.
  const Shape shape = seriesShape(svg, "T3-no-1");
  ASSERT_EQ(shape.points().size(), 5u);
  for (std::size_t i = 1; i < 5; ++i) EXPECT_GT(shape.points()[i].first, shape.points()[i - 1].first);
}

TEST(SvgPlot, TitleFitsTheWidth) {
  struct Case {
    std::string title;
    std::size_t lines;
    bool cut;
    bool smaller = false;
  } cases[] = {
      {"PETROL: 1 bar, 300 K, compression ratio 8, index 1.3, constant volume", 1, false},
      {"PETROL, METHANE and OCTANE: 1.01325 bar, 373 K, compression ratio 8, index 1.3, constant volume", 2, false},
      {[] {
         std::string words = "abcdefghij";
         for (int i = 0; i < 15; ++i) words += " abcdefghij";
         return words;
       }(),
       2, false, true},
      {"/a/path/without/a/space/" + std::string(100, 'q') + "/that/is/too/long/for/one/line.dat", 2, false, true},
      {std::string(400, 'w'), 2, true, true},
      {"\xC3\xA9t\xC3\xA9 " + [] {
         std::string e;
         for (int i = 0; i < 300; ++i) e += "\xC3\xA9";  // é, never cut in two
         return e;
       }(),
       2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.substr(0, 40));
    SweepPlotInfo info;
    info.title = c.title;
    const std::string text = sweepSvg(plotRows(3), info);
    const XmlElement svg = readXml(text);
    const XmlElement* title = groupWithId(svg, "title");
    ASSERT_NE(title, nullptr);
    const double size = title->number("font-size");
    EXPECT_GE(size, 10.0);
    EXPECT_EQ(size < 15.0, c.smaller);
    std::vector<std::string> lines;
    for (const Text& t : texts(title)) {
      lines.push_back(t.text);
      EXPECT_LE(textWidth(t.text, size, true), 720.0) << t.text;
    }
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos);
    const bool tooltip = !title->children.empty() && title->children[0].name == "title" &&
                         title->children[0].text == c.title;
    EXPECT_EQ(tooltip, c.cut);
    std::string joined = lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i)
      joined += (c.title.compare(joined.size(), 1, " ") == 0 ? " " : "") + lines[i];
    if (!c.cut) {
      EXPECT_EQ(joined, c.title);
    } else {
      ASSERT_EQ(joined.substr(joined.size() - 3), "\u2026");
      EXPECT_EQ(c.title.compare(0, joined.size() - 3, joined, 0, joined.size() - 3), 0);
    }
    if (c.lines == 2 && !c.cut && size == 15.0 && c.title.find(", ") != std::string::npos) {
      EXPECT_EQ(lines[0].back(), ',');  // split after a comma
    }
  }
}

}  // namespace
}  // namespace adiabat
