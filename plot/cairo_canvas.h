// PNG and PDF through cairo: the plots' elements painted as an SVG viewer
// would paint them, the text in DejaVu Sans. Built only with cairo
// (Debian: libcairo2-dev); without it there is none, and the text is
// measured from a table of the font's widths.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "plot/canvas.h"

namespace adiabat {

enum class FigureFormat { svg, png, pdf };

// By the name's ending (.png, .pdf, either case); any other name is SVG.
FigureFormat figureFormat(const std::string& name);
const char* formatName(FigureFormat format);  // "SVG", "PNG", "PDF"

// Whether this build paints PNG and PDF.
bool cairoBuilt();

// PNG pixels per canvas unit: a figure measured in mm at 300 dots per inch,
// any other one pixel for pixel.
double pngPixelsPerUnit(const CanvasSize& size);

// A canvas of `size` that paints into `file` as `format` (PNG or PDF, an SVG
// writer for SVG); null for PNG and PDF in a build without cairo.
std::unique_ptr<Canvas> figureCanvas(FigureFormat format, const CanvasSize& size, std::FILE* file);

}  // namespace adiabat
