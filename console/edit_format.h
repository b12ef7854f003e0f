// Edit formats parsed once: a format text such as "(3F6.1,2E10.2)" becomes a
// flat list of descriptors, repeat groups unrolled. Declared constexpr, a
// format is parsed by the compiler, and a malformed one does not compile
// (the constructor then calls editFormatError, which is not constexpr).
#pragma once

namespace adiabat {

constexpr int kMaxEditDescriptors = 64;
// The longest record an edit format may lay out, in characters.
constexpr int kMaxEditRecord = 1024;

enum class EditKind : unsigned char {
  kText,   // 'quoted text' (output only)
  kChars,  // Aw
  kFixed,  // Fw.d
  kExponent,  // Ew.d
  kSkip,   // nX (output only)
  kScale,  // 1P (output only)
  kSlash,  // / (output only)
};

struct EditDescriptor {
  EditKind kind = EditKind::kText;
  short w = 0;  // A, F, E: the field width; X: the positions skipped
  short d = 0;  // F, E: the decimals
  short text = 0;         // kText: where the text starts in the format
  short text_length = 0;  // kText: its characters, a doubled quote counted twice
};

// Ends the program with a message naming the format: a malformed or misused
// edit format is a programming error.
[[noreturn]] void editFormatError(const char* format, const char* what, int column);

class EditFormat {
 public:
  constexpr explicit EditFormat(const char* text) : text_(text) {
    int p = 0;
    while (text[p] == ' ') ++p;
    if (text[p] != '(') fail("a format begins with '('", p);
    ++p;
    parseList(p, 0);
    if (text[p] != ')') fail("')' missing", p);
    ++p;
    while (text[p] == ' ') ++p;
    if (text[p] != '\0') fail("characters after the closing ')'", p);
    check();
  }

  const char* text() const { return text_; }
  int size() const { return count_; }
  const EditDescriptor& operator[](int i) const { return items_[i]; }
  int dataCount() const { return data_count_; }
  // Holds text, X, P or a slash, which only output can use.
  bool outputOnly() const { return output_only_; }
  // Holds an E descriptor that no 1P precedes.
  bool unscaledExponent() const { return unscaled_exponent_; }

 private:
  static constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // Column counts from 1; 0 names no column.
  constexpr void fail(const char* what, int column) const {
    if (what) editFormatError(text_, what, column + 1);
  }

  constexpr int number(int& p) const {
    int n = 0;
    while (isDigit(text_[p])) {
      n = n * 10 + (text_[p++] - '0');
      if (n > 9999) fail("a number above 9999", p - 1);
    }
    return n;
  }

  constexpr void add(const EditDescriptor& d, int column) {
    if (count_ == kMaxEditDescriptors) fail("more than 64 descriptors once repeats are unrolled", column);
    items_[count_++] = d;
  }

  // The items of a parenthesised list, from after its '(' to its ')'.
  constexpr void parseList(int& p, int depth) {
    while (text_[p] != ')') {
      const int column = p;
      const char c = text_[p];
      if (c == '\0') fail("')' missing", p);
      if (c == ',' || c == ' ') {
        ++p;
        continue;
      }
      if (c == '/') {
        add({EditKind::kSlash, 0, 0, 0, 0}, column);
        ++p;
        continue;
      }
      if (c == '\'') {
        const int start = ++p;
        while (!(text_[p] == '\'' && text_[p + 1] != '\'')) {
          if (text_[p] == '\0') fail("a quoted text is not closed", column);
          p += text_[p] == '\'' ? 2 : 1;
        }
        add({EditKind::kText, 0, 0, static_cast<short>(start), static_cast<short>(p - start)}, column);
        ++p;
        continue;
      }
      const bool counted = isDigit(c);
      const int count = counted ? number(p) : 1;
      if (counted && count == 0) fail("a repeat count of 0", column);
      const char letter = text_[p];
      if (letter == '(') {
        if (depth == 8) fail("groups nested more than 8 deep", p);
        ++p;
        const int first = count_;
        parseList(p, depth + 1);
        ++p;
        const int last = count_;
        for (int r = 1; r < count; ++r)
          for (int i = first; i < last; ++i) add(items_[i], column);
        continue;
      }
      ++p;
      if (letter == 'X' || letter == 'x') {
        add({EditKind::kSkip, static_cast<short>(count), 0, 0, 0}, column);
      } else if (letter == 'P' || letter == 'p') {
        if (count != 1) fail("a scale factor other than 1P", column);
        add({EditKind::kScale, 0, 0, 0, 0}, column);
      } else if (letter == 'A' || letter == 'a' || letter == 'F' || letter == 'f' || letter == 'E' || letter == 'e') {
        if (!isDigit(text_[p])) fail("a field without a width", column);
        const int w = number(p);
        if (w == 0) fail("a field width of 0", column);
        int d = 0;
        const bool chars = letter == 'A' || letter == 'a';
        if (!chars) {
          if (text_[p] != '.' || !isDigit(text_[p + 1])) fail("F and E need w.d", column);
          ++p;
          d = number(p);
        }
        const EditKind kind = chars ? EditKind::kChars
                              : (letter == 'F' || letter == 'f') ? EditKind::kFixed
                                                                 : EditKind::kExponent;
        for (int r = 0; r < count; ++r) add({kind, static_cast<short>(w), static_cast<short>(d), 0, 0}, column);
      } else {
        fail("an unknown descriptor", column);
      }
    }
  }

  // Record lengths, the scale factor and what the format holds.
  constexpr void check() {
    int position = 0;
    bool scaled = false;
    for (int i = 0; i < count_; ++i) {
      const EditDescriptor& d = items_[i];
      switch (d.kind) {
        case EditKind::kText:
          for (int k = 0; k < d.text_length; ++k) {
            ++position;
            if (text_[d.text + k] == '\'') ++k;  // a doubled quote stands for one
          }
          output_only_ = true;
          break;
        case EditKind::kSkip:
          position += d.w;
          output_only_ = true;
          break;
        case EditKind::kScale:
          scaled = true;
          output_only_ = true;
          break;
        case EditKind::kSlash:
          position = 0;
          output_only_ = true;
          break;
        case EditKind::kExponent:
          if (!scaled) unscaled_exponent_ = true;
          position += d.w;
          ++data_count_;
          break;
        case EditKind::kChars:
        case EditKind::kFixed:
          position += d.w;
          ++data_count_;
          break;
      }
      if (position > kMaxEditRecord) fail("a record longer than 1024 characters", -1);
    }
  }

  const char* text_;
  EditDescriptor items_[kMaxEditDescriptors] = {};
  int count_ = 0;
  int data_count_ = 0;
  bool output_only_ = false;
  bool unscaled_exponent_ = false;
};

}  // namespace adiabat
