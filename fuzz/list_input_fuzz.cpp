// List input: the bytes as console input, read one value at a time until the
// input ends or a read fails. Bytes that form a plain decimal number must also
// parse to the value strtod gives.
#include <cmath>
#include <string>

#include "console/number_text.h"
#include "fuzz/harness.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [sign] digits [. digits] [e [sign] digits], at least one mantissa digit.
bool plainDecimal(const std::string& text) {
  std::size_t i = 0, digits = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (digits == 0) return false;
  if (i == text.size()) return true;
  if (text[i] != 'e' && text[i] != 'E') return false;
  ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t exponent_digits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) ++exponent_digits;
  return i == text.size() && exponent_digits > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  adiabat_fuzz::setUp();
  adiabat_fuzz::consoleOnBytes(data, size);
  try {
    for (;;) {
      const double kept = 12345.5;
      double value = kept;
      // A read without a value leaves the item as it was.
      if (!adiabat::listRead(value) && value != kept) std::abort();
    }
  } catch (const adiabat_test::RunEnded&) {
  }
  adiabat_fuzz::consoleRestored();

  const std::string text(reinterpret_cast<const char*>(data), size);
  if (plainDecimal(text)) {
    double value = 0.0;
    if (!adiabat::parseNumberText(text.data(), text.size(), -1, value)) std::abort();
    double expected = std::strtod(text.c_str(), nullptr);
    if (!(value == expected && std::signbit(value) == std::signbit(expected))) std::abort();
  }
  return 0;
}
