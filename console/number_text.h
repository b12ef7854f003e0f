// Number syntax shared by list input and F/E edit input.
#pragma once

#include <cstddef>

namespace adiabat {

// Parses [sign] digits [. digits] [exponent], where the exponent is a letter
// E, D or Q (either case) and an optionally signed integer, or a sign and an
// integer. Without a decimal point the last `implied_decimals` digits are
// decimals (none when it is negative or zero). Blanks must already be gone.
// The result is the nearest double; false when the text is not such a number.
bool parseNumberText(const char* text, std::size_t length, int implied_decimals, double& value);

}  // namespace adiabat
