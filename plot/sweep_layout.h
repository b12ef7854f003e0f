// Where the sweep's plot puts its title, panels and legend: today's figure,
// a column of panels 760 pixels wide with the legend on the right, at any
// text size; or a canvas of a given size (a slide, a paper's column, WxH)
// holding its panels in a grid, the legend beside or below them.
#pragma once

#include <string>
#include <vector>

#include "plot/canvas.h"
#include "plot/sweep_data.h"
#include "plot/text.h"
#include "sweep/figure.h"

namespace adiabat {

// A panel's frame.
struct Box {
  double left, right, top, height;
  double bottom() const { return top + height; }
};

// A panel as drawn: what it shows (for the mole fractions' small multiples
// one species each) and the file --plot-each writes it to.
struct PlannedPanel {
  PanelChoice choice;
  std::vector<int> species;  // the mole fractions on it
  bool small = false;        // a small multiple
  bool first_small = false;
  std::string file;
};

std::vector<PlannedPanel> plannedPanels(const PanelChoice& choice, bool full_rows, bool several);

struct LegendLabel {
  enum Kind { products, crosses, group, species, efficiency, nox };
  Kind kind;
  std::string text;
};

struct LayoutRequest {
  FigureSpec figure;
  std::string title;
  bool subtitle = false;     // a line under the title: the panels lower by it
  double strip = 0.0;        // the strip under each panel at today's size
  std::vector<bool> panels;  // each panel, true for a small multiple
  std::vector<PanelKind> kinds;  // each panel's
  std::vector<LegendLabel> legend;
};

struct PanelPlace {
  Box box;
  double label_x;    // its axis's name, turned upright
  bool ticks_below;  // the axis's labels under it
  bool axis_name;    // the axis's name under it
};

struct LegendPlace {
  double x, y;  // the line's start, its middle
  double room;  // for the text
  int more = 0;  // "and N more" in place of the entry
};

struct FigureLayout {
  CanvasSize canvas;
  double scale = 1.0;  // of today's lengths
  double font = 12.0;  // px
  TitleLayout title;
  double title_y = 26.0;
  double subtitle_y = 0.0;  // its baseline, with a subtitle
  std::vector<PanelPlace> panels;
  bool group_label = false;  // one upright name beside the small multiples
  double group_label_x = 0.0, group_label_middle = 0.0;
  bool axis_name_once = false;
  double axis_name_x = 0.0, axis_name_y = 0.0;
  std::vector<LegendPlace> legend;  // an entry per label, up to the one that says how many more
};

FigureLayout layoutSweepFigure(const LayoutRequest& request);

// The figure's text size in pixels and the canvas's width in its units.
double figureFontPixels(const FigureSpec& figure);

}  // namespace adiabat
