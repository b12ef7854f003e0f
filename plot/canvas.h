// What the plots draw on: nested groups and elements in SVG's vocabulary
// (g, rect, line, polyline, polygon, circle, text, title), each with its
// attributes. The SVG writer writes them as they come; the cairo canvas
// paints them into a PNG or PDF, so that one drawing code gives every format.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>

namespace adiabat {

// An attribute's value: a text (which must outlive the call it is given to)
// or a number, written with two decimals.
struct Attribute {
  Attribute(const char* name, const char* value) : name(name), text(value), size(std::strlen(value)) {}
  Attribute(const char* name, const std::string& value) : name(name), text(value.data()), size(value.size()) {}
  Attribute(const char* name, double value);
  const char* name;
  const char* text;  // null for a number
  std::size_t size;
  double value = 0.0;  // a number's
  char number[320];  // room for any double with two decimals
  const char* chars() const { return text ? text : number; }
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void open(const char* name, std::initializer_list<Attribute> attributes) = 0;
  virtual void close() = 0;
  virtual void element(const char* name, std::initializer_list<Attribute> attributes) = 0;
  virtual void text(const char* name, std::initializer_list<Attribute> attributes, const std::string& content) = 0;
  // Closes every open element and ends the document; returns it when it is
  // kept in memory (an SVG without a file), else "".
  virtual std::string finish() = 0;
  // The errno of the first write that failed, or 0.
  virtual int writeError() const = 0;
};

// How a canvas's size is declared: its width and height in its own units
// (CSS pixels), the root's font size, and for a figure measured in
// millimetres that size on paper.
struct CanvasSize {
  double width = 760.0, height = 0.0;
  double font_size = 12.0;
  bool millimetres = false;  // width and height declared in mm, the units 1/96 inch
};

// Pixels (1/96 inch) per millimetre, and per point (1/72 inch).
constexpr double kPixelsPerMillimetre = 96.0 / 25.4;
constexpr double kPixelsPerPoint = 96.0 / 72.0;

}  // namespace adiabat
