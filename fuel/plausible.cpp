// Checks of a fuel's data against what a real fuel can be.
#include "fuel/plausible.h"
#include "text/numbers.h"

#include <cmath>

namespace adiabat {

namespace {

// The lowest heat capacity on [lo, hi]: a cubic in T, so at an end or where
// its derivative 2 e1 + 6 e2 T + 12 e3 T^2 vanishes.
double lowestHeatCapacity(const double e[4], double lo, double hi) {
  double lowest = std::fmin(vapourHeatCapacity(e, lo), vapourHeatCapacity(e, hi));
  const double a = 12.0 * e[3], b = 6.0 * e[2], c = 2.0 * e[1];
  double roots[2];
  int count = 0;
  if (a == 0.0) {
    if (b != 0.0) roots[count++] = -c / b;
  } else {
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant >= 0.0) {
      const double root = std::sqrt(discriminant);
      roots[count++] = (-b - root) / (2.0 * a);
      roots[count++] = (-b + root) / (2.0 * a);
    }
  }
  for (int i = 0; i < count; ++i)
    if (roots[i] > lo && roots[i] < hi) lowest = std::fmin(lowest, vapourHeatCapacity(e, roots[i]));
  return lowest;
}

std::string number(double value) { return generalText(value, 6); }

}  // namespace

double vapourHeatCapacity(const double e[4], double T) {
  return ((4.0 * e[3] * T + 3.0 * e[2]) * T + 2.0 * e[1]) * T + e[0];
}

std::string implausibleFuel(const Fuel& whole) {
  const FuelProperties& fuel = whole.properties;
  const double* e = whole.e;
  const double c = fuel.carbon_atoms, h = fuel.hydrogen_atoms, o = fuel.oxygen_atoms;
  if (!std::isfinite(c) || !std::isfinite(h) || !std::isfinite(o) || !std::isfinite(fuel.lcv))
    return "an atom count or the calorific value is not a number";
  if (c < 0.0 || h < 0.0 || o < 0.0) return "a negative atom count";
  if (c == 0.0 && h == 0.0) return "no carbon and no hydrogen";
  const double heat = fuel.molar_mass * fuel.lcv / fuel.stoich_o2;
  if (!(heat >= kLowestHeatPerOxygen && heat <= kHighestHeatPerOxygen))
    return "a heat release of " + number(heat) + " kJ per kmol of oxygen consumed (M LCV / stoich_o2), outside " +
           number(kLowestHeatPerOxygen) + " to " + number(kHighestHeatPerOxygen);
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(e[i])) return "a vapour coefficient that is not a number";
  if (!(lowestHeatCapacity(e, kVapourCheckLowestT, kVapourCheckHighestT) > 0.0))
    return "a vapour heat capacity from e0..e3 that is not positive between " + number(kVapourCheckLowestT) +
           " and " + number(kVapourCheckHighestT) + " K";
  return {};
}

std::string fuelFileValues(const Fuel& fuel) {
  const FuelProperties& p = fuel.properties;
  return "carbon " + number(p.carbon_atoms) + " (columns 1-6), hydrogen " + number(p.hydrogen_atoms) +
         " (columns 7-12), LCV " + number(p.lcv) + " kJ/kg (columns 13-18), oxygen " + number(p.oxygen_atoms) +
         " (columns 29-38) on the first line; e0..e3 " +
         number(fuel.e[0]) + ", " + number(fuel.e[1]) + ", " + number(fuel.e[2]) + ", " + number(fuel.e[3]) +
         " (columns 1-10, 11-20, 21-30, 31-40) on the second";
}

}  // namespace adiabat
