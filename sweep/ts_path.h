// A cycle's path on the T-s diagram: the charge's compression, the end of
// combustion, the expansion and the products' cooling at bottom dead centre,
// the entropy per kg of charge on one absolute scale for charge and products.
#pragma once

#include <optional>
#include <string>

#include "fuel/fuel.h"
#include "pass/pass.h"
#include "sweep/sweep.h"

namespace adiabat {

// The standard entropy of a fuel's vapour at 298.15 K and 1 bar, J/(kmol K),
// by the sweep's name of it; nothing for a fuel it has none for (a blend, a
// fuel data file).
std::optional<double> vapourStandardEntropy(const std::string& fuel);

// Fills pv.ts from the pass's charge (state), the fuel and its expansion
// curve (the states pv.expansion keeps the volumes, pressures and
// temperatures of):
// the compression from state 1 to 2 (the charge's own entropy: its O2 and N2
// with their standard entropies, its fuel vapour from its heat capacity and
// standard entropy, and any burned gas's CO2, CO, H2O and H2), state 3 and the expansion to state 4 (the products'
// entropy, the full equilibrium's own on a full row), the products cooled at
// V1 from T4 to T1 (their composition at state 4 held), and state 1 again:
// the gas exchanged for a fresh charge. Leaves it empty for a fuel without a
// vapour entropy or a cycle without an expansion.
void takeTsPath(PvCycle& pv, const std::vector<ExpansionPoint>& curve, const CycleState& state, const Fuel& fuel);

}  // namespace adiabat
