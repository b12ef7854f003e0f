// Input records: the console input unit and the fuel data file, read into a
// store and handed out line by line.
#include "console/records_in.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace adiabat {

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

InputUnit& consoleInput() { return console_in; }

void resetConsoleInput(const ConsoleStreams& streams) {
  resetUnit(console_in, streams.text ? -1 : streams.input);
  console_in.long_record.clear();
  if (streams.text) {
    console_in.data = streams.text;
    console_in.end = streams.text_size;
  }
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

}  // namespace adiabat
