// List output: records of up to 80 characters, texts and 24-character number fields.
#include <cmath>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/field_text.h"
#include "console/output_buffer.h"
#include "text/numbers.h"

namespace adiabat {

namespace {

// Magnitudes whose 15 significant digits have a decimal exponent from -1 to
// 14 are written in fixed-point form: from the smallest double that rounds
// up to 0.1 (0.09999999999999995004) to below 999999999999999.5, which
// rounds (to even) to 10^15.
constexpr double kFixedLow = 0x1.9999999999996p-4;
constexpr double kFixedHigh = 999999999999999.5;

}  // namespace

void formatListNumber(double value, char field[kListNumberWidth]) {
  if (nonFiniteField(value, kListNumberWidth, field)) return;
  if (value == 0.0) {
    std::memcpy(field, "  0.000000000000000E+000", kListNumberWidth);
    return;
  }
  const double magnitude = std::fabs(value);
  char digits[32];
  char text[kListNumberWidth];
  int length = 0;
  if (value < 0.0) text[length++] = '-';
  if (magnitude >= kFixedLow && magnitude < kFixedHigh) {
    // The 15 significant digits "d.dddddddddddddde+XX", placed around the
    // point as "%.*f" with 14 - XX decimals places them.
    writeScientific(digits, digits + sizeof digits, magnitude, 14);
    const int exponent = digits[17] == '-' ? -1 : (digits[18] - '0') * 10 + (digits[19] - '0');
    if (exponent < 0) {
      text[length++] = '0';
      text[length++] = '.';
      text[length++] = digits[0];
      std::memcpy(text + length, digits + 2, 14);
      length += 14;
    } else {
      text[length++] = digits[0];
      std::memcpy(text + length, digits + 2, static_cast<std::size_t>(exponent));
      length += exponent;
      text[length++] = '.';
      std::memcpy(text + length, digits + 2 + exponent, static_cast<std::size_t>(14 - exponent));
      length += 14 - exponent;
    }
    rightJustify(text, length, kListNumberWidth - 5, field);
    std::memset(field + kListNumberWidth - 5, ' ', 5);
    return;
  }
  // 16 significant digits and a three-digit exponent: "d.ddddddddddddddde-XXX"
  // becomes "d.dddddddddddddddE-XXX".
  const char* end = writeScientific(digits, digits + sizeof digits, magnitude, 15);
  std::memcpy(text + length, digits, 17);
  length += 17;
  text[length++] = 'E';
  text[length++] = digits[18];
  const char* exponent = digits + 19;
  for (std::ptrdiff_t n = end - exponent; n < 3; ++n) text[length++] = '0';
  while (exponent < end) text[length++] = *exponent++;
  rightJustify(text, length, kListNumberWidth, field);
}

namespace {

// Lays out one list output statement: texts and number fields into records of
// kRecordWidth characters. `out` takes put(chars, n), number(value) and
// endRecord().
template <typename Out>
void layOutList(std::initializer_list<ListItem> items, Out& out) {
  long room = kRecordWidth;  // below 0 after a text longer than the record
  bool at_start = true;
  for (const ListItem& item : items) {
    if (item.text) {
      const std::size_t text_length = std::strlen(item.text);
      if (!at_start && static_cast<long>(text_length) > room) {
        out.endRecord();
        room = kRecordWidth;
        at_start = true;
      }
      if (at_start) {
        out.put(" ", 1);
        --room;
      }
      out.put(item.text, text_length);
      room -= static_cast<long>(text_length);
    } else {
      if (room < kListNumberWidth) {
        out.endRecord();
        room = kRecordWidth;
      }
      out.number(item.value);
      room -= kListNumberWidth;
    }
    at_start = false;
  }
  out.endRecord();
}

// The console's statement.
struct ConsoleStatement {
  void put(const char* chars, std::size_t n) { putOutput(chars, n); }
  void number(double value) {
    formatListNumber(value, outputRoom(kListNumberWidth));
    outputAdvance(kListNumberWidth);
  }
  void endRecord() { adiabat::endRecord(); }
};

// A statement gathered as text.
struct TextStatement {
  std::string& text;
  void put(const char* chars, std::size_t n) { text.append(chars, n); }
  void number(double value) {
    char field[kListNumberWidth];
    formatListNumber(value, field);
    text.append(field, kListNumberWidth);
  }
  void endRecord() { text += '\n'; }
};

}  // namespace

void listWrite(std::initializer_list<ListItem> items) {
  ConsoleStatement statement;
  layOutList(items, statement);
  endStatement();
}

std::string listText(std::initializer_list<ListItem> items) {
  std::string text;
  TextStatement statement{text};
  layOutList(items, statement);
  return text;
}

}  // namespace adiabat
