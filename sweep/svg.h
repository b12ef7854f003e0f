// A small SVG writer and the sweep's plot.
#pragma once

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "sweep/sweep.h"

namespace adiabat {

// Text with the five XML special characters escaped, control characters
// other than tab and line breaks as '?', and bytes that are not UTF-8 (or
// characters XML does not allow) as U+FFFD.
std::string xmlEscape(const std::string& text);

// The width of a text in pixels at this font size, estimated on the side of
// too wide for the common sans-serif faces.
double textWidth(const std::string& text, double size, bool bold);

// Appends a number with `decimals` decimals, as "%.*f" writes it in the C locale.
void appendFixed(std::string& out, double value, int decimals);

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

struct SweepPlotInfo {
  // Drawn whole: on a second line, then smaller, when it is wider than the
  // plot; cut with an ellipsis only beyond that (the tooltip keeps it whole).
  std::string title;
  bool constant_pressure = false;
  // The run's fuels, by the name the plot gives them (SweepRow::fuel indexes it).
  std::vector<std::string> fuels;
  // The rows carry the rest of the cycle: efficiency and IMEP panels.
  bool cycle = false;
};

// Panels over the shared phi axis: T3; P3 (or the expansion ratio at
// constant pressure); the product mole fractions on a log axis from 1e-5 to
// 1; with `cycle`, the fuel conversion efficiency beside the air-standard
// Otto value, and the IMEP. Only valid rows are drawn; each invalid row is a
// small cross on the phi axis of every panel, its notes in its tooltip.
//
// One series per quantity, dissociation setting (dashed with, solid
// without) and fuel, in a group with id "<quantity>-<no|yes>" (quantities
// T3, P3, expansion, CO2, CO, H2O, H2, O2, N2, efficiency, imep) and "otto"
// (one per fuel, whatever the setting); with more than one fuel, "-<n>"
// follows, n the fuel's index from 1, and each fuel has its own colour in
// every panel, species then told apart by their names at their lines' ends.
// A mole fraction of 0 or less breaks its line (a log axis has no place for
// it); one between 0 and 1e-5 is drawn on the panel's bottom edge, one
// above 1 on its top. Up to 60 ratios every point has a marker, filled
// without dissociation and open with it.
std::string sweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info);

// The same plot written to `file` as it is drawn. Returns the errno of the
// first write that failed, or 0.
int writeSweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info, std::FILE* file);

}  // namespace adiabat
