// The command run at the pause, as the interrupt handler sees it.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace adiabat {

// The command now running at the pause: its process, and whether it leads a
// process group of its own; cleared when it has ended.
void setRunningCommand(pid_t child, bool own_group);
void clearRunningCommand();

// Sends an interrupt on to the command running at the pause, if one is.
// Async-signal-safe.
void forwardToCommand(int signal_number, const siginfo_t* info);

}  // namespace adiabat
