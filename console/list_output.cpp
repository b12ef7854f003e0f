// List output: records of up to 80 characters, texts and 24-character number fields.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/field_text.h"
#include "console/record_io.h"

namespace adiabat {

namespace {

// Rewrites C's exponent ("e-06") as the letter E, its sign and three digits.
int exponentForm(double value, char* out) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15e", value);
  char* e = std::strchr(buffer, 'e');
  int exponent = std::atoi(e + 1);
  int mantissa = static_cast<int>(e - buffer);
  std::memcpy(out, buffer, static_cast<std::size_t>(mantissa));
  return mantissa + std::snprintf(out + mantissa, 8, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
}

}  // namespace

void formatListNumber(double value, char field[kListNumberWidth]) {
  char text[48];
  if (nonFiniteField(value, kListNumberWidth, field)) return;
  if (value == 0.0) {
    rightJustify("0.000000000000000E+000", 22, kListNumberWidth, field);
    return;
  }
  // The decimal exponent of the value rounded to 15 significant digits.
  char rounded[32];
  std::snprintf(rounded, sizeof rounded, "%.14e", value);
  int exponent = std::atoi(std::strchr(rounded, 'e') + 1);
  if (exponent >= -1 && exponent <= 14) {
    int length = std::snprintf(text, sizeof text, "%.*f", 14 - exponent, value);
    if (exponent == 14) text[length++] = '.';
    rightJustify(text, length, kListNumberWidth - 5, field);
    std::memset(field + kListNumberWidth - 5, ' ', 5);
    return;
  }
  int length = exponentForm(value, text);
  rightJustify(text, length, kListNumberWidth, field);
}

void listWrite(std::initializer_list<ListItem> items) {
  static std::string record;  // reused: grows only for a text wider than a record
  record.clear();
  int room = kRecordWidth;
  bool at_start = true;
  auto newRecord = [&] {
    emitRecord(record.data(), record.size());
    record.clear();
    room = kRecordWidth;
    at_start = true;
  };
  for (const ListItem& item : items) {
    if (item.text) {
      int text_length = static_cast<int>(std::strlen(item.text));
      if (!at_start && text_length > room) newRecord();
      if (at_start) {
        record.push_back(' ');
        --room;
      }
      record.append(item.text, static_cast<std::size_t>(text_length));
      room -= text_length;
    } else {
      if (room < kListNumberWidth) newRecord();
      char field[kListNumberWidth];
      formatListNumber(item.value, field);
      record.append(field, kListNumberWidth);
      room -= kListNumberWidth;
    }
    at_start = false;
  }
  emitRecord(record.data(), record.size());
  endStatement();
}

}  // namespace adiabat
