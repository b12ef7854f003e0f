// The terms of a fuel's energy constant,
//   E = 1000 LCV M - 3.8646e8 C - 1.1597e8 H - 6.0334e6 s - E(298 K), J/kmol,
// named once: the fuel's derivation computes with them and the sweep's trace
// states them.
#pragma once

namespace adiabat {

constexpr double kCarbonEnergyTerm = 3.8646e8;    // per carbon atom
constexpr double kHydrogenEnergyTerm = 1.1597e8;  // per hydrogen atom
constexpr double kOxygenEnergyTerm = 6.0334e6;    // per kmol of stoichiometric oxygen

}  // namespace adiabat
