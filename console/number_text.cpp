#include "console/number_text.h"

#include <cstdio>
#include <cstdlib>

namespace adiabat {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }
bool isExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q'; }
}  // namespace

bool parseNumberText(const char* text, std::size_t length, int implied_decimals, double& value) {
  // Rebuilt as "[-]digits.digitsE[-]exponent" for strtod, which rounds to nearest.
  char buffer[512];
  std::size_t out = 0;
  std::size_t i = 0;
  if (i < length && isSign(text[i])) {
    if (text[i] == '-') buffer[out++] = '-';
    ++i;
  }
  std::size_t mantissa_digits = 0;
  bool point = false;
  for (; i < length; ++i) {
    char c = text[i];
    if (isDigit(c)) {
      if (out + 16 >= sizeof buffer) return false;
      buffer[out++] = c;
      ++mantissa_digits;
    } else if (c == '.' && !point) {
      if (out + 16 >= sizeof buffer) return false;
      buffer[out++] = '.';
      point = true;
    } else {
      break;
    }
  }
  if (mantissa_digits == 0) return false;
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
  int written = std::snprintf(buffer + out, sizeof buffer - out, "e%ld", exponent);
  if (written < 0) return false;
  buffer[out + static_cast<std::size_t>(written)] = '\0';
  value = std::strtod(buffer, nullptr);
  return true;
}

}  // namespace adiabat
