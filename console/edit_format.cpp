// Edit formats: a format text such as "(3F6.1,2E10.2)" is read into a flat
// list of descriptors, repeat groups unrolled, then applied to the items.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/field_text.h"
#include "console/number_text.h"
#include "console/record_io.h"

namespace adiabat {

EditOutItem::EditOutItem(const char* text)
    : chars(text), length(static_cast<int>(std::strlen(text))), value(0.0) {}

namespace {

struct Descriptor {
  char kind;  // 'A', 'F', 'E' (data); '\'' text; 'X'; 'P'; '/'
  int w;      // width; for A without width, -1
  int d;      // decimals; for X the count, for P the scale
  const char* text;
  int text_length;  // characters of the quoted text, quotes doubled
};

constexpr int kMaxDescriptors = 64;

struct Descriptors {
  Descriptor item[kMaxDescriptors];
  int count = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int readInt(const char*& p) {
  int n = 0;
  while (isDigit(*p)) n = n * 10 + (*p++ - '0');
  return n;
}

void add(Descriptors& out, const Descriptor& d) {
  if (out.count < kMaxDescriptors) out.item[out.count++] = d;
}

// Parses the items of a parenthesised list starting after '('; returns at its ')'.
void parseList(const char*& p, Descriptors& out) {
  while (*p && *p != ')') {
    if (*p == ',' || *p == ' ') {
      ++p;
      continue;
    }
    if (*p == '/') {
      add(out, {'/', 0, 0, nullptr, 0});
      ++p;
      continue;
    }
    if (*p == '\'') {
      const char* start = ++p;
      while (*p && !(*p == '\'' && p[1] != '\'')) p += (*p == '\'') ? 2 : 1;
      add(out, {'\'', 0, 0, start, static_cast<int>(p - start)});
      if (*p) ++p;
      continue;
    }
    bool has_count = isDigit(*p);
    int count = has_count ? readInt(p) : 1;
    char c = *p;
    if (c == '(') {
      ++p;
      int first = out.count;
      parseList(p, out);
      if (*p == ')') ++p;
      int last = out.count;
      for (int r = 1; r < count; ++r)
        for (int i = first; i < last; ++i) add(out, out.item[i]);
      continue;
    }
    ++p;
    switch (c) {
      case 'X': case 'x':
        add(out, {'X', 0, has_count ? count : 1, nullptr, 0});
        break;
      case 'P': case 'p':
        add(out, {'P', 0, count, nullptr, 0});
        break;
      case 'A': case 'a': {
        int w = isDigit(*p) ? readInt(p) : -1;
        for (int r = 0; r < count; ++r) add(out, {'A', w, 0, nullptr, 0});
        break;
      }
      case 'F': case 'f': case 'E': case 'e': {
        int w = readInt(p);
        int d = 0;
        if (*p == '.') {
          ++p;
          d = readInt(p);
        }
        char kind = (c == 'F' || c == 'f') ? 'F' : 'E';
        for (int r = 0; r < count; ++r) add(out, {kind, w, d, nullptr, 0});
        break;
      }
      default:
        break;
    }
  }
}

Descriptors parseFormat(const char* format) {
  Descriptors out;
  const char* p = format;
  while (*p == ' ') ++p;
  if (*p == '(') ++p;
  parseList(p, out);
  return out;
}

bool isData(const Descriptor& d) { return d.kind == 'A' || d.kind == 'F' || d.kind == 'E'; }

// The record being written by an edit-format statement.
struct OutRecord {
  char chars[512];
  int length = 0;  // characters written
  int position = 0;

  void put(const char* text, int n) {
    if (position + n > static_cast<int>(sizeof chars)) return;
    if (position > length) std::memset(chars + length, ' ', static_cast<std::size_t>(position - length));
    std::memcpy(chars + position, text, static_cast<std::size_t>(n));
    position += n;
    if (position > length) length = position;
  }
  void end() {
    emitRecord(chars, static_cast<std::size_t>(length));
    length = 0;
    position = 0;
  }
};

}  // namespace

void rightJustify(const char* text, int length, int w, char* field) {
  if (length > w) {
    std::memset(field, '*', static_cast<std::size_t>(w));
    return;
  }
  std::memset(field, ' ', static_cast<std::size_t>(w - length));
  std::memcpy(field + (w - length), text, static_cast<std::size_t>(length));
}

bool nonFiniteField(double value, int w, char* field) {
  if (std::isnan(value)) {
    rightJustify("NaN", 3, w, field);
    return true;
  }
  if (std::isinf(value)) {
    if (value < 0)
      rightJustify("-Infinity", 9, w, field);
    else
      rightJustify("Infinity", 8, w, field);
    return true;
  }
  return false;
}

void formatFixed(double value, int w, int d, char* field) {
  if (nonFiniteField(value, w, field)) return;
  char text[400];
  int length = std::snprintf(text + 1, sizeof text - 2, "%.*f", d, std::fabs(value));
  char* start = text + 1;
  if (d == 0) start[length++] = '.';
  if (value < 0.0) {
    // Drop the optional zero before the point when only that makes it fit.
    if (length + 1 > w && start[0] == '0' && start[1] == '.') {
      ++start;
      --length;
    }
    *--start = '-';
    ++length;
  } else if (length > w && start[0] == '0' && start[1] == '.') {
    ++start;
    --length;
  }
  rightJustify(start, length, w, field);
}

void formatExponent(double value, int w, int d, int scale, char* field) {
  if (nonFiniteField(value, w, field)) return;
  char text[64];
  int length = 0;
  int exponent = 0;
  char mantissa[72];
  if (value == 0.0) {
    mantissa[0] = '0';
    mantissa[1] = '.';
    std::memset(mantissa + 2, '0', static_cast<std::size_t>(d));
    mantissa[2 + d] = '\0';
  } else if (scale > 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*E", d, std::fabs(value));
    char* e = std::strchr(buffer, 'E');
    exponent = std::atoi(e + 1);
    *e = '\0';
    std::snprintf(mantissa, sizeof mantissa, "%s", buffer);
  } else {
    // 0.ddd form: d significant digits.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*E", d > 0 ? d - 1 : 0, std::fabs(value));
    char* e = std::strchr(buffer, 'E');
    exponent = std::atoi(e + 1) + 1;
    *e = '\0';
    int m = 0;
    mantissa[m++] = '0';
    mantissa[m++] = '.';
    for (const char* q = buffer; *q; ++q)
      if (*q != '.') mantissa[m++] = *q;
    mantissa[m] = '\0';
  }
  int magnitude = std::abs(exponent);
  if (value < 0.0) text[length++] = '-';
  length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "%s", mantissa);
  if (magnitude <= 99)
    length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "E%c%02d",
                            exponent < 0 ? '-' : '+', magnitude);
  else
    length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "%c%03d",
                            exponent < 0 ? '-' : '+', magnitude);
  rightJustify(text, length, w, field);
}

void editWrite(const char* format, std::initializer_list<EditOutItem> items) {
  Descriptors descriptors = parseFormat(format);
  OutRecord record;
  const EditOutItem* item = items.begin();
  int scale = 0;
  char field[512];
  for (int i = 0; i < descriptors.count; ++i) {
    const Descriptor& d = descriptors.item[i];
    if (isData(d) && item == items.end()) break;
    switch (d.kind) {
      case '\'':
        for (int k = 0; k < d.text_length; ++k) {
          record.put(d.text + k, 1);
          if (d.text[k] == '\'') ++k;  // a doubled quote stands for one
        }
        break;
      case 'X':
        record.position += d.d;
        break;
      case 'P':
        scale = d.d;
        break;
      case '/':
        record.end();
        break;
      case 'A': {
        int length = item->length;
        int w = d.w < 0 ? length : d.w;
        if (w > length) {
          std::memset(field, ' ', static_cast<std::size_t>(w - length));
          record.put(field, w - length);
          record.put(item->chars, length);
        } else {
          record.put(item->chars, w);
        }
        ++item;
        break;
      }
      case 'F':
        if (d.w <= static_cast<int>(sizeof field)) {
          formatFixed(item->value, d.w, d.d, field);
          record.put(field, d.w);
        }
        ++item;
        break;
      case 'E':
        if (d.w <= static_cast<int>(sizeof field)) {
          formatExponent(item->value, d.w, d.d, scale, field);
          record.put(field, d.w);
        }
        ++item;
        break;
    }
  }
  record.end();
  endStatement();
}

bool readNumberField(const char* field, int w, int d, double& value) {
  char compact[512];
  std::size_t length = 0;
  for (int i = 0; i < w; ++i) {
    if (field[i] == ' ') continue;
    if (length >= sizeof compact) return false;
    compact[length++] = field[i];
  }
  if (length == 0) {
    value = 0.0;
    return true;
  }
  return parseNumberText(compact, length, d, value);
}

void editRead(InputUnit& unit, const char* format, std::initializer_list<EditInItem> items) {
  static std::string line;  // reused across reads
  Descriptors descriptors = parseFormat(format);
  if (!readRecord(unit, line)) failRun(kEndOfFile, unit);
  const EditInItem* item = items.begin();
  std::size_t position = 0;
  char field[512];
  for (int i = 0; i < descriptors.count; ++i) {
    const Descriptor& d = descriptors.item[i];
    if (isData(d) && item == items.end()) break;
    if (d.kind == 'X') {
      position += static_cast<std::size_t>(d.d);
      continue;
    }
    if (d.kind == '/') {
      if (!readRecord(unit, line)) failRun(kEndOfFile, unit);
      position = 0;
      continue;
    }
    if (!isData(d)) continue;
    int w = d.w < 0 ? item->length : d.w;
    if (w > static_cast<int>(sizeof field)) w = static_cast<int>(sizeof field);
    // The field, blank-filled past the end of the record.
    for (int k = 0; k < w; ++k) {
      std::size_t at = position + static_cast<std::size_t>(k);
      field[k] = at < line.size() ? line[at] : ' ';
    }
    position += static_cast<std::size_t>(w);
    if (d.kind == 'A') {
      int length = item->length;
      if (w >= length) {
        std::memcpy(item->chars, field + (w - length), static_cast<std::size_t>(length));
      } else {
        std::memcpy(item->chars, field, static_cast<std::size_t>(w));
        std::memset(item->chars + w, ' ', static_cast<std::size_t>(length - w));
      }
    } else {
      double value = 0.0;
      if (!readNumberField(field, w, d.d, value)) failRun(kInputConversionError, unit);
      *item->value = value;
    }
    ++item;
  }
}

}  // namespace adiabat
