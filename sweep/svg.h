// A small SVG writer and the sweep's plot.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "sweep/sweep.h"

namespace adiabat {

// Text with the five XML special characters escaped.
std::string xmlEscape(const std::string& text);

// Writes nested elements; attribute values and text are escaped.
class SvgWriter {
 public:
  struct Attribute {
    Attribute(const char* name, std::string value) : name(name), value(std::move(value)) {}
    Attribute(const char* name, const char* value) : name(name), value(value) {}
    Attribute(const char* name, double value);
    const char* name;
    std::string value;
  };

  SvgWriter(double width, double height);
  void open(const char* name, std::initializer_list<Attribute> attributes);
  void close();
  void element(const char* name, std::initializer_list<Attribute> attributes);
  void text(const char* name, std::initializer_list<Attribute> attributes, const std::string& content);
  // Closes every open element and returns the document.
  std::string finish();

 private:
  void start(const char* name, std::initializer_list<Attribute> attributes);
  std::string out_;
  std::vector<std::string> open_;
};

struct SweepPlotInfo {
  std::string title;
  bool constant_pressure = false;
};

// Three panels over the shared phi axis: T3, then P3 (or the expansion ratio
// at constant pressure), then the product mole fractions; one series per
// quantity and dissociation setting, in a group with id "<quantity>-<no|yes>"
// (quantities T3, P3, expansion, CO2, CO, H2O, H2, O2, N2).
std::string sweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info);

}  // namespace adiabat
