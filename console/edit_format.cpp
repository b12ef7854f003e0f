// Edit formats applied to their items: the format was parsed once (see
// edit_format.h); each statement checks its items against it before it
// writes or reads anything.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/field_text.h"
#include "console/number_text.h"
#include "console/output_buffer.h"
#include "console/records_in.h"
#include "text/numbers.h"

namespace adiabat {

EditOutItem::EditOutItem(const char* text)
    : kind(EditItemKind::kChars), chars(text), length(text ? static_cast<int>(std::strlen(text)) : 0) {}

namespace {

// A misuse message, built without the C library's number formatting.
class Message {
 public:
  Message& operator<<(const char* text) {
    std::size_t n = std::strlen(text);
    if (n > sizeof text_ - 1 - length_) n = sizeof text_ - 1 - length_;
    std::memcpy(text_ + length_, text, n);
    length_ += n;
    return *this;
  }
  Message& operator<<(int number) {
    char digits[16];
    *writeInteger(digits, digits + sizeof digits - 1, number) = '\0';
    return *this << digits;
  }
  [[noreturn]] void fail() {
    text_[length_] = '\0';
    std::fprintf(stderr, "adiabat: %s\n", text_);
    std::fflush(stderr);
    std::abort();
  }

 private:
  char text_[1400];
  std::size_t length_ = 0;
};

[[noreturn]] void misuse(const EditFormat& format, const char* what, int item = 0, const EditDescriptor* d = nullptr) {
  Message message;
  message << "edit format " << format.text() << ": ";
  if (item > 0) message << "item " << item << " ";
  message << what;
  if (d) {
    message << " (" << (d->kind == EditKind::kChars ? "A" : d->kind == EditKind::kFixed ? "F" : "E") << d->w;
    if (d->kind != EditKind::kChars) message << "." << d->d;
    message << ")";
  }
  message.fail();
}

[[noreturn]] void fieldMisuse(const char* routine, int w, int d) {
  Message message;
  message << routine << ": no field of width " << w << " with " << d << " decimals";
  message.fail();
}

bool isData(const EditDescriptor& d) {
  return d.kind == EditKind::kChars || d.kind == EditKind::kFixed || d.kind == EditKind::kExponent;
}

// The data descriptor at or after i; i moves past it.
const EditDescriptor* nextData(const EditFormat& format, int& i) {
  for (; i < format.size(); ++i)
    if (isData(format[i])) return &format[i++];
  return nullptr;
}

bool lacksTarget(const EditOutItem&) { return false; }
bool lacksTarget(const EditInItem& item) { return item.kind == EditItemKind::kDouble && !item.value; }

// Every item against its descriptor, before anything is written or read.
template <typename Item>
void checkItems(const EditFormat& format, std::initializer_list<Item> items) {
  if (static_cast<int>(items.size()) > format.dataCount())
    misuse(format, items.size() - format.dataCount() == 1 ? "1 item left over" : "items left over");
  int i = 0;
  int number = 0;
  for (const Item& item : items) {
    const EditDescriptor* d = nextData(format, i);
    ++number;
    if (d->kind == EditKind::kChars) {
      if (item.kind != EditItemKind::kChars) misuse(format, "is a double, not characters", number, d);
      if (item.length != d->w || !item.chars) misuse(format, "is not as long as its field", number, d);
    } else if (item.kind != EditItemKind::kDouble || lacksTarget(item)) {
      misuse(format, "is characters, not a double", number, d);
    }
  }
}

// The record being written by an edit-format statement.
struct OutRecord {
  char chars[kMaxEditRecord];
  int length = 0;  // characters written
  int position = 0;

  // Room for n characters at the position; positions passed over become blanks.
  char* at(int n) {
    if (position > length) std::memset(chars + length, ' ', static_cast<std::size_t>(position - length));
    char* field = chars + position;
    position += n;
    if (position > length) length = position;
    return field;
  }
  void end() {
    putOutput(chars, static_cast<std::size_t>(length));
    endRecord();
    length = 0;
    position = 0;
  }
};

// Room for a number's text in the F and E editors: the widest field and a
// few characters more, which tell that a text is too wide for its field.
struct NumberText {
  char chars[kMaxEditRecord + 4];
};

}  // namespace

void editFormatError(const char* format, const char* what, int column) {
  Message message;
  message << "edit format " << format << ": " << what;
  if (column > 0) message << " at column " << column;
  message.fail();
}

void formatFixed(double value, int w, int d, char* field) {
  if (w < 1 || w > kMaxEditRecord || d < 0) fieldMisuse("formatFixed", w, d);
  if (nonFiniteField(value, w, field)) return;
  // Room for the digits of a field one wider than w: a leading "0" may be dropped.
  NumberText buffer;
  char* start = buffer.chars + 1;
  const char* end = writeFixed(start, start + w + 1, std::fabs(value), d);
  if (!end) {
    std::memset(field, '*', static_cast<std::size_t>(w));
    return;
  }
  int length = static_cast<int>(end - start);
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

void formatExponent(double value, int w, int d, char* field) {
  if (w < 1 || w > kMaxEditRecord || d < 0) fieldMisuse("formatExponent", w, d);
  if (nonFiniteField(value, w, field)) return;
  // Under 1P: one digit before the point, d after it, then the exponent as
  // E+dd, or as +ddd without the letter beyond 99.
  NumberText buffer;
  char* text = buffer.chars;
  int length = 0;
  if (value < 0.0) text[length++] = '-';
  char* mantissa = text + length;
  char* exponent_end = nullptr;
  if (value == 0.0) {
    if (length + 2 + d + 4 > w) {
      std::memset(field, '*', static_cast<std::size_t>(w));
      return;
    }
    mantissa[0] = '0';
    mantissa[1] = '.';
    std::memset(mantissa + 2, '0', static_cast<std::size_t>(d));
    std::memcpy(mantissa + 2 + d, "e+00", 4);
    exponent_end = mantissa + 2 + d + 4;
  } else {
    // "d.dddde+XX" needs at most d + 7 characters; a field narrower than
    // that holds asterisks.
    exponent_end = writeScientific(mantissa, text + w + 1, std::fabs(value), d);
    if (!exponent_end) {
      std::memset(field, '*', static_cast<std::size_t>(w));
      return;
    }
  }
  char* e = exponent_end - 1;
  while (*e != 'e') --e;
  length = static_cast<int>(e - text);
  const std::ptrdiff_t exponent_digits = exponent_end - (e + 2);
  const char sign = e[1];
  if (exponent_digits == 2) {
    text[length++] = 'E';
    text[length++] = sign;
    text[length++] = e[2];
    text[length++] = e[3];
  } else {
    const char hundreds = e[2], tens = e[3], units = e[4];
    text[length++] = sign;
    text[length++] = hundreds;
    text[length++] = tens;
    text[length++] = units;
  }
  rightJustify(text, length, w, field);
}

void editWrite(const EditFormat& format, std::initializer_list<EditOutItem> items) {
  checkItems(format, items);
  if (format.unscaledExponent()) misuse(format, "has an E descriptor without 1P before it");
  OutRecord record;
  const EditOutItem* item = items.begin();
  for (int i = 0; i < format.size(); ++i) {
    const EditDescriptor& d = format[i];
    // When the items are used up, the statement stops at the next data descriptor.
    if (isData(d) && item == items.end()) break;
    switch (d.kind) {
      case EditKind::kText: {
        const char* text = format.text() + d.text;
        const char* end = text + d.text_length;
        while (text < end) {
          // Up to and including a quote; a doubled quote stands for one.
          const char* quote = static_cast<const char*>(std::memchr(text, '\'', static_cast<std::size_t>(end - text)));
          const char* stop = quote ? quote + 1 : end;
          std::memcpy(record.at(static_cast<int>(stop - text)), text, static_cast<std::size_t>(stop - text));
          text = quote ? quote + 2 : end;
        }
        break;
      }
      case EditKind::kSkip:
        record.position += d.w;
        break;
      case EditKind::kScale:
        break;
      case EditKind::kSlash:
        record.end();
        break;
      case EditKind::kChars:
        std::memcpy(record.at(d.w), item->chars, static_cast<std::size_t>(d.w));
        ++item;
        break;
      case EditKind::kFixed:
        formatFixed(item->value, d.w, d.d, record.at(d.w));
        ++item;
        break;
      case EditKind::kExponent:
        formatExponent(item->value, d.w, d.d, record.at(d.w));
        ++item;
        break;
    }
  }
  record.end();
  endStatement();
}

bool readNumberField(const char* field, int w, int d, double& value) {
  char compact[kMaxEditRecord];
  if (w < 0 || w > kMaxEditRecord) return false;
  std::size_t length = 0;
  for (int i = 0; i < w; ++i)
    if (field[i] != ' ') compact[length++] = field[i];
  if (length == 0) {
    value = 0.0;
    return true;
  }
  return parseNumberText(compact, length, d, value);
}

void editRead(InputUnit& unit, const EditFormat& format, std::initializer_list<EditInItem> items) {
  if (format.outputOnly()) misuse(format, "holds text, X, P or / and cannot be read");
  checkItems(format, items);
  Record line;
  if (!readRecord(unit, line)) failRun(kEndOfFile, unit);
  std::size_t position = 0;
  char field[kMaxEditRecord];
  int i = 0;
  for (const EditInItem& item : items) {
    const EditDescriptor& d = *nextData(format, i);
    const std::size_t w = static_cast<std::size_t>(d.w);
    // The field, blank-filled past the end of the record.
    for (std::size_t k = 0; k < w; ++k) field[k] = position + k < line.length ? line.chars[position + k] : ' ';
    position += w;
    if (d.kind == EditKind::kChars) {
      std::memcpy(item.chars, field, w);
    } else {
      double value = 0.0;
      if (!readNumberField(field, d.w, d.d, value)) failRun(kInputConversionError, unit);
      *item.value = value;
    }
  }
}

}  // namespace adiabat
