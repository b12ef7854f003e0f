// Full chemical equilibrium of the eleven product species (species_data.h):
// the species' properties, equilibrium at (T, V) and at (T, P), the adiabatic
// combustion of a fuel-air charge at constant volume or pressure, and the
// expansion from it (shifting, frozen or polytropic). Silent, allocation-free:
// every failure is a Status for the caller to turn into a note.
#pragma once

#include <array>
#include <optional>

#include "equilibrium/species_data.h"
#include "numeric/newton.h"

namespace adiabat::equilibrium {

using Amounts = std::array<double, kSpeciesCount>;         // kmol of each species
using ElementAmounts = std::array<double, kElementCount>;  // kmol of atoms: C, H, O, N

// ---- One species at T (J/kmol, J/(kmol K); s and g at kP0) ----------------

struct SpeciesProperties {
  double cp = 0.0;
  double h = 0.0;
  double s = 0.0;
};

// The one evaluation of the polynomials; the rest follow from it.
SpeciesProperties speciesProperties(int species, double T);

inline double cp(int j, double T) { return speciesProperties(j, T).cp; }
inline double cv(int j, double T) { return speciesProperties(j, T).cp - kR; }
inline double enthalpy(int j, double T) { return speciesProperties(j, T).h; }
inline double internalEnergy(int j, double T) { return speciesProperties(j, T).h - kR * T; }
inline double entropy(int j, double T) { return speciesProperties(j, T).s; }
inline double gibbs(int j, double T) {
  const SpeciesProperties p = speciesProperties(j, T);
  return p.h - T * p.s;
}

// ln Kp at kP0 of the reaction sum_j nu_j species_j = 0 (products positive):
// -sum_j nu_j g_j(T) / (R T).
double lnK(const Amounts& nu, double T);

// ---- A mixture of given amounts ----------------------------------------------

double totalAmount(const Amounts& n);
ElementAmounts elementAmounts(const Amounts& n);
double mixtureInternalEnergy(const Amounts& n, double T);  // J
double mixtureEnthalpy(const Amounts& n, double T);        // J
double frozenCv(const Amounts& n, double T);               // J/K
double frozenCp(const Amounts& n, double T);               // J/K
// J/K: sum n_j (s_j(T) - R ln(n_j R T / (V kP0))); absent species add nothing.
double mixtureEntropy(const Amounts& n, double T, double V);

// ---- Equilibrium ------------------------------------------------------------

enum class Status {
  converged,
  notConverged,   // the iteration limit was reached
  belowData,      // a temperature below kTmin was asked for or needed
  aboveData,      // a temperature above kTmax was asked for or needed
  noSolution,     // the elements allow none: oxygen short of the carbon, no atoms, a bad input
};

// The status in words, for a note; empty when converged.
const char* statusText(Status status);

// The unknowns of the equilibrium: the element potentials divided by R T,
// and at (T, P) ln of the total amount. A solution's potentials start the next
// solution near it (T and V or P changed a little).
struct Potentials {
  ElementAmounts pi{};
  double log_n = 0.0;
  bool set = false;
};

struct Equilibrium {
  Status status = Status::noSolution;
  bool constant_pressure = false;  // solved at (T, P), else at (T, V)
  double T = 0.0;                  // K
  double V = 0.0;                  // m^3
  double P = 0.0;                  // Pa
  Amounts n{};                     // kmol
  double n_total = 0.0;
  Potentials potentials;
  int iterations = 0;
  // The shift with temperature at constant V (or P): dn_j/dT and the
  // potentials' dpi/dT (and dlog_n/dT), for a prediction of the next solution.
  Amounts dn_dT{};
  Potentials dpotentials_dT;
  // At (T, V): dpi/dln V at constant T, for a prediction along an expansion.
  ElementAmounts dpotentials_dlnV{};
  bool dpotentials_dlnV_set = false;
  double U = 0.0;   // J
  double H = 0.0;   // J
  double S = 0.0;   // J/K
  double Cv = 0.0;  // J/K: dU/dT at constant V of the reacting mixture (at (T, V))
  double Cp = 0.0;  // J/K: dH/dT at constant P of the reacting mixture (at (T, P))

  bool ok() const { return status == Status::converged; }
};

// One iteration of the element-potential Newton, for a trace: the unknowns
// before the step, the residuals there (element balances, kmol, and at (T, P)
// sum n_j - n last) and the fraction of the Newton step taken.
struct EquilibriumIteration {
  int iteration = 0;
  int count = 0;  // entries used below: the present elements (+1 at (T, P))
  std::array<int, kElementCount + 1> element{};  // the element of each entry; kElementCount for log_n
  std::array<double, kElementCount + 1> unknown{};
  std::array<double, kElementCount + 1> residual{};
  double step = 0.0;
};

// One step of a temperature Newton (combustion or expansion), for a trace:
// the function (U, H, S or n R T), its target, the derivative and the step.
using TemperatureStep = numeric::TemperatureStep;

class EquilibriumObserver {
 public:
  virtual ~EquilibriumObserver() = default;
  virtual void start(const ElementAmounts& b, double T, double V_or_P, bool constant_pressure) {
    (void)b, (void)T, (void)V_or_P, (void)constant_pressure;
  }
  virtual void iteration(const EquilibriumIteration& step) { (void)step; }
  virtual void solved(const Equilibrium& solution) { (void)solution; }
  virtual void temperatureStep(const TemperatureStep& step) { (void)step; }
};

// Minimum Helmholtz energy at (T, V) and minimum Gibbs energy at (T, P) of the
// species made of the elements b (an element of zero amount: its species are
// absent). start: a previous solution's potentials (nullptr or unset: a cold
// start from complete combustion).
Equilibrium equilibriumTV(const ElementAmounts& b, double T, double V, const Potentials* start = nullptr,
                          EquilibriumObserver* observer = nullptr);
Equilibrium equilibriumTP(const ElementAmounts& b, double T, double P, const Potentials* start = nullptr,
                          EquilibriumObserver* observer = nullptr);

// The potentials to start a solution at T from one near it (at the same V or P).
Potentials predictedPotentials(const Equilibrium& near, double T);

// ---- The charge and its combustion -----------------------------------------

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

// The fuel's molar internal energy on the data's scale, J/kmol:
// M LCV 1000 + [C u_CO2 + (H/2) u_H2O - s u_O2](298.15 K) + e(T) - e(298.15 K).
double fuelInternalEnergy(const FuelFormula& fuel, double T);

// Whether the air leaves carbon unburnt even as CO: phi C > 2 s.
bool tooRich(const FuelFormula& fuel, double phi);

// 1 kmol of fuel and (s/phi) (O2 + 3.76 N2) at T2.
struct Charge {
  ElementAmounts b{};
  double n = 0.0;  // kmol
  double U = 0.0;  // J
};
Charge chargeOf(const FuelFormula& fuel, double phi, double T2);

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

// ---- The expansion -----------------------------------------------------------

enum class ExpansionLaw {
  shifting,  // equilibrium at every state, isentropic: S(T, V) = S3
  frozen,    // state 3's amounts, isentropic
};

struct ExpansionPath {
  ExpansionLaw law = ExpansionLaw::shifting;
  std::optional<double> polytropic_index;  // P V^m constant instead of S
  Equilibrium state3;  // T3, V3, P3 and the amounts at the start
  double S3 = 0.0;     // J/K
  double U3 = 0.0;     // J
  double V4 = 0.0;     // m^3, V1
};

ExpansionPath expansionPath(const Equilibrium& state3, double V4, ExpansionLaw law,
                            std::optional<double> polytropic_index = std::nullopt);

// The state at V on the path. previous: a nearby state on it (nullptr: start from state 3).
Equilibrium expansionState(const ExpansionPath& path, double V, const Equilibrium* previous = nullptr,
                           EquilibriumObserver* observer = nullptr);

// The end of the expansion and its work, as the cycle's figures take them:
// W34 = U3 - U4 when isentropic, (P3 V3 - P4 V4)/(m - 1) (or P3 V3 ln(V4/V3)
// at m = 1) when polytropic.
struct ExpansionEnd {
  Status status = Status::noSolution;
  Equilibrium state4;
  double U4 = 0.0;   // J
  double W34 = 0.0;  // J
};
// start: state 3 solved at (T3, V3) with its shift with ln V (the end of a
// constant-volume combustion), which the expansion then need not solve again;
// nullptr: it is solved from the path's state 3.
ExpansionEnd expansionEnd(const ExpansionPath& path, EquilibriumObserver* observer = nullptr,
                          const Equilibrium* start = nullptr);

}  // namespace adiabat::equilibrium
