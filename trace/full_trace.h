// The trace of a pass with the full products (see trace.h).
#pragma once

#include <string>

#include "sweep/sweep.h"

namespace adiabat {

std::string traceFullPass(Fuel& fuel, const CycleInputs& conditions, double phi, const SweepCycle& cycle,
                          SweepRow* row);

}  // namespace adiabat
