// The pause, and the command a line typed at it runs.
#include "console/pause_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

#include "console/console.h"
#include "console/output_buffer.h"
#include "console/records_in.h"
#include "console/run_end.h"
#include "console/signals.h"

namespace adiabat {

namespace {

std::string pause_line;

// Whether the program is in the foreground of its controlling terminal. A
// command started there stays in the program's process group, so that it can
// read the terminal and a control-C reaches it and the program together.
bool inTerminalForeground() {
  int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  const bool foreground = tcgetpgrp(tty) == getpgrp();
  close(tty);
  return foreground;
}

void sayCommandNotStarted(const char* shell, int error) {
  std::fprintf(stderr, "adiabat: command not started: %s: %s\n", shell, std::strerror(error));
  std::fflush(stderr);
}

// Runs `line` under the shell and waits for it. Elsewhere than in the
// terminal's foreground the command leads a process group of its own, so that
// an interrupt sent on to it reaches every process it started. Not system():
// it ignores SIGINT and SIGQUIT in the caller while the command runs, and an
// interrupt must end the run at the pause as anywhere else.
void runCommand(const char* line) {
  const char* shell = runHandlers().shell ? runHandlers().shell : "/bin/sh";
  const bool own_group = !inTerminalForeground();
  const sigset_t interrupts = handledSignalSet(SignalScope::kConsole);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigdefault(&attributes, &interrupts);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (own_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  posix_spawnattr_setflags(&attributes, flags);
  char sh[] = "sh", dash_c[] = "-c";
  char* argv[] = {sh, dash_c, const_cast<char*>(line), nullptr};
  pid_t child = 0;
  int error = 0;
  {
    // Signals wait until the handler knows the command, then go to it too.
    SignalsHeld held(SignalScope::kEvery);
    posix_spawnattr_setsigmask(&attributes, &held.kept());
    error = posix_spawn(&child, shell, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error == 0) {
      setRunningCommand(child, own_group);
    }
  }
  if (error != 0) {
    sayCommandNotStarted(shell, error);
    return;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  clearRunningCommand();
}

}  // namespace

void pauseRun() {
  static const char kNotice[] = " Paused: type a command, or press Enter alone to continue.";
  for (;;) {
    putOutput(kNotice, sizeof kNotice - 1);
    endRecord();
    endStatement();
    Record line;
    if (!readRecord(consoleInput(), line) || line.length == 0) return;
    flushConsoleOutput();
    std::fflush(nullptr);
    if (line.cut) {
      // Not a command to run in part.
      std::fprintf(stderr, "adiabat: command longer than %zu characters not run\n", kMaxRecordLength);
      std::fflush(stderr);
      continue;
    }
    pause_line.assign(line.chars, line.length);
    (runHandlers().command ? runHandlers().command : runCommand)(pause_line.c_str());
  }
}

}  // namespace adiabat
