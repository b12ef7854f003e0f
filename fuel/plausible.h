// Whether a fuel's data can describe a real fuel: checks the sweep makes on a
// fuel data file before any pass, since the file's fixed columns read free-form
// numbers as something else without a complaint.
#pragma once

#include <string>

#include "fuel/fuel.h"

namespace adiabat {

// The heat released per kmol of oxygen consumed, M LCV / stoich_o2 (kJ/kmol O2),
// that a real fuel can have: every fuel the model describes lies near
// 400,000 to 500,000 (hydrogen 480,000, methane 401,000).
constexpr double kLowestHeatPerOxygen = 300000.0;
constexpr double kHighestHeatPerOxygen = 650000.0;

// The range where the vapour's heat capacity from e0..e3 must be positive, K.
constexpr double kVapourCheckLowestT = 250.0;
constexpr double kVapourCheckHighestT = 2000.0;

// The vapour's molar heat capacity at constant volume from e0..e3,
// d/dT of T (e0 + e1 T + e2 T^2 + e3 T^3), J/(kmol K).
double vapourHeatCapacity(const double e[4], double T);

// Why a fuel's data (atoms, calorific value, vapour coefficients) cannot
// describe a real fuel; empty when they can.
std::string implausibleFuel(const Fuel& fuel);

// The values read from a fuel data file and the columns they came from.
std::string fuelFileValues(const Fuel& fuel);

}  // namespace adiabat
