// Console record layer: list output and input, edit formats, the pause,
// the end of the run and the diagnostics that end a run on bad input.
#pragma once

#include <cstddef>
#include <cstdio>
#include <initializer_list>

namespace adiabat {

// ---- Units -----------------------------------------------------------------

constexpr int kConsoleOutputUnit = -1;
constexpr int kConsoleInputUnit = -4;

// An input unit: the console or a file opened by name.
struct InputUnit;

// The console input unit (standard input, named "stdin").
InputUnit& consoleInput();

// Opens a file for reading as unit `number`; ends the run with diagnostic 29
// when it cannot be opened.
InputUnit& openInputFile(int number, const char* path);

// Diagnostic numbers.
enum Diagnostic {
  kEndOfFile = 24,
  kFileNotFound = 29,
  kListSyntaxError = 59,
  kInputConversionError = 64,
};

// Writes "severe (N): ..." for `unit` to standard error and ends the process
// with status N.
[[noreturn]] void failRun(Diagnostic number, const InputUnit& unit);

// Ends the run normally: pending output written, status 0.
[[noreturn]] void endRun();

// Waits for Enter; any other line typed is run as a command first.
void pauseRun();

// Console interrupts (SIGINT, SIGQUIT, SIGHUP) end the run with status 200.
void installInterruptHandlers();

// Redirects console reads and writes (tests); null restores the standard streams.
void setConsoleStreams(std::FILE* in, std::FILE* out);

// How a run ends, for programs that embed the layer. By default a failure
// writes its diagnostic line to standard error and exits with its number, the
// normal end exits with 0, and a line typed at the pause runs under /bin/sh.
// The two ending handlers must not return. Null members keep the default.
struct RunHandlers {
  void (*failed)(Diagnostic number, const char* text, int unit, const char* file) = nullptr;
  void (*ended)() = nullptr;
  void (*command)(const char* line) = nullptr;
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

// The 24-character list output field of a double (no terminator added).
void formatListNumber(double value, char field[kListNumberWidth]);

// ---- List input ---------------------------------------------------------------

// Reads one double from the console; a null value or a slash leaves it
// unchanged. True when the read supplied a value.
bool listRead(double& value);

// ---- Edit formats ---------------------------------------------------------------

// One item of an edit-format write: characters (for A) or a double (for F, E).
struct EditOutItem {
  EditOutItem(const char* text);
  EditOutItem(const char* chars, int length) : chars(chars), length(length), value(0.0) {}
  EditOutItem(double value) : chars(nullptr), length(0), value(value) {}
  const char* chars;
  int length;
  double value;
};

// Writes one edit-format statement, e.g. "(/'  Carbon  ',F6.1)", to the console.
void editWrite(const char* format, std::initializer_list<EditOutItem> items);

// One item of an edit-format read: a character buffer of `length` or a double.
struct EditInItem {
  EditInItem(char* chars, int length) : chars(chars), length(length), value(nullptr) {}
  EditInItem(double& value) : chars(nullptr), length(0), value(&value) {}
  char* chars;
  int length;
  double* value;
};

// Reads one edit-format statement from `unit`.
void editRead(InputUnit& unit, const char* format, std::initializer_list<EditInItem> items);

// Field editing, exposed for reuse and tests. Each writes exactly w characters.
void formatFixed(double value, int w, int d, char* field);
void formatExponent(double value, int w, int d, int scale, char* field);

// Reads a number from an F or E input field of the characters [field, field+w)
// with d implied decimals; false when it is not a number.
bool readNumberField(const char* field, int w, int d, double& value);

}  // namespace adiabat
