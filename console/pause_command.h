// The command run at the pause, as the interrupt handler sees it.
#pragma once

#include <signal.h>

namespace adiabat {

// Sends an interrupt on to the command running at the pause, if one is.
// Async-signal-safe.
void forwardToCommand(int signal_number, const siginfo_t* info);

}  // namespace adiabat
