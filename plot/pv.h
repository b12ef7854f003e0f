// The P-V and T-s diagrams of chosen passes: one closed cycle each, beside
// the air-standard cycle of the same r, P1, T1 and heat.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "plot/canvas.h"
#include "sweep/sweep.h"

namespace adiabat {

struct PvPlotInfo {
  std::string title;
  std::string subtitle;  // a second line under the title: what the cycles share
  bool log_axes = false;  // log-log axes instead of linear ones (P-V only)
  // The run's fuels, by the name the diagram gives them (PvCycle::fuel_index indexes it).
  std::vector<std::string> fuels;
  bool volume_cm3 = false;        // the cylinder's volume in cm^3, not V/V2
  double displacement_cm3 = 0.0;  // the swept volume V1 - V2 that cm^3 takes
  bool air_standard = true;       // the air-standard cycles drawn beside
};

// A cycle's closed path on a diagram, and where its states 1 to 4 are on it;
// an engine cycle's corners are its start, its burn start, its peak pressure
// and its end.
struct CyclePath {
  std::vector<std::pair<double, double>> points;
  std::array<std::size_t, 4> corners{};
  bool engine = false;
};

// The P-V diagram: volume as V/V2 or in cm^3, pressure in bar, on one
// panel, or with several fuels on a panel per fuel sharing the axes. Each
// valid cycle is a closed path in a group with id "cycle-<n>" (n from 1, in
// the order given): the compression curve from state 1 to 2, the combustion
// line to state 3, the expansion curve to state 4 and the blow-down line
// back to state 1, the four states marked (and numbered on the outermost
// cycle of a panel); the air-standard cycle of its point (the same r, P1,
// T1 and heat), once per point, in a group with id "air-standard-<n>",
// dash-dotted. The colour is the point's, the line style the products'
// (solid without dissociation, dashed with, dotted for the full equilibrium,
// whose expansion curve follows the full equilibrium's own expansion). The
// axes keep every line 5 % of the frame inside it. The legend runs below the
// panels, as many lines as it takes; a cycle that is not valid is drawn
// nothing and named there.
//
// An engine row's cycle (PvCycle::engine) is its closed path by crank angle,
// closed by the blow-down line at V1, in a group with id "engine-<n>": the
// point's colour and the products' line style as an ideal cycle's, in a
// line twice as wide, its burn start and peak pressure marked; its states
// are not numbered. On log-log axes (info.log_axes) both kinds are drawn alike.
class PvFigure {
 public:
  PvFigure(const std::vector<PvCycle>& cycles, const PvPlotInfo& info);
  ~PvFigure();
  CanvasSize size() const;
  void draw(Canvas& canvas);

 private:
  class Impl;
  Impl* impl_;
};

// The T-s diagram of the same cycles: temperature against the entropy per kg
// of charge (ts_path.h), each cycle closed through the exchange of the gas at
// T1 (dotted grey); the air-standard cycle beside it from the same state 1.
// Engine cycles are not drawn on it: one line of the legend says how many.
class TsFigure {
 public:
  TsFigure(const std::vector<PvCycle>& cycles, const PvPlotInfo& info);
  ~TsFigure();
  CanvasSize size() const;
  void draw(Canvas& canvas);

 private:
  class Impl;
  Impl* impl_;
};

// The P-V diagram as SVG to `file`; 0, or the errno of a failed write.
int writePvSvg(const std::vector<PvCycle>& cycles, const PvPlotInfo& info, std::FILE* file);

// The points of a cycle's closed path, as (V/V2, P in bar), state 1 first:
// the compression curve by P V^k constant at `compression_points` volumes,
// then state 3 and the expansion curve, then state 1 again.
std::vector<std::pair<double, double>> pvPath(const PvCycle& cycle, int compression_points = 40);

// The air-standard cycle of a cycle's point: air of heat capacity ratio 1.4
// as much as the charge (P1 V1 / (R T1) kmol) from state 1, compressed
// isentropically to V2, taking the cycle's heat at constant volume (or at
// constant pressure), expanded isentropically to V1: (V/V2, P in bar) as
// pvPath, and (s in J/(kg K) of a charge of `mass` kg, T) from the cycle's
// state 1 at `s1`. Empty for a cycle without a valid result.
CyclePath airStandardPv(const PvCycle& cycle);
CyclePath airStandardTs(const PvCycle& cycle, double s1);

// Whether a cycle is an engine row's with a path to draw: valid, at least two
// points, and V1 / V2 its compression ratio.
bool drawableEngine(const PvCycle& cycle);

// An engine cycle's path: (V/V2, P in bar), V2 the cylinder's clearance
// volume (its volume at -180 degrees over V1 / V2), or with `cm3` (V in
// cm^3, P in bar); empty when not drawable. Its corners as CyclePath says.
CyclePath enginePvPath(const PvCycle& cycle, bool cm3);

}  // namespace adiabat
