// A figure's size as the command line gives it: today's plot, a slide, a
// paper's column or a size of its own, and the size of its text.
#pragma once

#include <string>

namespace adiabat {

struct FigureSpec {
  enum class Kind { standard, slide, paper, size };
  Kind kind = Kind::standard;
  double width = 0.0, height = 0.0;  // Kind::size: pixels, or mm
  bool millimetres = false;
  double font_points = 0.0;  // 0: the figure's own
};

// A slide: 1920 x 1080 pixels, text 18 pt (24 px); a paper's column: 85 mm
// wide, as tall as its panels need, text 8.5 pt; the standard figure 760
// pixels wide with 9 pt (12 px) text.
constexpr double kSlideWidth = 1920.0, kSlideHeight = 1080.0;
constexpr double kPaperWidthMm = 85.0;
constexpr double kSlidePoints = 18.0, kPaperPoints = 8.5, kStandardPoints = 9.0;

// Parses slide, paper or WIDTHxHEIGHT (pixels, or mm with "mm" after the
// height: 120x80mm). Returns "" or what is wrong.
std::string parseFigure(const std::string& text, FigureSpec& figure);

}  // namespace adiabat
