// The widths of characters in the plots' font, DejaVu Sans (Debian:
// fonts-dejavu-core): measured from the font itself through cairo when the
// build has cairo and the font is installed, else taken from a table of its
// advance widths for ASCII (any other character counting as one font size).
#pragma once

#include <cstddef>

namespace adiabat {

// The advance of one character, UTF-8 at [bytes, bytes + length), in font
// sizes; bold or regular.
double characterAdvance(const char* bytes, std::size_t length, bool bold);

// Whether the widths come from the font.
bool fontMeasured();

// Gives cairo's and fontconfig's caches back when the program ends (after
// every font and canvas of static or shorter life); called by whatever uses cairo.
void releaseCairoAtExit();

}  // namespace adiabat
