// The console output buffer.
//
// The statements wait in one buffer: [0, finished) holds finished statements,
// [finished, length) the one being written. An interrupt handler writes
// [0, finished) and nothing else, so that it never writes half a statement;
// while the main line writes the buffer out, a handler leaves the signal for
// it to act on when the write is done.
#include "console/output_buffer.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

#include "console/console.h"
#include "console/interrupts.h"
#include "console/records_in.h"

namespace adiabat {

namespace {

constexpr std::size_t kOutputBufferSize = 1 << 16;
char out_buffer[kOutputBufferSize];
std::size_t out_length = 0;
std::atomic<std::size_t> out_finished{0};
std::atomic<int> out_fd{STDOUT_FILENO};
std::atomic<int> writing_out{0};
std::atomic<int> deferred_signal{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the interrupt handler needs lock-free atomics");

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
  if (int signal_number = deferred_signal.exchange(0)) actOnInterrupt(signal_number);
}

}  // namespace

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

bool writeFinishedStatementsOnSignal(int signal_number) {
  if (writing_out.load()) {
    deferred_signal.store(signal_number);
    return false;
  }
  std::size_t finished = out_finished.load(std::memory_order_acquire);
  writeAll(out_fd.load(), out_buffer, finished);
  return true;
}

void setConsoleStreams(const ConsoleStreams& streams) {
  flushConsoleOutput();
  out_length = out_finished.load();  // nothing of an unfinished statement
  out_fd.store(streams.output);
  resetConsoleInput(streams);
}

void flushConsoleOutput() {
  std::size_t finished = out_finished.load();
  if (finished > 0) writeBuffered(finished);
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

}  // namespace adiabat
