/*
 * Draws a marker as one canvas element, a circle, rect or polygon around its point, and names the
 * shapes.
 */
#include "plot/marker.h"

#include "text/numbers.h"

namespace adiabat {

namespace {

std::string pointsText(std::initializer_list<std::pair<double, double>> points) {
  std::string text;
  for (const auto& [x, y] : points) {
    if (!text.empty()) text += ' ';
    appendFixed(text, x, 2);
    text += ',';
    appendFixed(text, y, 2);
  }
  return text;
}

}  // namespace

void drawMarker(Canvas& canvas, MarkerShape shape, double x, double y, double r, const std::string& radius) {
  switch (shape) {
    case MarkerShape::circle: canvas.element("circle", {{"cx", x}, {"cy", y}, {"r", radius}}); return;
    case MarkerShape::square: {
      // The factors keep the areas near the circle's 3.14 r^2: a side of 1.8 r gives the square
      // 3.24 r^2, and a half-diagonal of 1.25 r gives the diamond 3.12 r^2.
      const double h = r * 0.9;
      canvas.element("rect", {{"x", x - h}, {"y", y - h}, {"width", 2.0 * h}, {"height", 2.0 * h}});
      return;
    }
    case MarkerShape::triangle: {
      // h runs from the centre to a corner; 0.866 and 0.5 are the cosine and sine of 30 degrees,
      // so the three sides are equal.
      const double h = r * 1.3;
      canvas.element("polygon", {{"points", pointsText({{x, y - h}, {x + h * 0.866, y + h * 0.5}, {x - h * 0.866, y + h * 0.5}})}});
      return;
    }
    case MarkerShape::diamond: {
      const double h = r * 1.25;
      canvas.element("polygon", {{"points", pointsText({{x, y - h}, {x + h, y}, {x, y + h}, {x - h, y}})}});
      return;
    }
  }
}

const char* markerName(MarkerShape shape) {
  switch (shape) {
    case MarkerShape::circle: return "circle";
    case MarkerShape::square: return "square";
    case MarkerShape::triangle: return "triangle";
    case MarkerShape::diamond: return "diamond";
  }
  return "circle";
}

}  // namespace adiabat
