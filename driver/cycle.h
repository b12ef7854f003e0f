// The cycle driver: the run's state, the charge, the combustion solution and
// the report.
#pragma once

#include "chemistry/chemistry.h"
#include "chemistry/species.h"
#include "fuel/fuel_properties.h"

namespace adiabat {

struct CycleState {
  double P1 = 0.0;  // Pa
  double T1 = 0.0;  // K
  double compression_ratio = 0.0;
  double compression_index = 0.0;
  char answer = ' ';
  bool constant_pressure = false;
  double phi = 0.0;
  bool dissociation = false;
  double n_air = 0.0;     // kmol
  double n_charge = 0.0;  // kmol
  SpeciesVector x_charge{};
  double V1 = 0.0;  // m^3
  double V2 = 0.0;
  double T2 = 0.0;
  double P2 = 0.0;
  double u_charge = 0.0;   // J/kmol
  double cv_charge = 0.0;  // J/(kmol K)
  double H_charge = 0.0;   // J
  double U_charge = 0.0;   // J
  double rich_excess = 0.0;
  double T3 = 0.0;
  double V3 = 0.0;
  double P3 = 0.0;
  SpeciesVector x_products{};
  double n_products = 0.0;
  double u_products = 0.0;
  double cv_products = 0.0;
  double H_products = 0.0;
  double U_products = 0.0;
  double dT = 0.0;
  double expansion_ratio = 0.0;
  double P_display = 0.0;  // bar
};

// The dialogue's presets, kept when an answer supplies no value.
constexpr double kPresetP1 = 101325.0;  // Pa
constexpr double kPresetT1 = 373.0;     // K
constexpr double kPresetCompressionRatio = 5.0;
constexpr double kPresetCompressionIndex = single(1.3f);

// A pressure in Pa as the report shows it, in bar.
inline double displayBar(double pascals) { return pascals * single(1.0e-5f); }

// Trouble met while solving for the end of combustion, reported as it happens.
class CombustionReport : public DissociationReport {
 public:
  // A Newton loop stopped without meeting its stopping rule.
  virtual void notConverged() = 0;
  // The end state is not physical: T3 is not above 0, or the energy balance
  // does not rise with temperature there.
  virtual void notPhysical() = 0;
};

// Newton steps taken by the loops of one combustion solution.
struct CombustionSteps {
  int first = 0;   // constant volume, or the first constant-pressure loop
  int second = 0;  // constant pressure with dissociation
};

// Whether an equivalence ratio is too rich for the fuel: the air cannot turn
// all its carbon into CO.
bool tooRich(const FuelProperties& fuel, double phi);

// Sets n_fuel and the charge for state.phi: amounts, fractions and V1.
void prepareCharge(CycleState& state, FuelProperties& fuel);

// Polytropic compression from state 1 to state 2.
void compressCharge(CycleState& state);

// The charge's energy at the start of combustion (u_charge, cv_charge, and
// U_charge or H_charge by the mode).
void chargeEnergy(CycleState& state, const SpeciesData& species);

// The end of combustion: T3, the products, P3 (and V3, expansion_ratio).
CombustionSteps solveCombustion(CycleState& state, const FuelProperties& fuel, const SpeciesData& species,
                                CombustionReport& report);

// Report blocks; each sets P_display first.
void printPassHeader(const CycleState& state);
void printStartBlock(CycleState& state);
void printEndBlock(CycleState& state);
void printGasComposition(const SpeciesVector& x);

// The report that writes the solver's trouble to the console and pauses on a
// rejected root.
CombustionReport& consoleReport();

// The whole interactive run; never returns.
[[noreturn]] void runCycle();

}  // namespace adiabat
