// A small SVG writer: nested elements, their attributes and text escaped.
#pragma once

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

// Coordinates and labels are written as text/numbers.h writes numbers
// (fixedText, appendFixed), which the plots take from here.
#include "text/numbers.h"

namespace adiabat {

// Text with the five XML special characters escaped, control characters
// other than tab and line breaks as '?', and bytes that are not UTF-8 (or
// characters XML does not allow) as U+FFFD.
std::string xmlEscape(const std::string& text);

// The length of the UTF-8 sequence at [p, end) when it is a character XML
// allows, else 0.
std::size_t xmlCharacterLength(const unsigned char* p, const unsigned char* end);

// Writes nested elements; attribute values and text are escaped. The
// document goes to a file as it grows, when one is given.
class SvgWriter {
 public:
  // An attribute's value: a text (which must outlive the call it is given
  // to) or a number written with two decimals.
  struct Attribute {
    Attribute(const char* name, const char* value);
    Attribute(const char* name, const std::string& value) : name(name), text(value.data()), size(value.size()) {}
    Attribute(const char* name, double value);
    const char* name;
    const char* text;  // null for a number
    std::size_t size;
    char number[320];  // room for any double with two decimals
  };

  SvgWriter(double width, double height, std::FILE* file = nullptr);
  void open(const char* name, std::initializer_list<Attribute> attributes);
  void close();
  void element(const char* name, std::initializer_list<Attribute> attributes);
  void text(const char* name, std::initializer_list<Attribute> attributes, const std::string& content);
  // Closes every open element; returns the document, or "" when it went to a file.
  std::string finish();
  // The errno of the first write to the file that failed, or 0.
  int writeError() const { return write_error_; }

 private:
  void start(const char* name, std::initializer_list<Attribute> attributes);
  void spill();
  void put();
  std::string out_;
  std::vector<const char*> open_;
  std::FILE* file_;
  int write_error_ = 0;
};

}  // namespace adiabat
