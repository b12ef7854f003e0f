// The trace of a pass with the full products (see trace.h).
#pragma once

#include <string>

#include "sweep/sweep.h"

namespace adiabat {

// The cycle's first lines in either trace: W12, Q and the Otto efficiency.
std::string cycleOpeningLines(const CycleState& state, const CycleFigures& figures);

// The inputs' line of the compression in either trace: the ratio and the
// index, or isentropic.
std::string compressionInputLine(const CycleState& state);

// The row's ratio in a trace's title: "phi = 0.9", or "lambda = 1.1 (phi =
// 1 / lambda = 0.9090909090909091)".
std::string ratioText(const RowSpec& spec);

// The trace of the full row of `spec` (tracePass's).
std::string traceFullPass(const Fuel& fuel, const RowSpec& spec, SweepRow* row);

}  // namespace adiabat
