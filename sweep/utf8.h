// Well-formed UTF-8, for the text the sweep's outputs carry (CSV cells, SVG
// text): a fuel file's path may hold any bytes.
#pragma once

#include <cstddef>

namespace adiabat {

// The sequence that starts at [p, end): the length its lead byte calls for
// (0 for a byte that cannot lead one: a continuation byte, 0xC0, 0xC1, 0xF5 and
// above) and how many of its bytes are well formed from the start (no overlong
// form, surrogate or code beyond U+10FFFF). The sequence is a character when
// both are equal and not 0.
struct Utf8Sequence {
  std::size_t length = 0;
  std::size_t well_formed = 0;
};

inline Utf8Sequence utf8Sequence(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = p[0];
  Utf8Sequence s;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead < 0x80) {
    s.length = 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    s.length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    s.length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    s.length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return s;
  }
  s.well_formed = 1;
  while (s.well_formed < s.length && p + s.well_formed < end) {
    const unsigned char c = p[s.well_formed];
    if (c < (s.well_formed == 1 ? low : 0x80) || c > (s.well_formed == 1 ? high : 0xBF)) break;
    ++s.well_formed;
  }
  return s;
}

}  // namespace adiabat
