// Placing text in a fixed-width output field, shared by list and edit output.
#pragma once

namespace adiabat {

// Right-justifies `text` of `length` characters in the `w` positions of
// `field`; asterisks fill the field when the text does not fit.
void rightJustify(const char* text, int length, int w, char* field);

// Writes "NaN", "Infinity" or "-Infinity" into the field when value is not a
// finite number; false (field untouched) otherwise.
bool nonFiniteField(double value, int w, char* field);

}  // namespace adiabat
