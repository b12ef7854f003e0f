// A step-by-step account of one pass, in plain text: the inputs and the fuel,
// the charge and its compression, every Newton step on the temperature with
// every dissociation solution inside it, the end state with its balances, and
// with the cycle its work terms and the search for T4; or, for the full
// products, every equilibrium solution on the way. Every number carries
// its unit and is written in its shortest form that reads back as the same
// double, so the table's digits can be reproduced from it by hand.
#pragma once

#include <string>

#include "sweep/sweep.h"

namespace adiabat {

// Runs the pass through sweepPass, the table's own path, watching every step,
// and returns its trace; the row the table would hold goes to `row` if given.
// A full row's trace shows every equilibrium solution: the element
// potentials' iterations, the amounts, and each reaction's equilibrium
// constant against the amounts' quotient.
std::string tracePass(const Fuel& fuel, const RowSpec& spec, SweepRow* row = nullptr);

}  // namespace adiabat
