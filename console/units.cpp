// Units, records, the output buffer, the end of the run, the pause,
// diagnostics and interrupts.
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

#include "console/console.h"
#include "console/record_io.h"

namespace adiabat {

// An input unit reads its descriptor into a store and hands out the lines it
// holds; memory input is held whole from the start.
struct InputUnit {
  int number;
  std::string name;
  int fd;                      // -1: no descriptor (memory input, or not open)
  char* store;                 // where reads put the bytes
  std::size_t store_size;
  const char* data;            // the bytes held: [data + begin, data + end)
  std::size_t begin = 0, end = 0;
  std::size_t chunk = 0;       // the bytes asked of each read; 0 until the first
  bool ended = false;          // the descriptor has reported its end
  std::string long_record;     // a record longer than the store, up to the bound
};

namespace {

char console_store[1 << 16];
char file_store[1 << 13];
InputUnit console_in{kConsoleInputUnit, "stdin", STDIN_FILENO, console_store, sizeof console_store, console_store,
                     0, 0, 0, false, {}};
InputUnit file_unit{0, "", -1, file_store, sizeof file_store, file_store, 0, 0, 0, false, {}};

// The bytes a read asks for: a stdio stream's buffer size for the descriptor,
// so that a command run at the pause finds standard input where it always did.
std::size_t readChunk(int fd) {
  constexpr std::size_t kStdioBuffer = 8192;
  struct stat status;
  if (fstat(fd, &status) == 0 && status.st_blksize > 0 && static_cast<std::size_t>(status.st_blksize) < kStdioBuffer)
    return static_cast<std::size_t>(status.st_blksize);
  return kStdioBuffer;
}

void resetUnit(InputUnit& unit, int fd) {
  unit.fd = fd;
  unit.data = unit.store;
  unit.begin = unit.end = 0;
  unit.chunk = 0;
  unit.ended = false;
}

// ---- Console output ----------------------------------------------------------
//
// The statements wait in one buffer: [0, finished) holds finished statements,
// [finished, length) the one being written. An interrupt handler writes
// [0, finished) and nothing else, so that it never writes half a statement;
// while the main line writes the buffer out, a handler leaves the signal for
// it to act on when the write is done.

constexpr std::size_t kOutputBufferSize = 1 << 16;
char out_buffer[kOutputBufferSize];
std::size_t out_length = 0;
std::atomic<std::size_t> out_finished{0};
std::atomic<int> out_fd{STDOUT_FILENO};
std::atomic<int> writing_out{0};
std::atomic<int> deferred_signal{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the interrupt handler needs lock-free atomics");

// Writes all of [chars, chars + length); false when the descriptor fails.
// Safe in a signal handler.
bool writeAll(int fd, const char* chars, std::size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, chars, length);
    if (n > 0) {
      chars += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLOUT, 0};
      poll(&ready, 1, -1);
    } else {
      return false;  // nothing more can be written there
    }
  }
  return true;
}

extern "C" void onSignal(int signal_number);

// Writes [0, length) of the buffer out with a handler's signal held back; a
// failed write ends the run.
void writeBuffered(std::size_t length) {
  writing_out.store(1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const bool written = writeAll(out_fd.load(), out_buffer, length);
  std::memmove(out_buffer, out_buffer + length, out_length - length);
  out_length -= length;
  out_finished.store(0);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  writing_out.store(0);
  if (!written) failOutputWrite();
  if (int signal_number = deferred_signal.exchange(0)) onSignal(signal_number);
}

const char* diagnosticText(Diagnostic number) {
  switch (number) {
    case kEndOfFile: return "end-of-file during read";
    case kFileNotFound: return "file not found";
    case kWriteError: return "error during write";
    case kListSyntaxError: return "list-directed I/O syntax error";
    case kInputConversionError: return "input conversion error";
  }
  return "I/O error";
}

std::string pause_line;

RunHandlers handlers;

// The command running at the pause, for the interrupt handler: its process,
// and whether it leads a process group of its own.
std::atomic<pid_t> command_pid{0};
std::atomic<int> command_has_group{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "the interrupt handler needs lock-free atomics");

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
  const char* shell = handlers.shell ? handlers.shell : "/bin/sh";
  const bool own_group = !inTerminalForeground();
  sigset_t interrupts, kept;
  sigemptyset(&interrupts);
  for (int signal_number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&interrupts, signal_number);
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
  // Interrupts wait until the handler knows the command, then go to it too.
  sigprocmask(SIG_BLOCK, &interrupts, &kept);
  posix_spawnattr_setsigmask(&attributes, &kept);
  pid_t child = 0;
  const int error = posix_spawn(&child, shell, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (error == 0) {
    command_has_group.store(own_group ? 1 : 0);
    command_pid.store(child);
  }
  sigprocmask(SIG_SETMASK, &kept, nullptr);
  if (error != 0) {
    sayCommandNotStarted(shell, error);
    return;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  command_pid.store(0);
}

// Keeps a part of a long record: at most one character beyond the bound,
// which tells a final CR from a cut record.
void keepPart(InputUnit& unit, const char* chars, std::size_t length, bool& cut) {
  constexpr std::size_t kKept = kMaxRecordLength + 1;
  if (unit.long_record.capacity() < kKept) unit.long_record.reserve(kKept);
  std::size_t room = kKept - unit.long_record.size();
  if (length > room) {
    cut = true;
    length = room;
  }
  unit.long_record.append(chars, length);
}

}  // namespace

void setRunHandlers(const RunHandlers& replacement) { handlers = replacement; }

InputUnit& consoleInput() { return console_in; }

void setConsoleStreams(const ConsoleStreams& streams) {
  flushConsoleOutput();
  out_length = out_finished.load();  // nothing of an unfinished statement
  out_fd.store(streams.output);
  resetUnit(console_in, streams.text ? -1 : streams.input);
  console_in.long_record.clear();
  if (streams.text) {
    console_in.data = streams.text;
    console_in.end = streams.text_size;
  }
}

void flushConsoleOutput() {
  std::size_t finished = out_finished.load();
  if (finished > 0) writeBuffered(finished);
}

InputUnit& openInputFile(int number, const char* path) {
  if (file_unit.fd >= 0) close(file_unit.fd);
  file_unit.number = number;
  file_unit.name = path;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  resetUnit(file_unit, fd);
  file_unit.long_record.clear();
  if (fd < 0) failRun(kFileNotFound, file_unit);
  return file_unit;
}

bool readRecord(InputUnit& unit, Record& record) {
  bool long_record = false;
  bool cut = false;  // characters beyond kMaxRecordLength + 1 were dropped
  for (;;) {
    const char* start = unit.data + unit.begin;
    std::size_t held = unit.end - unit.begin;
    const char* line_end = static_cast<const char*>(std::memchr(start, '\n', held));
    if (line_end || unit.fd < 0 || unit.ended) {
      if (!line_end && held == 0 && !long_record) return false;
      std::size_t length = line_end ? static_cast<std::size_t>(line_end - start) : held;
      unit.begin += line_end ? length + 1 : length;
      if (long_record) {
        keepPart(unit, start, length, cut);
        start = unit.long_record.data();
        length = unit.long_record.size();
      }
      if (!cut && length > 0 && start[length - 1] == '\r') --length;
      if (length > kMaxRecordLength) {
        length = kMaxRecordLength;
        cut = true;
      }
      record = Record{start, length, cut};
      return true;
    }
    // No complete line is held: the read may wait for the user.
    if (&unit == &console_in) flushConsoleOutput();
    if (unit.chunk == 0) unit.chunk = readChunk(unit.fd);
    if (unit.begin > 0) {
      std::memmove(unit.store, unit.store + unit.begin, held);
      unit.begin = 0;
      unit.end = held;
    }
    if (unit.store_size - unit.end < unit.chunk) {  // a line longer than the store
      if (!long_record) unit.long_record.clear();
      keepPart(unit, unit.store, unit.end, cut);
      long_record = true;
      unit.end = 0;
    }
    ssize_t n = read(unit.fd, unit.store + unit.end, unit.chunk);
    if (n > 0) {
      unit.end += static_cast<std::size_t>(n);
    } else if (n == 0) {
      unit.ended = true;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready{unit.fd, POLLIN, 0};
      poll(&ready, 1, -1);
    } else if (errno != EINTR) {
      // A file that cannot be read (a directory, an I/O error) is not found;
      // the console's input ends.
      if (&unit != &console_in) failRun(kFileNotFound, unit);
      unit.ended = true;
    }
  }
}

char* outputRoom(std::size_t n) {
  if (out_length + n > kOutputBufferSize) {
    flushConsoleOutput();
    // Only a statement longer than the buffer gets here: its first part goes
    // out unfinished.
    if (out_length + n > kOutputBufferSize) writeBuffered(out_length);
  }
  return out_buffer + out_length;
}

void outputAdvance(std::size_t n) { out_length += n; }

void putOutput(const char* chars, std::size_t length) {
  while (length > 0) {
    std::size_t part = length < kMaxOutputRoom ? length : kMaxOutputRoom;
    std::memcpy(outputRoom(part), chars, part);
    out_length += part;
    chars += part;
    length -= part;
  }
}

void endRecord() {
  *outputRoom(1) = '\n';
  ++out_length;
}

void endStatement() { out_finished.store(out_length, std::memory_order_release); }

namespace {

// Hands the failure to the run's handler, then says it and ends the run.
[[noreturn]] void failUnit(Diagnostic number, int unit, const char* name) {
  if (handlers.failed) handlers.failed(number, diagnosticText(number), unit, name);
  std::fprintf(stderr, "severe (%d): %s, unit %d, file %s\n", static_cast<int>(number), diagnosticText(number), unit,
               name);
  std::fflush(stderr);
  std::exit(static_cast<int>(number));
}

}  // namespace

void failRun(Diagnostic number, const InputUnit& unit) {
  flushConsoleOutput();
  failUnit(number, unit.number, unit.name.c_str());
}

void failOutputWrite() { failUnit(kWriteError, kConsoleOutputUnit, "stdout"); }

void reserveStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, as those below it are open.
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

void endRun() {
  flushConsoleOutput();
  if (handlers.ended) handlers.ended();
  std::exit(0);
}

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
    (handlers.command ? handlers.command : runCommand)(pause_line.c_str());
  }
}

namespace {

// Sends an interrupt on to the command running at the pause. One in the
// program's own process group got a signal from the terminal already. In a
// group of its own, what is left of it after a grace period is killed: a
// shell that catches the signal acts on it only when its current command
// ends. The shell is not reaped, so that the group's number stays its own.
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

extern "C" void onSignalFrom(int signal_number, siginfo_t* info, void*) {
  forwardToCommand(signal_number, info);
  onSignal(signal_number);
}

extern "C" void onSignal(int signal_number) {
  if (writing_out.load()) {
    deferred_signal.store(signal_number);
    return;
  }
  std::size_t finished = out_finished.load(std::memory_order_acquire);
  writeAll(out_fd.load(), out_buffer, finished);
  if (signal_number == SIGTERM) endBySignal(SIGTERM);
  static const char kControlC[] = "error (200): program aborting due to control-C event\n";
  static const char kControlBreak[] = "error (200): program aborting due to control-BREAK event\n";
  static const char kWindowClose[] = "error (200): program aborting due to window-CLOSE event\n";
  if (signal_number == SIGQUIT)
    writeAll(STDERR_FILENO, kControlBreak, sizeof kControlBreak - 1);
  else if (signal_number == SIGHUP)
    writeAll(STDERR_FILENO, kWindowClose, sizeof kWindowClose - 1);
  else
    writeAll(STDERR_FILENO, kControlC, sizeof kControlC - 1);
  _exit(200);
}

}  // namespace

void endBySignal(int signal_number) {
  struct sigaction fallback;
  std::memset(&fallback, 0, sizeof fallback);
  fallback.sa_handler = SIG_DFL;
  sigaction(signal_number, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // not reached
}

void installInterruptHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = onSignalFrom;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : {SIGINT, SIGQUIT, SIGHUP}) sigaction(signal_number, &action, nullptr);
  // A run started with SIGTERM ignored keeps ignoring it.
  struct sigaction term;
  if (sigaction(SIGTERM, nullptr, &term) == 0 && term.sa_handler != SIG_IGN) sigaction(SIGTERM, &action, nullptr);
}

}  // namespace adiabat
