// The sweep's plot: panels of the rows' quantities over the equivalence ratio.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plot/canvas.h"
#include "sweep/figure.h"
#include "sweep/sweep.h"

namespace adiabat {

// An input whose values are series of their own: a colour each.
struct SweepPlotSeries {
  int input = kInputPhi;       // StudyInput
  std::vector<double> values;  // in order, each once
};

struct SweepPlotInfo {
  // Drawn whole: on a second line, then smaller, when it is wider than the
  // plot; cut with an ellipsis only beyond that (the tooltip keeps it whole).
  std::string title;
  bool constant_pressure = false;
  // The run's fuels, by the name the plot gives them (SweepRow::fuel indexes it).
  std::vector<std::string> fuels;
  // The rows carry the rest of the cycle: efficiency and IMEP panels.
  bool cycle = false;
  // The horizontal axis (StudyInput), and the inputs whose values are series.
  int x = kInputPhi;
  std::vector<SweepPlotSeries> series;
  // The panels by the table's column names (--plot); empty: today's set.
  std::vector<std::string> panels;
  FigureSpec figure;
  // The axis's range when it is known before the rows come (a study's
  // values); NaN: from the rows.
  double x_low = NAN, x_high = NAN;
  // Columns across the axis that the series are reduced to; 0: 2048.
  int columns = 0;
  // The ratio is given as lambda (the rows' lambda): its axis and legends read lambda.
  bool lambda = false;
};

class SweepPlotData;

// The names --plot knows, ", "-separated.
std::string plotPanelNames();

// The panels' names as --plot-each names their files: the quantity's
// column, "mole_fractions" (or, with several groups, "x_CO2", ... a panel
// each), "efficiency" and "NO_ppm". `full_rows`, `nox_rows` and `several`
// say what the rows will have.
std::vector<std::string> sweepPanelFiles(const SweepPlotInfo& info, bool full_rows, bool nox_rows, bool several);

// The plot of `data`, all its panels or the one --plot-each names (then
// drawn even when no row has its quantity): the canvas's size, then the drawing.
class SweepFigure {
 public:
  SweepFigure(const SweepPlotData& data, const std::string& panel = "");
  ~SweepFigure();
  CanvasSize size() const;
  // The widest panel's width, in the canvas's units.
  double widestPanel() const;
  void draw(Canvas& canvas);

 private:
  class Impl;
  Impl* impl_;
};

// The widest panel any of these figures of `info` draws, in pixels: what the
// series are reduced to.
int sweepPlotColumns(const SweepPlotInfo& info, double pixels_per_unit);

// Panels over a shared axis, phi or another input (info.x): T3; P3 (or the expansion ratio at
// constant pressure); the product mole fractions on a log axis from 1e-5 to
// 1; with `cycle`, the fuel conversion efficiency beside the air-standard
// Otto value, and the IMEP; with full rows whose engine-out NO was computed,
// NO in ppm: the equilibrium's at state 3 (dash-dot, "NO3-full") and the
// exhaust's ("NO-exhaust-full"). Only valid rows are drawn; each invalid row is a
// small cross on the phi axis of every panel, its notes in its tooltip.
//
// One series per quantity, products (solid without dissociation, dashed
// with, dotted for the full equilibrium) and group, in a group with id
// "<quantity>-<no|yes|full>" (quantities T3, P3, expansion, CO2, CO, H2O, H2,
// O2, N2, efficiency, imep, and for the full rows OH, H, O, NO, N too) and
// "air-standard" (one per group, whatever the products). A group is a fuel
// and a value of each of info.series, numbered fuel by fuel, the series'
// values in nesting order within; with more than one group "-<n>" follows
// the id, n the group's number from 1, and each group has its own colour in
// every panel (its values in the legend), species then a panel each. Against
// the compression ratio at constant volume the Otto efficiency is one curve,
// "air-standard", over the axis.
// A mole fraction of 0 or less breaks its line (a log axis has no place for
// it); one between 0 and 1e-5 is drawn on the panel's bottom edge, one
// above 1 on its top. Up to 60 ratios every point has a marker, filled
// without dissociation and open otherwise.
std::string sweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info);

// The same plot written to `file` as it is drawn. Returns the errno of the
// first write that failed, or 0.
int writeSweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info, std::FILE* file);

}  // namespace adiabat
