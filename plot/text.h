// How wide a text is drawn, and a text cut to fit a width.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace adiabat {

// The horizontal ellipsis, UTF-8.
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// widths[i]: the width of text's first i bytes, in font sizes, estimated on
// the side of too wide for the common sans-serif faces; a character counts on
// its first byte.
std::vector<double> prefixWidths(const std::string& text, bool bold);

// The width of a text in pixels at this font size.
double textWidth(const std::string& text, double size, bool bold);

// The longest start of text[from, ...) no wider than `room` font sizes, cut
// between characters.
std::size_t fittingEnd(const std::string& text, const std::vector<double>& widths, std::size_t from, double room);

// The text, cut with an ellipsis when it is wider than `room` pixels at this size.
std::string fittedText(const std::string& text, double size, bool bold, double room);

}  // namespace adiabat
