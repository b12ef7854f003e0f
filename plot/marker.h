// The markers that tell series apart: a circle, a square, a triangle or a
// diamond at a point, of about the same size.
#pragma once

#include <string>

#include "plot/canvas.h"
#include "plot/palette.h"

namespace adiabat {

// The marker at (x, y), r the circle's radius; `radius` is r as the SVG writes it.
void drawMarker(Canvas& canvas, MarkerShape shape, double x, double y, double r, const std::string& radius);

// The shape's name, for a class attribute: "circle", "square", "triangle", "diamond".
const char* markerName(MarkerShape shape);

}  // namespace adiabat
