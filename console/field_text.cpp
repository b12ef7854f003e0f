/*
 * Fills exactly w characters, adding no terminator; nonFiniteField places its words through
 * rightJustify, so they too can turn into asterisks.
 */
#include "console/field_text.h"

#include <cmath>
#include <cstring>

namespace adiabat {

void rightJustify(const char* text, int length, int w, char* field) {
  if (length > w) {
    std::memset(field, '*', static_cast<std::size_t>(w));
    return;
  }
  // NaN in a field of 24 gets 21 blanks; an exact fit gets none.
  std::memset(field, ' ', static_cast<std::size_t>(w - length));
  std::memcpy(field + (w - length), text, static_cast<std::size_t>(length));
}

bool nonFiniteField(double value, int w, char* field) {
  if (std::isnan(value)) {
    rightJustify("NaN", 3, w, field);
    return true;
  }
  if (std::isinf(value)) {
    // At w = 8 positive infinity just fits, while the negative needs 9 and becomes asterisks.
    if (value < 0)
      rightJustify("-Infinity", 9, w, field);
    else
      rightJustify("Infinity", 8, w, field);
    return true;
  }
  return false;
}

}  // namespace adiabat
