// How wide a text is drawn, and a text cut to fit a width.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace adiabat {

// The horizontal ellipsis, UTF-8.
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// widths[i]: the width of text's first i bytes, in font sizes, in DejaVu
// Sans (plot/font.h), the widest of the common sans-serif faces, so that a
// text that fits in it fits in the others; a character counts on its first
// byte, a control character as the '?' and a byte that is not UTF-8 as the
// U+FFFD it is written as.
std::vector<double> prefixWidths(const std::string& text, bool bold);

// The ellipsis's width, in font sizes.
double ellipsisWidth(bool bold);

// The width of a text in pixels at this font size.
double textWidth(const std::string& text, double size, bool bold);

// The longest start of text[from, ...) no wider than `room` font sizes, cut
// between characters.
std::size_t fittingEnd(const std::string& text, const std::vector<double>& widths, std::size_t from, double room);

// The text, cut with an ellipsis when it is wider than `room` pixels at this size.
std::string fittedText(const std::string& text, double size, bool bold, double room);

// A bold title in one or two lines no wider than `width`.
struct TitleLayout {
  std::vector<std::string> lines;  // one or two
  int size = 0;
  bool cut = false;  // shortened with an ellipsis
};

// One line at the largest size when the title fits; else two, split at the
// space that leaves the wider line narrowest, a space after a comma, colon or
// semicolon first, at the largest size that lets both fit; else, at the
// smallest size, the first line full and the second cut with an ellipsis.
TitleLayout layoutTitle(const std::string& title, double width, int largest, int smallest);

// A fuel's chemical formula from its atoms per molecule: C8H18, C7.5H16.2,
// H2, C2H6O; an element with no atoms left out.
std::string formulaText(double carbon_atoms, double hydrogen_atoms, double oxygen_atoms);

// What plots call a run's fuel.
struct FuelNaming {
  std::string name;  // the library's name, or the file's base name
  std::string path;  // the file's path as given; empty for a library fuel
  double carbon_atoms = 0.0, hydrogen_atoms = 0.0, oxygen_atoms = 0.0;
};

// The fuels' names for titles and legends: a library fuel by its name, a
// file's by its base name (without its extension) and its formula,
// "isooctane (C8H18)"; where two names are equal, each adds its folder.
std::vector<std::string> fuelDisplayNames(const std::vector<FuelNaming>& fuels);

}  // namespace adiabat
