// Shared harness of the fuzz targets: the console fed from the fuzzer's bytes,
// its output thrown away, and a run's end turned into an exception.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "console/console.h"

namespace adiabat_fuzz {

// Thrown where the program would end its process.
struct RunEnded {
  int status;
};

inline void failed(adiabat::Diagnostic number, const char*, int, const char*) {
  switch (number) {
    case adiabat::kEndOfFile:
    case adiabat::kFileNotFound:
    case adiabat::kWriteError:
    case adiabat::kListSyntaxError:
    case adiabat::kInputConversionError:
      throw RunEnded{static_cast<int>(number)};
  }
  std::abort();  // a diagnostic the program does not define
}

inline void ended() { throw RunEnded{0}; }

inline void ignoreCommand(const char*) {}

// Installs the handlers and opens the sink for console output once.
inline void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  adiabat::RunHandlers handlers;
  handlers.failed = failed;
  handlers.ended = ended;
  handlers.command = ignoreCommand;
  adiabat::setRunHandlers(handlers);
}

// The console reads the bytes [data, data + size) in place and writes to /dev/null.
inline void consoleOnBytes(const std::uint8_t* data, std::size_t size) {
  static const int sink = open("/dev/null", O_WRONLY);
  adiabat::ConsoleStreams streams;
  streams.text = size > 0 ? reinterpret_cast<const char*>(data) : "";
  streams.text_size = size;
  streams.output = sink;
  adiabat::setConsoleStreams(streams);
}

// Back to standard input and output.
inline void consoleRestored() { adiabat::setConsoleStreams(adiabat::ConsoleStreams{}); }

// A file of the temporary directory that holds the latest bytes written to it.
class ScratchFile {
 public:
  ScratchFile() {
    const char* dir = std::getenv("TMPDIR");
    std::snprintf(path_, sizeof path_, "%s/adiabat-fuzz-XXXXXX", dir && *dir ? dir : "/tmp");
    int fd = mkstemp(path_);
    if (fd < 0) std::abort();
    close(fd);
  }
  ~ScratchFile() { unlink(path_); }
  const char* path() const { return path_; }
  void write(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path_, "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
  }

 private:
  char path_[4096];
};

}  // namespace adiabat_fuzz
