#include "text/numbers.h"

#include <charconv>
#include <cmath>

namespace adiabat {

namespace {

// Room for the shortest forms: a 17-digit mantissa, its sign and point, and
// an exponent.
constexpr int kShortRoom = 32;

char* endOf(std::to_chars_result result) { return result.ec == std::errc() ? result.ptr : nullptr; }

// Appends what `write` (to_chars into [first, last)) writes: on the stack,
// or when that is too short in `most` characters, room for any value.
template <typename Write>
void appendWritten(std::string& out, std::size_t most, Write write) {
  char text[128];
  std::to_chars_result result = write(text, text + sizeof text);
  if (result.ec == std::errc()) {
    out.append(text, result.ptr);
    return;
  }
  std::string wide(most, '\0');
  result = write(&wide[0], &wide[0] + wide.size());
  out.append(wide.data(), result.ptr);
}

// The most characters of each form with `digits` (or decimals): "%.*g" and
// "%.*e" a sign, a point, a five-character exponent and for "%.*g" up to
// four zeros after the point; "%.*f" a sign, 309 digits and a point.
std::size_t mostGeneral(int digits) { return static_cast<std::size_t>(digits > 0 ? digits : 1) + 12; }
std::size_t mostFixed(int decimals) { return static_cast<std::size_t>(decimals > 0 ? decimals : 0) + 312; }

}  // namespace

char* writeFixed(char* first, char* last, double value, int decimals) {
  return endOf(std::to_chars(first, last, value, std::chars_format::fixed, decimals));
}

char* writeScientific(char* first, char* last, double value, int digits) {
  return endOf(std::to_chars(first, last, value, std::chars_format::scientific, digits));
}

char* writeInteger(char* first, char* last, long long value) { return endOf(std::to_chars(first, last, value)); }

std::string shortestText(double value) {
  char text[kShortRoom];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string shortestText(float value) {
  char text[kShortRoom];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string shortestScientificText(double value) {
  char text[kShortRoom];
  return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr);
}

void appendRoundTrip(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";  // whatever its sign bit
    return;
  }
  if (value == 0.0) {
    out += '0';  // -0 too
    return;
  }
  char text[kShortRoom];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string roundTrip(double value) {
  std::string text;
  appendRoundTrip(text, value);
  return text;
}

void appendGeneral(std::string& out, double value, int digits) {
  appendWritten(out, mostGeneral(digits), [&](char* first, char* last) {
    return std::to_chars(first, last, value, std::chars_format::general, digits);
  });
}

std::string generalText(double value, int digits) {
  std::string text;
  appendGeneral(text, value, digits);
  return text;
}

std::string shortNumber(double value) {
  if (std::isnan(value)) return "NaN";
  return generalText(value, 6);
}

void appendFixed(std::string& out, double value, int decimals) {
  appendWritten(out, mostFixed(decimals), [&](char* first, char* last) {
    return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
  });
}

std::string fixedText(double value, int decimals) {
  std::string text;
  appendFixed(text, value, decimals);
  return text;
}

std::string scientificText(double value, int digits) {
  std::string text;
  appendWritten(text, mostGeneral(digits), [&](char* first, char* last) {
    return std::to_chars(first, last, value, std::chars_format::scientific, digits);
  });
  return text;
}

void appendInteger(std::string& out, long long value) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace adiabat
