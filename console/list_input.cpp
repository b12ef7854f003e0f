// List input: one value from free-form console text.
#include <cstddef>

#include "console/console.h"
#include "console/number_text.h"
#include "console/records_in.h"

namespace adiabat {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSeparator(char c) { return isBlank(c) || c == ',' || c == '/'; }
bool isLogicalLetter(char c) { return c == 'T' || c == 't' || c == 'F' || c == 'f'; }

}  // namespace

bool listRead(double& value) {
  InputUnit& unit = consoleInput();
  Record record;
  std::size_t p = 0;
  for (;;) {
    if (!readRecord(unit, record)) failRun(kEndOfFile, unit);
    p = 0;
    while (p < record.length && isBlank(record.chars[p])) ++p;
    if (p < record.length) break;  // empty lines and lines of blanks are skipped
  }
  const char* line = record.chars;
  // A comma before any value is a null value; a slash ends the read.
  if (line[p] == ',' || line[p] == '/') return false;

  std::size_t end = p;
  while (end < record.length && !isSeparator(line[end])) ++end;
  const char* token = line + p;
  std::size_t length = end - p;

  // r* (r null values) or r*c (c repeated r times).
  std::size_t digits = 0;
  while (digits < length && token[digits] >= '0' && token[digits] <= '9') ++digits;
  if (digits > 0 && digits < length && token[digits] == '*') {
    bool positive = false;
    for (std::size_t i = 0; i < digits; ++i) positive = positive || token[i] != '0';
    if (!positive) failRun(kListSyntaxError, unit);
    token += digits + 1;
    length -= digits + 1;
    if (length == 0) return false;
  }

  if (token[0] == '\'' || token[0] == '"') failRun(kInputConversionError, unit);
  if (isLogicalLetter(token[0]) || (token[0] == '.' && length > 1 && isLogicalLetter(token[1]))) {
    char letter = token[0] == '.' ? token[1] : token[0];
    value = (letter == 'T' || letter == 't') ? -1.0 : 0.0;
    return true;
  }
  double number = 0.0;
  if (!parseNumberText(token, length, -1, number)) failRun(kListSyntaxError, unit);
  value = number;
  return true;
}

}  // namespace adiabat
