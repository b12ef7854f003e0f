// A small SVG writer: nested elements, their attributes and text escaped.
#pragma once

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "plot/canvas.h"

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
class SvgWriter final : public Canvas {
 public:
  using Attribute = adiabat::Attribute;

  SvgWriter(double width, double height, std::FILE* file = nullptr);
  // A canvas of this size; the root declares its width and height in mm
  // when the size says so, and its font size.
  SvgWriter(const CanvasSize& size, std::FILE* file);
  void open(const char* name, std::initializer_list<Attribute> attributes) override;
  void close() override;
  void element(const char* name, std::initializer_list<Attribute> attributes) override;
  void text(const char* name, std::initializer_list<Attribute> attributes, const std::string& content) override;
  // Closes every open element; returns the document, or "" when it went to a file.
  std::string finish() override;
  // The errno of the first write to the file that failed, or 0.
  int writeError() const override { return write_error_; }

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
