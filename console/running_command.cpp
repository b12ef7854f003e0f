// The command running at the pause, kept apart from the pause itself so that
// a program that takes interrupts without ever pausing links no pause.
#include "console/pause_command.h"

#include <atomic>
#include <ctime>

#include <sys/wait.h>
#include <unistd.h>

namespace adiabat {

namespace {

std::atomic<pid_t> command_pid{0};
std::atomic<int> command_has_group{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "the interrupt handler needs lock-free atomics");

}  // namespace

void setRunningCommand(pid_t child, bool own_group) {
  command_has_group.store(own_group ? 1 : 0);
  command_pid.store(child);
}

void clearRunningCommand() { command_pid.store(0); }

// One in the program's own process group got a signal from the terminal
// already. In a group of its own, what is left of it after a grace period is
// killed: a shell that catches the signal acts on it only when its current
// command ends. The shell is not reaped, so that the group's number stays its
// own.
void forwardToCommand(int signal_number, const siginfo_t* info) {
  const pid_t child = command_pid.load();
  if (child <= 0) return;
  if (!command_has_group.load()) {
    if (!info || info->si_code == SI_USER || info->si_code == SI_QUEUE) kill(child, signal_number);
    return;
  }
  kill(-child, signal_number);
  constexpr int kGraceMilliseconds = 1000, kStepMilliseconds = 10;
  for (int waited = 0; waited < kGraceMilliseconds; waited += kStepMilliseconds) {
    siginfo_t ended;
    ended.si_pid = 0;
    if (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == child) break;
    timespec step{0, kStepMilliseconds * 1000000L};
    nanosleep(&step, nullptr);
  }
  kill(-child, SIGKILL);
}

}  // namespace adiabat
