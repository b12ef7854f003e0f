#include "console/number_text.h"
#include "text/numbers.h"

#include <charconv>
#include <cmath>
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
  long long shift = 0;  // power of ten of the last kept digit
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
  const std::size_t digits = kept + (dropped_nonzero ? 1 : 0);  // in the buffer, all zeros when kept is 0
  // The exponent field stops growing at kExponentCap: the digit shift, at most
  // the length of a text held in memory, cannot bring a larger exponent back
  // into the range of a double.
  constexpr long long kExponentCap = 100000000000000000LL;  // 10^17
  long long exponent = 0;
  if (i < length) {
    if (isExponentLetter(text[i])) ++i;
    else if (!isSign(text[i])) return false;
    bool negative = false;
    if (i < length && isSign(text[i])) negative = text[i++] == '-';
    if (i == length) return false;
    for (; i < length; ++i) {
      if (!isDigit(text[i])) return false;
      if (exponent < kExponentCap) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  if (!point && implied_decimals > 0) exponent -= implied_decimals;
  exponent += shift;
  const bool negative = buffer[0] == '-';
  // The digits stand as d.ddd at 10^leading: from 10^310 the value is
  // infinite, below 10^-325 it rounds to zero (the smallest subnormal is about
  // 4.9e-324); in between from_chars rounds it.
  const long long leading = exponent + static_cast<long long>(digits) - 1;
  double result = 0.0;
  if (kept > 0 && leading > 309) {
    result = std::numeric_limits<double>::infinity();
  } else if (kept > 0 && leading >= -325) {
    buffer[out++] = 'e';
    char* end = writeInteger(buffer + out, buffer + sizeof buffer, exponent);
    if (std::from_chars(buffer, end, result, std::chars_format::scientific).ec == std::errc::result_out_of_range)
      result = leading > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  value = negative ? -std::fabs(result) : std::fabs(result);
  return true;
}

}  // namespace adiabat
