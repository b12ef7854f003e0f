// What the dissociation solvers of the chemistry share: the derived values
// at a temperature, volume and ratio, and the amounts that follow from the
// carbon's share. Internal to the chemistry.
#pragma once

#include "chemistry/chemistry.h"

namespace adiabat {

// PAREQ6's derived values at T, V and phi.
struct Dissociation {
  KpValues kp;
  CarbonMonoxideBalance balance;
  double n2;  // kmol N2 per kmol of fuel
};

Dissociation dissociationAt(const FuelProperties& fuel, double T, double V, double phi);

// The six amounts that follow from the CO2 and CO amounts: the oxygen by the CO equilibrium, then
// the hydrogen by the oxygen balance.
void amountsFromCarbon(const Dissociation& d, double co2, double co, ProductAmounts& amount);

// The six amounts for a fuel without carbon: only H2 + 1/2 O2 <=> H2O, with
// K3 = KP2 / KP1.
void carbonFreeAmounts(const FuelProperties& fuel, double T, double V, const Dissociation& d,
                       ProductAmounts& amount);

// shiftingEquilibrium's products, the CO amount found from `trail`: to the
// bit, or for a Newton step nearly, with the amounts' derivatives in T at
// fixed V in `slope` (zero for a fuel without carbon).
std::optional<Mixture> shiftingEquilibrium(const FuelProperties& fuel, double T, double V, double phi,
                                           CarbonMonoxideTrail& trail, ShiftingPurpose purpose,
                                           ProductAmounts& slope);

// Fractions and total of the products' amounts; HC is 0.
void productFractions(const ProductAmounts& amount, SpeciesVector& products, double& nprod);

}  // namespace adiabat
