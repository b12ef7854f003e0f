// The cylinder's pressure against the crank angle of chosen engine cycles.
#pragma once

#include <string>
#include <vector>

#include "plot/canvas.h"
#include "sweep/figure.h"
#include "sweep/sweep.h"

namespace adiabat {

struct CrankPlotInfo {
  std::string title;
  std::string subtitle;  // a line under the title (what the cycles share); none when empty
  // The run's fuels, by the name the plot gives them (PvCycle::fuel_index indexes it).
  std::vector<std::string> fuels;
  FigureSpec figure;  // its size and text, as the sweep's plot takes them
};

// Pressure in bar against the crank angle, -180 to +180 degrees after top
// dead centre of firing, of the engine cycles among `cycles`
// (PvCycle::engine; an ideal cycle has no crank angle and is passed over):
// a panel per fuel, the panels sharing both axes. Each valid engine cycle
// with two points or more is a line in a group with id "crank-<n>" (n its place in
// `cycles`, from 1), in its point's colour and its products' line style as
// in the P-V diagram, its burn start marked with the point's marker and its
// knock onset, where it has one, with a cross. An engine cycle that is not
// valid is drawn nothing; one entry of the legend counts them, their names
// and notes in its tooltip. Title, panels and legend are laid out as the
// sweep's plot's, at its sizes (FigureSpec: today's 760 pixels, a slide, a
// paper's column, W x H) and its text size.
class CrankFigure {
 public:
  CrankFigure(const std::vector<PvCycle>& cycles, const CrankPlotInfo& info);
  ~CrankFigure();
  CrankFigure(const CrankFigure&) = delete;
  CrankFigure& operator=(const CrankFigure&) = delete;
  CanvasSize size() const;
  void draw(Canvas& canvas);

 private:
  class Impl;
  Impl* impl_;
};

// An engine cycle's pressure (Pa) at `theta` degrees, linear between the
// points of its path around it; not a number outside the path.
double crankPressure(const PvCycle& cycle, double theta);

}  // namespace adiabat
