// The trace of a pass with the full products (see trace.h).
#pragma once

#include <string>

#include "sweep/sweep.h"

namespace adiabat {

// The cycle's first lines in either trace: W12, Q and the Otto efficiency.
std::string cycleOpeningLines(const CycleState& state, const CycleFigures& figures);

// The trace of the full row of `spec` (tracePass's).
std::string traceFullPass(const Fuel& fuel, const RowSpec& spec, SweepRow* row);

}  // namespace adiabat
