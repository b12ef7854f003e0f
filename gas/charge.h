// The unburned charge as a state of its own: what it holds (fuel, air and
// any burned gas, residual or recirculated) and where it is. Each product
// model turns the composition into its own species (pass/ for the
// six-species model, equilibrium/combustion.h for the full one).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "gas/gas_state.h"

namespace adiabat::gas {

// kmol of burned gas in the charge: CO2, CO, H2O, H2, O2, N2, indexed by
// gas::Species (kCO2 to kN2, the six-species model's order).
constexpr int kBurnedSpeciesCount = kN2 + 1;
using BurnedGas = std::array<double, kBurnedSpeciesCount>;

// What a charge holds: the fuel, the air for it at equivalence ratio phi (the
// stoichiometric air over phi; each model splits it into O2 and N2 its own
// way), and burned gas beside them (none unless given).
struct ChargeComposition {
  double fuel = 1.0;  // kmol of fuel vapour
  double phi = 1.0;   // of the fuel and the fresh air
  BurnedGas burned{};

  // Whether there is burned gas beside the fuel and the air: an amount that
  // is not 0 (a zero of either sign has no bit set but its sign). By its
  // bits, a dozen instructions in every pass instead of six comparisons.
  bool holdsBurnedGas() const {
    std::uint64_t bits = 0;
    for (double n : burned) {
      std::uint64_t b;
      std::memcpy(&b, &n, sizeof b);
      bits |= b << 1;
    }
    return bits != 0;
  }
};

// The charge at one point of the cycle.
struct ChargeState {
  ChargeComposition composition;
  double T = 0.0;  // K
  double V = 0.0;  // m^3
  double P = 0.0;  // Pa
};

}  // namespace adiabat::gas
