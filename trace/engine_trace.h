// The trace of an engine cycle's row (see trace.h): its inputs, the charge
// at state 1 and the cylinder's, the model's terms at a few crank angles
// (-180, the burn's start, the step nearest CA50, top dead centre, +180),
// the figures with their formulas and the cylinder's energy balance, and
// with --residual auto the gas exchange's cycles.
#pragma once

#include <string>

#include "sweep/sweep.h"

namespace adiabat {

// The trace of the engine row of `spec` (tracePass's).
std::string traceEnginePass(const Fuel& fuel, const RowSpec& spec, SweepRow* row);

}  // namespace adiabat
