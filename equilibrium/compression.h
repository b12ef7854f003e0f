// The full model's unburned charge held at its composition, and its
// compression along its own isentrope: the fuel vapour beside O2, N2 and any
// burned gas on the data, the fuel's sensible part from its vapour polynomial.
#pragma once

#include "equilibrium/combustion.h"
#include "equilibrium/equilibrium.h"
#include "gas/charge.h"

namespace adiabat::equilibrium {

// The fuel vapour's molar cv, de/dT, J/(kmol K), and its molar entropy at T
// and kP0 from cp = cv + R, J/(kmol K): from 0 at 298.15 K, since the fuel's
// data hold no standard entropy (the isentrope of a charge of fixed
// composition does not depend on one).
double fuelCv(const FuelFormula& fuel, double T);
double fuelEntropy(const FuelFormula& fuel, double T);

// A charge's species as chargeOf holds them: kmol of fuel vapour, and of the
// data's species (O2, N2, the burned gas's CO2 to N2).
struct FrozenCharge {
  double fuel = 0.0;
  Amounts n{};
};
FrozenCharge frozenCharge(const FuelFormula& fuel, const gas::ChargeComposition& composition);

// The frozen charge's U (the fuel's fuelInternalEnergy), S (sum n_j (s_j(T) -
// R ln(n_j R T / (V p0))), the fuel's from fuelEntropy) and Cv at (T, V).
double chargeInternalEnergy(const FuelFormula& fuel, const FrozenCharge& charge, double T);
double chargeEntropy(const FuelFormula& fuel, const FrozenCharge& charge, double T, double V);
double chargeCv(const FuelFormula& fuel, const FrozenCharge& charge, double T);

// State 2 of an isentropic compression from (T1, V1) to V2: T2 where S(T2,
// V2) = S1 = S(T1, V1), by the safeguarded Newton on T (numeric/newton.h)
// over the data's range, (dS/dT)_V = Cv / T; W12 = U2 - U1. observer sees each
// temperature step. A T1 outside the data is belowData or aboveData at once.
struct Compression {
  Status status = Status::noSolution;
  int steps = 0;
  double T2 = 0.0;  // K
  double S1 = 0.0;  // J/K
  double S2 = 0.0;  // J/K, at T2 and V2
  double U1 = 0.0;  // J
  double U2 = 0.0;  // J
  double W12 = 0.0;  // J: U2 - U1, the work done on the charge
};
Compression compressIsentropically(const FuelFormula& fuel, const FrozenCharge& charge, double T1, double V1, double V2,
                                   EquilibriumObserver* observer = nullptr);

}  // namespace adiabat::equilibrium
