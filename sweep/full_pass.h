// A row with the full products: the pass's own charge and compression to
// state 2, then combustion and expansion on the full equilibrium.
#pragma once

#include <vector>

#include "sweep/sweep.h"

namespace adiabat {

// Fills row (phi, products and cycle set; not too rich) and pv if given.
// With `reuse`, keeps what rowAtSpeed needs.
void fullSweepPass(const Fuel& fuel, const CycleInputs& conditions, const SweepCycle& cycle, SweepRow& row, PvCycle* pv,
                   SweepPassWatcher* watcher, SweepNoxReuse* reuse = nullptr);

// The cycle's figures of a full pass, by the formulas of cycleFigures
// (expansion/expansion.h) and with its verdicts; fills full's path and end.
// state is the pass's charge and compression.
CycleFigures fullCycleFigures(const CycleState& state, const FuelProperties& fuel, FullPass& full,
                              bool combustion_valid, const ExpansionOptions& options,
                              equilibrium::EquilibriumObserver* observer = nullptr);

// States from V3 to V4 on a full pass's expansion, evenly spaced in ln V, both
// ends included (state 3 and the end of the expansion themselves); empty when
// there is no expansion or a state is not found.
std::vector<ExpansionPoint> fullExpansionCurve(const FullPass& full, int points = kExpansionCurvePoints);

}  // namespace adiabat
