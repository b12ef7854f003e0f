/*
 * Turns a figure request into coordinates for the title, panels and legend, and runs the whole
 * path from rows to SVG. layoutSweepFigure() picks between a fixed single-column design and a grid
 * fitted to a given canvas; both scale their lengths by one factor s and fill layout.legend with
 * one place per requested entry, in the same order. plannedPanels() splits a choice into the
 * panels drawn, which also give the file names. At the end, rows are gathered in SweepPlotData,
 * drawn by SweepFigure and written by SvgWriter.
 */
#include "plot/sweep_layout.h"

#include "plot/svg.h"
#include "plot/sweep_plot.h"

#include <algorithm>
#include <cmath>

namespace adiabat {

// Makes one panel of each choice, except that mole fractions with several groups become one per
// species, the first of them flagged by i == 0. A quantity choice must hold a valid table index,
// as it is used unchecked.
std::vector<PlannedPanel> plannedPanels(const PanelChoice& choice, bool full_rows, bool several) {
  std::vector<PlannedPanel> panels;
  switch (choice.kind) {
    case PanelKind::quantity:
      panels.push_back({choice, {}, false, false, plotQuantities()[choice.quantity].column});
      break;
    case PanelKind::efficiency: panels.push_back({choice, {}, false, false, "efficiency"}); break;
    case PanelKind::nox:
      // A panel with both NO curves takes the name NO_ppm; the exhaust name is for a panel without
      // the state 3 curve.
      panels.push_back({choice, {}, false, false, choice.state_no ? "NO_ppm" : "NO_exhaust_ppm"});
      break;
    case PanelKind::fractions: {
      std::vector<int> species = choice.species;
      // With no species named, there are 6, or 11 once full rows exist. Named species are kept
      // whatever the rows are.
      if (species.empty())
        for (int k = 0; k < (full_rows ? kFractionCount : kSixFractions); ++k) species.push_back(k);
      if (!several) {
        panels.push_back({choice, species, false, false, "mole_fractions"});
        break;
      }
      for (std::size_t i = 0; i < species.size(); ++i)
        panels.push_back({choice, {species[i]}, true, i == 0, std::string("x_") + fractionName(species[i])});
      break;
    }
  }
  return panels;
}

double figureFontPixels(const FigureSpec& figure) {
  double points = figure.font_points;
  // Written as a negated test so that NaN, like zero and negative sizes, falls back to the figure
  // kind's own size.
  if (!(points > 0.0))
    points = figure.kind == FigureSpec::Kind::slide   ? kSlidePoints
             : figure.kind == FigureSpec::Kind::paper ? kPaperPoints
                                                      : kStandardPoints;
  return points * kPixelsPerPoint;
}

namespace {

// The top of the first panel of a kind, or -1.
double panelTop(const LayoutRequest& request, const FigureLayout& layout, PanelKind kind) {
  // Stops at the panels placed so far as well as at the kinds. The -1 for a missing panel loses in
  // the std::max calls below, so those entries follow the ones above them.
  for (std::size_t i = 0; i < request.kinds.size() && i < layout.panels.size(); ++i)
    if (request.kinds[i] == kind) return layout.panels[i].box.top;
  return -1.0;
}

// How many groups the legend shows, the rest counted on one more line.
void placeGroups(const LayoutRequest& request, FigureLayout& layout, std::size_t& i, double x, double& y,
                 double room, double most, double step) {
  // Advances the caller's i and y through a run of group entries. Each entry gets a place, drawn
  // or not, because places are matched to labels by index.
  std::size_t total = 0;
  for (const LegendLabel& label : request.legend) total += label.kind == LegendLabel::group;
  for (std::size_t g = 0; i < request.legend.size() && request.legend[i].kind == LegendLabel::group; ++g, ++i) {
    // A group that has others after it gives up its line when the next one would not fit. Of 10
    // groups, if that happens at the seventh (g = 6), its line says 4 more, itself included. The
    // last group is placed regardless, since a line counting one group would take the same space.
    if (g + 1 < total && y + step > most) {
      LegendPlace place{x, y, room};
      place.more = static_cast<int>(total - g);
      layout.legend.push_back(place);
      y += step;
      // The rest are counted, not drawn.
      for (++i; i < request.legend.size() && request.legend[i].kind == LegendLabel::group; ++i)
        layout.legend.push_back({x, y, room, -1});
      break;
    }
    layout.legend.push_back({x, y, room});
    y += step;
  }
  // Steps back onto the last group, because the caller's loop adds one to i itself.
  --i;
}

// Today's figure: panels in one column, the legend on the right.
FigureLayout standardLayout(const LayoutRequest& request, double s) {
  FigureLayout layout;
  layout.scale = s;
  layout.font = 12.0 * s;
  // Lengths are for a canvas 760 wide, times s: boxes run from 80 to 560 and the legend starts at
  // 580.
  const double width = 760.0 * s, left = 80.0 * s, right = 560.0 * s;
  const double strip = request.strip * s;
  layout.title = layoutTitle(request.title, width - 40.0 * s, static_cast<int>(std::lround(15.0 * s)),
                             static_cast<int>(std::lround(10.0 * s)));
  layout.title_y = layout.title.lines.size() == 1 ? 26.0 * s : 22.0 * s;
  double y = 64.0 * s;
  if (request.subtitle) {
    // Follows the last title line. At s = 1 a one-line title at 26 puts the subtitle at 46 and the
    // first panel at 72, against 64 without a subtitle.
    layout.subtitle_y = layout.title_y + (layout.title.lines.size() - 1) * layout.title.size * 1.3 + 20.0 * s;
    y = layout.subtitle_y + 26.0 * s;
  }
  const std::size_t count = request.panels.size();
  std::size_t small_count = 0;
  for (bool small : request.panels) small_count += small;
  std::size_t k = 0;
  double first_small_top = 0.0, last_small_bottom = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    Box box{};
    if (!request.panels[i]) {
      box = {left, right, y, 190.0 * s};
      y += 190.0 * s + strip + 30.0 * s;
    } else {
      // Small panels go two across: at s = 1 each is (480 - 50) / 2 = 215 wide, at 80 to 295 and
      // 345 to 560. They must follow each other in the request, as plannedPanels() gives them,
      // because the side comes from their count alone.
      const double small_width = (right - left - 50.0 * s) / 2.0;
      const double box_left = left + (k % 2) * (small_width + 50.0 * s);
      box = {box_left, box_left + small_width, y, 120.0 * s};
      if (k == 0) first_small_top = y;
      last_small_bottom = box.bottom();
      // Moves down after the right-hand panel, or after the last small one, so an odd panel on its
      // own row still takes up its height.
      if (k % 2 == 1 || k == small_count - 1) y += 120.0 * s + strip + 30.0 * s;
      ++k;
    }
    layout.panels.push_back({box, 22.0 * s, i + 1 == count, false});
  }
  if (small_count > 0) {
    layout.group_label = true;
    layout.group_label_x = 22.0 * s;
    // Centres the shared label over the rows of small panels. With tops at 64 and 214 and heights
    // of 120, the middle is (64 + 334) / 2 = 199.
    layout.group_label_middle = (first_small_top + last_small_bottom) / 2.0;
  }
  // Needs at least one panel, since back() of an empty vector is undefined.
  const Box& last = layout.panels.back().box;
  const double height = last.bottom() + strip + 56.0 * s;
  layout.canvas = {width, height, 12.0 * s, false};
  layout.axis_name_once = true;
  layout.axis_name_x = (left + right) / 2.0;
  layout.axis_name_y = last.bottom() + strip + 42.0 * s;

  // The products and the crosses at the first panel's top, the groups after
  // them as far as the canvas holds them, or the species at the mole
  // fractions' panel; the efficiencies and NO at their panels.
  const double x = 580.0 * s;
  // What is left for the text after 36 for the key and 4 at the edge: 140 at s = 1.
  const double room = width - (x + 36.0 * s) - 4.0 * s;
  const bool efficiency = panelTop(request, layout, PanelKind::efficiency) >= 0.0;
  double ly = layout.panels[0].box.top + 10.0 * s;
  bool species_started = false;
  for (std::size_t i = 0; i < request.legend.size(); ++i) {
    switch (request.legend[i].kind) {
      case LegendLabel::products:
      case LegendLabel::crosses:
        layout.legend.push_back({x, ly, room});
        ly += 20.0 * s;
        break;
      case LegendLabel::group:
        ly += 8.0 * s;
        // The 48 kept free below the groups is the gap of 8 and two lines of 20 that the
        // efficiency entries take.
        placeGroups(request, layout, i, x, ly, room, height - 40.0 * s - (efficiency ? 48.0 * s : 0.0), 20.0 * s);
        break;
      case LegendLabel::species:
        // The first species entry jumps to the mole fractions' panel, and the rest follow beneath
        // it.
        if (!species_started) {
          ly = panelTop(request, layout, PanelKind::fractions) + 10.0 * s;
          species_started = true;
        }
        layout.legend.push_back({x, ly, room});
        ly += 20.0 * s;
        break;
      case LegendLabel::efficiency:
        // Level with its panel, unless earlier entries already reach further down.
        ly = std::max(ly + 8.0 * s, panelTop(request, layout, PanelKind::efficiency) + 10.0 * s);
        layout.legend.push_back({x, ly, room});
        if (i + 1 < request.legend.size() && request.legend[i + 1].kind == LegendLabel::efficiency) {
          layout.legend.push_back({x, ly + 20.0 * s, room});
          ++i;
        }
        // A single step, so with two entries ly rests on the second one's line; the 28 added in
        // the NO case then clears it.
        ly += 20.0 * s;
        break;
      case LegendLabel::nox:
        ly = std::max(ly + 28.0 * s, panelTop(request, layout, PanelKind::nox) + 10.0 * s);
        layout.legend.push_back({x, ly, room});
        if (i + 1 < request.legend.size() && request.legend[i + 1].kind == LegendLabel::nox) {
          layout.legend.push_back({x, ly + 20.0 * s, room});
          ++i;
        }
        break;
    }
  }
  return layout;
}

// A canvas of a given width (and height, or as tall as its panels need): the
// panels in a grid, the legend on the right where the width allows, else below.
FigureLayout gridLayout(const LayoutRequest& request, double width, double height, bool millimetres) {
  // A height of zero or less means as tall as the panels need. Here s comes from the font size,
  // not the canvas, so a larger font on the same canvas leaves less room for the boxes.
  FigureLayout layout;
  const double font = figureFontPixels(request.figure);
  const double s = font / 12.0;
  layout.scale = s;
  layout.font = font;
  const double strip = request.strip * s;
  layout.title = layoutTitle(request.title, width - 40.0 * s, static_cast<int>(std::lround(15.0 * s)),
                             static_cast<int>(std::lround(10.0 * s)));
  layout.title_y = layout.title.lines.size() == 1 ? 26.0 * s : 22.0 * s;
  double top = layout.title_y + (layout.title.lines.size() - 1) * layout.title.size * 1.3 + 20.0 * s;
  if (request.subtitle) {
    layout.subtitle_y = top;
    top += 20.0 * s;
  }

  double widest = 0.0;
  for (const LegendLabel& label : request.legend)
    widest = std::max(widest, 36.0 * s + textWidth(label.text, font, false));
  const double step = 20.0 * s;
  double legend_width = std::min(widest + 30.0 * s, 0.34 * width);
  // The legend goes on the right if that leaves 360 units for the panels. At s = 1 on a width of
  // 500, a widest entry of 114 makes the legend 144 wide and leaves 356, so it goes below. Its
  // width is capped at 34% of the canvas.
  const bool right = width - legend_width >= 360.0 * s && !request.legend.empty();
  if (!right) legend_width = 0.0;

  // The legend below: entries in rows across the canvas.
  std::vector<std::pair<double, double>> below;  // each entry's x and row
  double below_height = 0.0;
  if (!right && !request.legend.empty()) {
    double x = 20.0 * s;
    int row = 0;
    for (const LegendLabel& label : request.legend) {
      // Capped so that a very long label still takes one row. The test on x below lets the first
      // entry of a row stay, which avoids an empty row above it.
      const double entry = std::min(36.0 * s + textWidth(label.text, font, false) + 18.0 * s, width - 30.0 * s);
      if (x > 20.0 * s && x + entry > width - 10.0 * s) {
        x = 20.0 * s;
        ++row;
      }
      below.push_back({x, row});
      x += entry;
    }
    below_height = (row + 1) * step + 12.0 * s;
  }

  // At least 1, because a request without panels would otherwise give zero columns and a division
  // by zero.
  const std::size_t count = std::max<std::size_t>(request.panels.size(), 1);
  const bool fixed = height > 0.0;
  const double area_width = width - legend_width;
  const double pad_left = 84.0 * s, pad_right = 20.0 * s;
  const double pad_top = 12.0 * s, pad_bottom = strip + 50.0 * s;
  const double small_name = 16.0 * s;
  const bool any_small = std::any_of(request.panels.begin(), request.panels.end(), [](bool b) { return b; });
  const double pads = pad_top + pad_bottom + (any_small ? small_name : 0.0);
  std::size_t columns = 1;
  double cell_height = 0.0;
  if (fixed) {
    const double area_height = height - top - below_height;
    double best = -1.0;
    for (std::size_t c = 1; c <= count; ++c) {
      const std::size_t rows = (count + c - 1) / c;
      const double box_width = area_width / c - pad_left - pad_right;
      const double box_height = area_height / rows - pads;
      // The box counts for its width or 1.7 times its height, whichever is less, so the largest
      // box near that shape wins. For 4 panels in 960 by 480 at s = 1, without strip or small
      // names, 1 to 4 columns score about 99, 303, 216 and 136, so 2 are used. The 1e-9 leaves a
      // tie with the fewer columns.
      const double score = std::min(box_width, 1.7 * box_height);
      if (box_width > 0.0 && box_height > 0.0 && score > best + 1e-9) {
        best = score;
        columns = c;
      }
    }
    cell_height = area_height / ((count + columns - 1) / columns);
  } else {
    // With no height to fit, two columns are used if the area less one panel's padding is 700
    // units or more, and the box height follows as 0.62 of its width.
    columns = area_width - pad_left - pad_right >= 700.0 * s ? std::min<std::size_t>(count, 2) : 1;
    const double box_width = area_width / columns - pad_left - pad_right;
    cell_height = box_width * 0.62 + pads;
  }
  const double cell_width = area_width / columns;
  for (std::size_t i = 0; i < request.panels.size(); ++i) {
    const double cell_left = (i % columns) * cell_width;
    const double cell_top = top + (i / columns) * cell_height;
    const double box_top = cell_top + pad_top + (any_small ? small_name : 0.0);
    // The floor keeps a box's height positive when a fixed canvas is too low for its padding.
    const Box box{cell_left + pad_left, cell_left + cell_width - pad_right, box_top,
                  std::max(cell_height - pads, 10.0 * s)};
    layout.panels.push_back({box, box.left - 60.0 * s, true, true});
  }
  const std::size_t rows = (request.panels.size() + columns - 1) / columns;
  const double panels_bottom = top + rows * cell_height;
  // A fixed canvas keeps its height; otherwise it ends just below the panels and any legend under
  // them.
  const double canvas_height = fixed ? height : panels_bottom + below_height + 8.0 * s;
  layout.canvas = {width, canvas_height, font, millimetres};

  if (right) {
    const double x = area_width + 8.0 * s;
    double y = top + pad_top + 10.0 * s;
    const double room = width - (x + 36.0 * s) - 6.0 * s;
    for (std::size_t i = 0; i < request.legend.size(); ++i) {
      if (request.legend[i].kind == LegendLabel::group) {
        placeGroups(request, layout, i, x, y, room, canvas_height - 16.0 * s, step);
        // placeGroups() has moved i to the last group and y past it, so nothing more is added
        // here.
        continue;
      }
      layout.legend.push_back({x, y, room});
      y += step;
    }
  } else {
    const double y = panels_bottom + 10.0 * s;
    for (std::size_t i = 0; i < below.size(); ++i) {
      // The text's own width plus a little slack, cut where it would run past the right edge.
      const double room = std::min(textWidth(request.legend[i].text, font, false) + 2.0,
                                   width - below[i].first - 36.0 * s - 6.0 * s);
      layout.legend.push_back({below[i].first, y + below[i].second * step, room});
    }
  }
  return layout;
}

}  // namespace

FigureLayout layoutSweepFigure(const LayoutRequest& request) {
  const FigureSpec& figure = request.figure;
  switch (figure.kind) {
    case FigureSpec::Kind::standard:
      // The standard figure grows as a whole with its font: twice kStandardPoints doubles the
      // canvas too.
      return standardLayout(request, figure.font_points > 0.0 ? figure.font_points / kStandardPoints : 1.0);
    case FigureSpec::Kind::slide: return gridLayout(request, kSlideWidth, kSlideHeight, false);
    // Zero height lets the paper figure grow with its panels.
    case FigureSpec::Kind::paper: return gridLayout(request, kPaperWidthMm * kPixelsPerMillimetre, 0.0, true);
    case FigureSpec::Kind::size:
      if (figure.millimetres)
        return gridLayout(request, figure.width * kPixelsPerMillimetre, figure.height * kPixelsPerMillimetre, true);
      return gridLayout(request, figure.width, figure.height, false);
  }
  return standardLayout(request, 1.0);
}

// Follows the same choice and split as the drawing, so the arguments must describe the same rows.
// A bad panel name gives an empty list here, where SweepPlotData falls back to the default panels.
std::vector<std::string> sweepPanelFiles(const SweepPlotInfo& info, bool full_rows, bool nox_rows, bool several) {
  std::vector<PanelChoice> panels;
  if (!choosePanels(info.panels, info.constant_pressure, info.cycle, panels).empty()) return {};
  std::vector<std::string> files;
  for (const PanelChoice& choice : panels) {
    if (choice.kind == PanelKind::nox && !choice.shown_always && !nox_rows) continue;
    for (const PlannedPanel& panel : plannedPanels(choice, full_rows, several)) files.push_back(panel.file);
  }
  return files;
}

int sweepPlotColumns(const SweepPlotInfo& info, double pixels_per_unit) {
  LayoutRequest request;
  request.figure = info.figure;
  request.title = info.title;
  request.panels = {false};
  request.kinds = {PanelKind::quantity};
  const double width = layoutSweepFigure(request).canvas.width * pixels_per_unit;
  return static_cast<int>(std::min(std::max(std::ceil(width), 1.0), 16384.0));
}

std::string sweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info) {
  // The rows are gone through twice: here at most for fuel indices and the axis range, then to be
  // added.
  SweepPlotData data(info, &rows);
  for (const SweepRow& row : rows) data.add(row);
  SweepFigure figure(data);
  SvgWriter svg(figure.size(), nullptr);
  figure.draw(svg);
  return svg.finish();
}

int writeSweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info, std::FILE* file) {
  SweepPlotData data(info, &rows);
  for (const SweepRow& row : rows) data.add(row);
  SweepFigure figure(data);
  SvgWriter svg(figure.size(), file);
  figure.draw(svg);
  // Must come before writeError(), since closing the open elements can still write to the file.
  // The returned text is not needed when a file is given.
  svg.finish();
  return svg.writeError();
}

}  // namespace adiabat
