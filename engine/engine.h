// The engine: its slider-crank geometry and speed, and the grid of crank
// angles a stroke is followed on. The room the engine's cycles share: the
// crank path of the burned gas (crank.h) and the NO of a row along it
// (nox.h).
#pragma once

#include <vector>

namespace adiabat::engine {

struct Engine {
  double rpm = 3000.0;  // rev/min
  double bore_mm = 86.0;
  double stroke_mm = 86.0;
  double rod_mm = 145.0;  // connecting rod, between its centres

  // Rc = rod / (stroke / 2).
  double rodRatio() const;
  // m^3: pi/4 bore^2 stroke.
  double displacement() const;
};

// The slider-crank: the volume at theta degrees after top dead centre,
// V2 (1 + (r - 1)/2 (Rc + 1 - cos theta - sqrt(Rc^2 - sin^2 theta))).
double cylinderVolume(double theta_deg, double V2, double r, double rod_ratio);
// Its inverse on 0..180 degrees: the angle at which the volume is V.
double crankAngleAt(double V, double V2, double r, double rod_ratio);
// s per crank degree at rpm: t = theta / (6 N).
inline double secondsPerDegree(double rpm) { return 1.0 / (6.0 * rpm); }

// Every multiple of this many degrees is a node of the grid.
constexpr double kGridMark = 5.0;

// The grid's angles after `from` (degrees after top dead centre) to bottom
// dead centre, 180: nodes 2.5 degrees apart at top dead centre, the step
// growing by itself every 30 degrees as the gas cools and the chemistry
// slows, and every multiple of kGridMark a node. refinement 2 halves every
// step.
std::vector<double> crankGrid(double from, int refinement = 1);

}  // namespace adiabat::engine
