// Doubles that number formatting gets wrong first, and a C locale whose
// decimal point is a comma, for the tests of number text.
#pragma once

#include <unistd.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace adiabat_test {

inline void addWithNeighbours(std::vector<double>& values, double x) {
  values.push_back(x);
  values.push_back(std::nextafter(x, INFINITY));
  values.push_back(std::nextafter(x, -INFINITY));
}

// Both signs of: powers of ten and their neighbours; values just below a power
// of ten that round up to it at 1 to 17 significant digits; exact halfway
// ties at many precisions (dyadic fractions, integers ending in 5);
// subnormals; the extremes; zero, infinity; random bit patterns and random
// values of everyday size. And NaN of both signs.
inline std::vector<double> manyDoubles() {
  std::vector<double> positive;
  for (int k = -324; k <= 308; ++k) addWithNeighbours(positive, std::pow(10.0, k));
  for (int k = -40; k <= 40; ++k)
    for (int digits = 1; digits <= 17; ++digits)
      addWithNeighbours(positive, std::pow(10.0, k) * (1.0 - 0.5 * std::pow(10.0, -digits)));
  for (int j = 1; j <= 60; ++j)
    for (std::int64_t odd : {1, 3, 5, 7, 9, 11, 15, 25, 99, 101, 12345, 999999})
      positive.push_back(std::ldexp(static_cast<double>(odd), -j));
  for (double tie : {0.5, 2.5, 9.5, 99.5, 0.25, 0.75, 99999.5, 9999.95, 999.95, 99.95, 9.95, 0.95, 0.095,
                     1234567890123455.0, 123456789012345.5, 999999999999999.5, 99999999999999.95, 8.0, 17.0,
                     44300.0, 2500.0, 373.0, 0.1, 0.01, 0.001, 0.20999999344348907, 0.009999999776482582})
    addWithNeighbours(positive, tie);
  for (double x : {std::numeric_limits<double>::denorm_min(), 2 * std::numeric_limits<double>::denorm_min(),
                   1e-310, 2.2250738585072009e-308, DBL_MIN, DBL_MAX, 1e308, 1.7976931348623157e308 / 3})
    addWithNeighbours(positive, x);
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 3000; ++i) {
    std::uint64_t bits = random() & 0x7fffffffffffffffULL;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) positive.push_back(x);
  }
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-8, 12);
  for (int i = 0; i < 3000; ++i) positive.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
  positive.push_back(0.0);
  positive.push_back(INFINITY);

  std::vector<double> values;
  for (double x : positive) {
    values.push_back(x);
    values.push_back(-x);
  }
  values.push_back(std::nan(""));
  values.push_back(-std::nan(""));
  return values;
}

// Sets LC_NUMERIC to a locale whose decimal point is a comma: one installed,
// else one made with localedef in a temporary folder. Returns an empty string
// when it could, else why not. The caller restores "C".
inline std::string useCommaLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"})
    if (std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) return "";
  std::setlocale(LC_NUMERIC, "C");
  // Removed with everything in it when the test program ends.
  static struct Folder {
    std::string path;
    ~Folder() {
      if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
  } folder;
  if (folder.path.empty()) {
    char pattern[] = "/tmp/adiabat-locale-XXXXXX";
    if (!mkdtemp(pattern)) return "no temporary folder for a locale";
    folder.path = pattern;
    std::string command = "localedef -i de_DE -f UTF-8 '" + folder.path + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "no comma locale installed, and localedef could not make one";
  }
  setenv("LOCPATH", folder.path.c_str(), 1);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && std::strcmp(std::localeconv()->decimal_point, ",") == 0) return "";
  std::setlocale(LC_NUMERIC, "C");
  return "the locale made by localedef could not be set";
}

}  // namespace adiabat_test
