// The burned gas down the expansion stroke: its states on the shifting
// isentrope from state 3 at the crank grid's angles (engine.h), computed
// once for a row and shared by every engine speed.
#pragma once

#include <vector>

#include "equilibrium/expansion.h"
#include "gas/gas_state.h"

namespace adiabat::engine {

// One state of the gas on the grid.
struct CrankNode {
  double theta = 0.0;  // degrees after top dead centre
  gas::State gas;
};

struct CrankPath {
  equilibrium::Status status = equilibrium::Status::noSolution;
  double V2 = 0.0;  // m^3
  double r = 0.0;   // V1 / V2
  double rod_ratio = 0.0;
  // From state 3 (theta 0, or where V = V3 at constant pressure) to bottom
  // dead centre, on the grid after it.
  std::vector<CrankNode> nodes;
  int refinement = 1;
};

// The shifting isentrope of `shifting` (its state 3 and V4 = V1) on the crank
// of rod ratio Rc with V2 at top dead centre: each state found on the path
// (gas::stateOnPath) from a temperature extrapolated from the last nodes,
// started from the last solution. refinement 2 halves every step of the grid.
CrankPath crankPath(const equilibrium::ExpansionPath& shifting, double V2, double rod_ratio, int refinement = 1);

}  // namespace adiabat::engine
