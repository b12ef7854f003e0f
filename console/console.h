// Console record layer: list output and input, edit formats, the pause,
// the end of the run and the diagnostics that end a run on bad input.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "console/edit_format.h"

namespace adiabat {

// ---- Units -----------------------------------------------------------------

constexpr int kConsoleOutputUnit = -1;
constexpr int kConsoleInputUnit = -4;

// An input unit: the console or a file opened by name.
struct InputUnit;

// The console input unit (standard input, named "stdin").
InputUnit& consoleInput();

// Opens a file for reading as unit `number` (close-on-exec); ends the run
// with diagnostic 29 when it cannot be opened, or later cannot be read.
InputUnit& openInputFile(int number, const char* path);

// The most characters of a record a read keeps; the rest of a longer line is
// read and dropped.
constexpr std::size_t kMaxRecordLength = std::size_t{1} << 20;

// Diagnostic numbers.
enum Diagnostic {
  kEndOfFile = 24,
  kFileNotFound = 29,
  kWriteError = 38,
  kListSyntaxError = 59,
  kInputConversionError = 64,
};

// Writes "severe (N): ..." for `unit` to standard error and ends the process
// with status N.
[[noreturn]] void failRun(Diagnostic number, const InputUnit& unit);

// Writes "severe (38): error during write, unit -1, file stdout" to standard
// error and ends the process with status 38: standard output cannot be
// written. A failed write of the console output ends the run this way.
[[noreturn]] void failOutputWrite();

// Opens /dev/null on any of the descriptors 0 to 2 that is closed, so that no
// file opened later takes its place: for reading, so that a write to a
// standard output that was closed still fails. Called first thing.
void reserveStandardDescriptors();

// Ends the run normally: pending output written, status 0.
[[noreturn]] void endRun();

// Waits for Enter; any other line typed is run as a command first. A line
// longer than kMaxRecordLength, or a command that cannot be started, is
// reported in one line on standard error, and the pause asks again.
void pauseRun();

// The console's signals (console/signals.h) write the finished statements;
// then an interrupt (SIGINT, SIGQUIT, SIGHUP) writes its line and ends the run
// with status 200, and SIGTERM ends the process as SIGTERM does. Each is first
// sent on to a command running at the pause.
void installInterruptHandlers();

// Where the console reads and writes: by default standard input and output.
// Console output waits in a buffer and is written before a read that would
// wait for input, before a pause command, a diagnostic or an interrupt line,
// at the end of the run and when the buffer is full.
struct ConsoleStreams {
  int input = 0;                 // the descriptor read, when `text` is null
  const char* text = nullptr;    // else the whole console input, read in place
  std::size_t text_size = 0;
  int output = 1;                // the descriptor written
};

// Redirects the console (tests, fuzzers, programs that embed the layer). The
// finished statements go to the old output first; buffered input is dropped.
void setConsoleStreams(const ConsoleStreams& streams);

// Writes the finished statements now.
void flushConsoleOutput();

// How a run ends, for programs that embed the layer. By default a failure
// writes its diagnostic line to standard error and exits with its number, the
// normal end exits with 0, and a line typed at the pause runs as
// `/bin/sh -c LINE`. The two ending handlers must not return. Null members
// keep the default.
struct RunHandlers {
  void (*failed)(Diagnostic number, const char* text, int unit, const char* file) = nullptr;
  void (*ended)() = nullptr;
  void (*command)(const char* line) = nullptr;
  const char* shell = nullptr;  // the interpreter of the default command runner
};
void setRunHandlers(const RunHandlers& handlers);

// ---- List output -------------------------------------------------------------

constexpr int kRecordWidth = 80;
constexpr int kListNumberWidth = 24;

// One item of a list output statement: a text or a double.
struct ListItem {
  ListItem(const char* text) : text(text), value(0.0) {}
  ListItem(double value) : text(nullptr), value(value) {}
  const char* text;
  double value;
};

// Writes one list output statement to the console.
void listWrite(std::initializer_list<ListItem> items);

// The records the same statement would write, each with its line end.
std::string listText(std::initializer_list<ListItem> items);

// The 24-character list output field of a double (no terminator added).
void formatListNumber(double value, char field[kListNumberWidth]);

// ---- List input ---------------------------------------------------------------

// Reads one double from the console; a null value or a slash leaves it
// unchanged. True when the read supplied a value.
bool listRead(double& value);

// ---- Edit formats ---------------------------------------------------------------
//
// Every mismatch between a format and its items (an item of the wrong kind,
// an A item whose length is not the width, items left over, an output-only
// descriptor in a read, E without 1P in a write) ends the program with a
// message naming the format.

enum class EditItemKind : unsigned char { kChars, kDouble };

// One item of an edit-format write: characters (for Aw, exactly w) or a double (for F, E).
struct EditOutItem {
  EditOutItem(const char* text);
  EditOutItem(const char* chars, int length) : kind(EditItemKind::kChars), chars(chars), length(length) {}
  EditOutItem(double value) : kind(EditItemKind::kDouble), value(value) {}
  EditItemKind kind;
  const char* chars = nullptr;
  int length = 0;
  double value = 0.0;
};

// Writes one edit-format statement to the console.
void editWrite(const EditFormat& format, std::initializer_list<EditOutItem> items);

// One item of an edit-format read: a character buffer of `length` (for Aw,
// exactly w) or a double (for F, E).
struct EditInItem {
  EditInItem(char* chars, int length) : kind(EditItemKind::kChars), chars(chars), length(length) {}
  EditInItem(double& value) : kind(EditItemKind::kDouble), value(&value) {}
  EditItemKind kind;
  char* chars = nullptr;
  int length = 0;
  double* value = nullptr;
};

// Reads one edit-format statement from `unit`.
void editRead(InputUnit& unit, const EditFormat& format, std::initializer_list<EditInItem> items);

// Field editing, exposed for reuse and tests. Each writes exactly w
// characters, 1 <= w <= kMaxEditRecord and d >= 0 (else the program ends with
// a message). formatExponent is Ew.d under the scale factor 1P.
void formatFixed(double value, int w, int d, char* field);
void formatExponent(double value, int w, int d, char* field);

// Reads a number from an F or E input field of the characters [field, field+w)
// with d implied decimals; false when it is not a number.
bool readNumberField(const char* field, int w, int d, double& value);

}  // namespace adiabat
