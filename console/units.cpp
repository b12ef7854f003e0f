// Units, records, the end of the run, the pause, diagnostics and interrupts.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/console.h"
#include "console/record_io.h"

namespace adiabat {

struct InputUnit {
  int number;
  std::FILE* stream;
  std::string name;
};

namespace {

InputUnit console_in{kConsoleInputUnit, nullptr, "stdin"};
InputUnit file_unit{0, nullptr, ""};
std::FILE* console_out = nullptr;

std::FILE* outStream() { return console_out ? console_out : stdout; }

// Output of the statement being written.
char statement[8192];
std::size_t statement_length = 0;

void flushStatement() {
  if (statement_length > 0) {
    std::fwrite(statement, 1, statement_length, outStream());
    statement_length = 0;
  }
}

const char* diagnosticText(Diagnostic number) {
  switch (number) {
    case kEndOfFile: return "end-of-file during read";
    case kFileNotFound: return "file not found";
    case kListSyntaxError: return "list-directed I/O syntax error";
    case kInputConversionError: return "input conversion error";
  }
  return "I/O error";
}

std::string pause_line;

RunHandlers handlers;

void runCommand(const char* line) {
  pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", line, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace

void setRunHandlers(const RunHandlers& replacement) { handlers = replacement; }

InputUnit& consoleInput() {
  if (!console_in.stream) console_in.stream = stdin;
  return console_in;
}

void setConsoleStreams(std::FILE* in, std::FILE* out) {
  console_in.stream = in ? in : stdin;
  console_out = out;
}

InputUnit& openInputFile(int number, const char* path) {
  if (file_unit.stream) std::fclose(file_unit.stream);
  file_unit.number = number;
  file_unit.name = path;
  file_unit.stream = std::fopen(path, "r");
  if (!file_unit.stream) failRun(kFileNotFound, file_unit);
  return file_unit;
}

bool readRecord(InputUnit& unit, std::string& line) {
  std::FILE* in = unit.number == kConsoleInputUnit ? consoleInput().stream : unit.stream;
  line.clear();
  int c = getc_unlocked(in);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    line.push_back(static_cast<char>(c));
    c = getc_unlocked(in);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void emitRecord(const char* chars, std::size_t length) {
  if (statement_length + length + 1 > sizeof statement) flushStatement();
  if (length + 1 > sizeof statement) {
    std::fwrite(chars, 1, length, outStream());
    std::fputc('\n', outStream());
    return;
  }
  std::memcpy(statement + statement_length, chars, length);
  statement_length += length;
  statement[statement_length++] = '\n';
}

void endStatement() {
  flushStatement();
  std::fflush(outStream());
}

void failRun(Diagnostic number, const InputUnit& unit) {
  endStatement();
  if (handlers.failed) handlers.failed(number, diagnosticText(number), unit.number, unit.name.c_str());
  std::fprintf(stderr, "severe (%d): %s, unit %d, file %s\n", static_cast<int>(number), diagnosticText(number),
               unit.number, unit.name.c_str());
  std::fflush(stderr);
  std::exit(static_cast<int>(number));
}

void endRun() {
  endStatement();
  if (handlers.ended) handlers.ended();
  std::exit(0);
}

void pauseRun() {
  static const char kNotice[] = " Paused: type a command, or press Enter alone to continue.";
  constexpr std::size_t kMaxCommand = 1024;
  for (;;) {
    emitRecord(kNotice, sizeof kNotice - 1);
    endStatement();
    if (!readRecord(consoleInput(), pause_line) || pause_line.empty()) return;
    if (pause_line.size() > kMaxCommand) pause_line.resize(kMaxCommand);
    std::fflush(nullptr);
    (handlers.command ? handlers.command : runCommand)(pause_line.c_str());
  }
}

namespace {

void writeAll(const char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0) {
    ssize_t n = write(STDERR_FILENO, text, length);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

extern "C" void onInterrupt(int signal_number) {
  const char* message = "error (200): program aborting due to control-C event\n";
  if (signal_number == SIGQUIT) message = "error (200): program aborting due to control-BREAK event\n";
  if (signal_number == SIGHUP) message = "error (200): program aborting due to window-CLOSE event\n";
  writeAll(message);
  _exit(200);
}

}  // namespace

void installInterruptHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGQUIT);
  sigaddset(&action.sa_mask, SIGHUP);
  for (int signal_number : {SIGINT, SIGQUIT, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

}  // namespace adiabat
