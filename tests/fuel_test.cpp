// Fuel data that can and cannot describe a real fuel.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "fuel/fuel.h"
#include "fuel/plausible.h"
#include "tests/file_text.h"

namespace adiabat {
namespace {

// The fuel a data file of these two lines gives.
Fuel fuelFromFile(const std::string& first, const std::string& second) {
  char folder[] = "/tmp/adiabat-fuel-XXXXXX";
  EXPECT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/fuel.trel";
  adiabat_test::writeWhole(path, first + "\n" + second + "\n");
  Fuel fuel;
  readFuelFile(path, fuel);
  std::remove(path.c_str());
  rmdir(folder);
  return fuel;
}

TEST(Fuel, EveryLibraryFuelIsPlausible) {
  for (const FuelEntry& entry : kFuelLibrary) {
    SCOPED_TRACE(entry.name);
    Fuel fuel;
    ASSERT_TRUE(takeLibraryFuel(entry.name, fuel));
    EXPECT_EQ(implausibleFuel(fuel), "");
  }
}

// Files as the README writes them (heptane, hydrogen) are accepted; free-form
// or whole numbers, read by the fixed columns, and data no fuel can have are
// refused with their reason.
TEST(Fuel, ImplausibleDataAreRefusedWithTheirReason) {
  const struct {
    const char* what;
    const char* first;
    const char* second;
    const char* reason;  // a part of the reason; empty when accepted
  } cases[] = {
      {"heptane", "   7.0  16.044566.  2.20E-07", "-1.250E+04 3.378E+02-1.225E-01 1.943E-05", ""},
      {"hydrogen", "   0.0   2.01.20E5  2.20E-07", " 2.023E+04-6.802E-02 8.040E-04-1.201E-07", ""},
      {"free format", "8.0 18.0 44310.0 0.0", "-4.334E+04 4.596E+02 -2.055E-01 4.187E-05", "heat release"},
      {"whole numbers", "     8    18 44310", "-1.250E+04 3.378E+02-1.225E-01 1.943E-05", "heat release"},
      {"no atoms", "   0.0   0.044000.", "-1.250E+04 3.378E+02-1.225E-01 1.943E-05", "no carbon and no hydrogen"},
      {"negative carbon", "  -1.0   4.050000.", " 7.780E+03 4.130E+01-1.030E-02 1.350E-06", "negative atom count"},
      {"zero LCV", "   8.0  18.0    0.", "-1.428E+04 3.860E+02-1.400E-01 2.220E-05", "heat release"},
      {"cv negative hot", "   8.0  18.044880.", "-1.428E+04 3.860E+02-1.400E-01 0.000E+00", "heat capacity"},
      {"cv negative cold", "   1.0   4.050144.", "-9.000E+04 4.130E+01 0.000E+00 0.000E+00", "heat capacity"},
      {"no heat capacity", "   1.0   4.050144.", "", "heat capacity"},
      // cv = (T - 1000)^2 - 100: positive at 250 and 2000 K, negative between.
      {"cv negative between", "   1.0   4.050144.", " 9.999E+05-1.000E+03 3.333E-01 0.000E+00", "heat capacity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Fuel fuel = fuelFromFile(c.first, c.second);
    const std::string reason = implausibleFuel(fuel);
    if (*c.reason == '\0')
      EXPECT_EQ(reason, "");
    else
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

// What a misread file was read as, with the columns, for the message.
TEST(Fuel, TheValuesReadAreNamedWithTheirColumns) {
  const Fuel fuel = fuelFromFile("8.0 18.0 44310.0 0.0", "-4.334E+04 4.596E+02 -2.055E-01 4.187E-05");
  EXPECT_EQ(fuelFileValues(fuel),
            "carbon 8.018 (columns 1-6), hydrogen 0.0443 (columns 7-12), LCV 10 kJ/kg (columns 13-18) on the "
            "first line; e0..e3 -43340, 459.6, -2.055, 14.187 (columns 1-10, 11-20, 21-30, 31-40) on the second");
}

}  // namespace
}  // namespace adiabat
