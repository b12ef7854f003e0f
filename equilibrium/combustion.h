// The charge of the full equilibrium and its adiabatic combustion at
// constant volume or constant pressure.
#pragma once

#include <array>

#include "equilibrium/equilibrium.h"
#include "gas/charge.h"

namespace adiabat::equilibrium {

// A fuel C_c H_h O_o: its calorific value and vapour energy polynomial
// e(T) = e0 T + e1 T^2 + e2 T^3 + e3 T^4, J/kmol.
struct FuelFormula {
  double carbon = 0.0;
  double hydrogen = 0.0;
  double oxygen = 0.0;
  double lcv = 0.0;         // kJ/kg
  double molar_mass = 0.0;  // kg/kmol
  std::array<double, 4> e{};

  // kmol O2 per kmol fuel for complete combustion: C + H/4 - O/2.
  double stoichO2() const { return carbon + hydrogen * 0.25 - oxygen * 0.5; }
};

// N2 per O2 in the air.
double nitrogenPerOxygen();

// The fuel vapour's molar enthalpy at 298.15 K on the data's scale, J/kmol,
// tied to the lower calorific value as published, a heating value at
// constant pressure with the water as vapour: the fuel and its s O2 at
// 298.15 K hold M LCV more enthalpy than the C CO2 and H/2 H2O they burn to,
// ((C h_CO2 + (H/2) h_H2O) - s h_O2)(298.15 K) + M LCV 1000.
double fuelEnthalpy298(const FuelFormula& fuel);

// The fuel's molar internal energy on the data's scale, J/kmol:
// (h_fuel(298.15 K) - R 298.15) + (e(T) - e(298.15 K)), e the vapour's
// sensible internal energy.
double fuelInternalEnergy(const FuelFormula& fuel, double T);

// Whether the air leaves carbon unburnt even as CO: phi C > 2 s.
bool tooRich(const FuelFormula& fuel, double phi);

// The charge of a composition at T2: n_fuel kmol of fuel, its air
// (n_fuel s/phi) (O2 + 3.76 N2) and the burned gas beside them; its elements,
// amount and internal energy.
struct Charge {
  ElementAmounts b{};
  double n = 0.0;  // kmol
  double U = 0.0;  // J
};
Charge chargeOf(const FuelFormula& fuel, const gas::ChargeComposition& composition, double T2);
// 1 kmol of fuel and its air at phi, no burned gas.
inline Charge chargeOf(const FuelFormula& fuel, double phi, double T2) {
  return chargeOf(fuel, gas::ChargeComposition{1.0, phi, {}}, T2);
}

struct Combustion {
  Status status = Status::noSolution;
  int steps = 0;          // temperature Newton steps
  Equilibrium products;   // state 3: T3, V3, P3 and the amounts
  double residual = 0.0;  // J: U (or H) of the products less the charge's, at the end
};

// Constant volume: U_products(T3, V2) = U_charge. Constant pressure:
// H_products(T3, P2) = U_charge + n_charge R T2, V3 = n3 R T3 / P2. previous:
// an earlier solution (the last row's), whose T3 and potentials start this one.
Combustion burnConstantVolume(const Charge& charge, double V2, const Combustion* previous = nullptr,
                              EquilibriumObserver* observer = nullptr);
Combustion burnConstantPressure(const Charge& charge, double T2, double P2, const Combustion* previous = nullptr,
                                EquilibriumObserver* observer = nullptr);

// Where a combustion's temperature search starts without an earlier solution:
// the temperature at which the complete-combustion products would hold the
// charge's energy (U at V2, H at P2; three Newton steps from the flame guess),
// and the element potentials there that give those products with each major
// product they lack (O2 at phi 1, CO and H2 when lean) at 1 % (O2) or 0.5 %
// of the total. It
// starts nearer the end than the flame guess and the cold start, which leaves
// the missing products six decades lower. Potentials unset (a cold start) when
// the elements allow no equilibrium.
struct CombustionStart {
  double T = 0.0;
  Potentials potentials;
};
CombustionStart combustionStart(const Charge& charge, double T2, double V2_or_P2, bool constant_pressure);

// The combustions from such a start.
Combustion burnConstantVolume(const Charge& charge, double V2, const CombustionStart& start,
                              EquilibriumObserver* observer = nullptr);
Combustion burnConstantPressure(const Charge& charge, double T2, double P2, const CombustionStart& start,
                                EquilibriumObserver* observer = nullptr);

}  // namespace adiabat::equilibrium
