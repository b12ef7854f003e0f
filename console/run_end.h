// The run's handlers, for the pause's command runner.
#pragma once

#include "console/console.h"

namespace adiabat {

// The handlers setRunHandlers gave; null members keep the default.
const RunHandlers& runHandlers();

}  // namespace adiabat
