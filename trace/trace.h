// A step-by-step account of one pass, in plain text: the inputs and the fuel,
// the charge and its compression, every Newton step on the temperature with
// every dissociation solution inside it, the end state with its balances, and
// with the cycle its work terms and the search for T4. Every number carries
// its unit and is written in its shortest form that reads back as the same
// double, so the table's digits can be reproduced from it by hand.
#pragma once

#include <string>

#include "sweep/sweep.h"

namespace adiabat {

// Runs the pass through sweepPass, the table's own path, watching every step,
// and returns its trace; the row the table would hold goes to `row` if given.
std::string tracePass(Fuel& fuel, const CycleInputs& conditions, double phi, bool dissociation,
                      const SweepCycle& cycle, SweepRow* row = nullptr);

}  // namespace adiabat
