// A row of the engine cycle by crank angle: its charge at state 1 as its
// pass makes it (residual gas and EGR in it), the two zones on its product
// model (zones/zones.h), and the cycle from -180 to +180 degrees
// (cylinder/cycle.h); with --residual auto the gas exchange from the
// cycle's state at +180 degrees.
#pragma once

#include <vector>

#include "cylinder/cycle.h"
#include "sweep/sweep.h"

namespace adiabat {

// What an engine row computed, for a trace.
struct EnginePass {
  CycleState state;  // the charge at state 1 (its compression not run)
  bool run = false;  // the cycle was run: settings and figures are its
  cylinder::Settings settings;  // as the cycle ran, the start found with mbt
  cylinder::Figures figures;
  bool mbt = false;     // the start was searched for
  bool at_end = false;  // and found at an end of the search
  std::vector<cylinder::CrankStep> crank;  // with a watcher: every step
};

// The search of --burn-start mbt, degrees after top dead centre.
constexpr double kMbtFrom = -60.0;
constexpr double kMbtTo = 10.0;

// The row of `request` (an engine cycle's) into `row`, whose phi, products and
// cycle are set and which is not too rich; with `crank`, the cycle's steps;
// with `pv` (its row's columns and heat set), its P-V cycle: the closed path
// by crank angle, state 1 and V2 the model charge's as an ideal row's. A
// watcher sees the gas exchange's cycles and the finished pass.
void engineSweepPass(const Fuel& fuel, const RowSpec& request, SweepRow& row, PvCycle* pv, SweepPassWatcher* watcher,
                     std::vector<cylinder::CrankStep>* crank);

// The cycle's settings for `request` at the charge's state 1 (T1, V1 of the
// model's charge) and fresh fuel energy n M LCV, J.
cylinder::Settings engineSettings(const RowSpec& request, double T1, double V1, double fuel_energy);

}  // namespace adiabat
