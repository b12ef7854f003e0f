#include "console/number_text.h"

#include <charconv>
#include <limits>

namespace adiabat {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }
bool isExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q'; }
}  // namespace

bool parseNumberText(const char* text, std::size_t length, int implied_decimals, double& value) {
  // Rebuilt as "[-]digitse[-]exponent" for from_chars, which rounds to
  // nearest. Leading zeros only move the exponent. Past kMaxDigits significant
  // digits (more than any double needs for correct rounding) the rest count
  // only as a final 1 when one of them is not zero.
  constexpr std::size_t kMaxDigits = 800;
  char buffer[kMaxDigits + 40];
  std::size_t out = 0;
  std::size_t i = 0;
  if (i < length && isSign(text[i])) {
    if (text[i] == '-') buffer[out++] = '-';
    ++i;
  }
  std::size_t mantissa_digits = 0;
  std::size_t kept = 0;
  long shift = 0;  // power of ten of the last kept digit
  bool dropped_nonzero = false;
  bool point = false;
  for (; i < length; ++i) {
    char c = text[i];
    if (isDigit(c)) {
      ++mantissa_digits;
      if (kept == 0 && c == '0') {
        if (point) --shift;
      } else if (kept < kMaxDigits) {
        buffer[out++] = c;
        ++kept;
        if (point) --shift;
      } else {
        dropped_nonzero = dropped_nonzero || c != '0';
        if (!point) ++shift;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (mantissa_digits == 0) return false;
  if (kept == 0) buffer[out++] = '0';
  if (dropped_nonzero) {
    buffer[out++] = '1';
    --shift;
  }
  long exponent = 0;
  if (i < length) {
    if (isExponentLetter(text[i])) ++i;
    else if (!isSign(text[i])) return false;
    bool negative = false;
    if (i < length && isSign(text[i])) negative = text[i++] == '-';
    if (i == length) return false;
    for (; i < length; ++i) {
      if (!isDigit(text[i])) return false;
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  if (!point && implied_decimals > 0) exponent -= implied_decimals;
  exponent += shift;
  buffer[out++] = 'e';
  char* end = std::to_chars(buffer + out, buffer + sizeof buffer, exponent).ptr;
  double result = 0.0;
  if (std::from_chars(buffer, end, result, std::chars_format::scientific).ec == std::errc::result_out_of_range) {
    // Too large for a double, or too small for its smallest subnormal: the
    // digits kept stand before the point at 10^(exponent + kept).
    result = exponent + static_cast<long>(kept) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    if (buffer[0] == '-') result = -result;
  }
  value = result;
  return true;
}

}  // namespace adiabat
