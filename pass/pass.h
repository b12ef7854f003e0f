// One pass of the cycle: its inputs and state, the charge, its compression and
// energy, the combustion solution, and the observers and report it calls.
// Silent: the caller decides what to show.
#pragma once

#include <limits>

#include "chemistry/chemistry.h"
#include "chemistry/six_species_gas.h"
#include "chemistry/species.h"
#include "gas/charge.h"
#include "model/model.h"

namespace adiabat {

// The dialogue's presets, kept when an answer supplies no value.
constexpr double kPresetP1 = 101325.0;  // Pa
constexpr double kPresetT1 = 373.0;     // K
constexpr double kPresetCompressionRatio = 5.0;
constexpr double kPresetCompressionIndex = single(1.3f);

// A pressure answered in bar, in Pa.
constexpr double kPascalPerBar = 100000.0;
inline double pascalsFromBar(double bar) { return bar * kPascalPerBar; }

// A pressure in Pa as the report shows it, in bar: by the single-precision
// factor 1e-5, not a division by kPascalPerBar (they differ from about the
// ninth digit on).
inline double displayBar(double pascals) { return pascals * single(1.0e-5f); }

// What one pass starts from: the run's fixed answers and the pass's own.
struct CycleInputs {
  double P1 = kPresetP1;  // Pa
  double T1 = kPresetT1;  // K
  double compression_ratio = kPresetCompressionRatio;
  double compression_index = kPresetCompressionIndex;
  bool constant_pressure = false;
  double phi = 0.0;
  bool dissociation = false;
  // Burned gas in the charge, mass fractions: of the trapped charge
  // (residual gas) and of the intake flow (EGR); each from 0, below 1.
  double residual_fraction = 0.0;
  double egr_fraction = 0.0;
  // State 2 on the charge's isentrope instead of the polytrope of
  // compression_index, which is then not read (the sweep's; the dialogue
  // compresses polytropically).
  bool isentropic_compression = false;
};

// A pass's state: its inputs, then what the pass computes from them.
struct CycleState : CycleInputs {
  // What the charge holds: the fuel's kmol and the air at phi, no burned gas
  // unless given; and that in the model's species.
  gas::ChargeComposition charge;
  double n_air = 0.0;     // kmol
  double n_charge = 0.0;  // kmol
  SpeciesVector x_charge{};
  double V1 = 0.0;  // m^3
  double V2 = 0.0;
  double T2 = 0.0;
  double P2 = 0.0;
  // The work done on the charge by an isentropic compression, U2 - U1 on the
  // model's data, J; not a number after a polytropic one.
  double compression_work = std::numeric_limits<double>::quiet_NaN();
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
};

// One step of a temperature loop, for a trace.
struct NewtonStep {
  int loop = 1;  // 2: the constant-pressure loop with dissociation
  int step = 0;
  double T3 = 0.0;             // K, where the products were evaluated
  double V = 0.0;              // m^3: V2, or the V3 of the step at constant pressure
  SpeciesVector x{};           // the products' fractions
  double n = 0.0;              // kmol of products
  double energy = 0.0;         // J: U_products, or H_products at constant pressure
  double charge_energy = 0.0;  // J: U_charge or H_charge
  double derivative = 0.0;     // J/K: n cv, or (cv + R) n at constant pressure
  double dT = 0.0;             // K: (energy - charge_energy) / derivative
};

// Sees each step of a pass, for a trace: the starting estimate, every
// temperature step, and through DissociationObserver every dissociation
// solution within them.
class PassObserver : public DissociationObserver {
 public:
  // Who sees every temperature the search for state 2 of an isentropic
  // compression tries; nobody when null.
  virtual ExpansionObserver* compressionObserver() { return nullptr; }
  // rich_excess and the starting T3 are set.
  virtual void startingEstimate(const CycleState& state) = 0;
  virtual void newtonStep(const NewtonStep& step) = 0;
};

// What a pass meets, reported as it happens: the solver's trouble, and the
// moment combustion starts (the dialogue prints its blocks there).
class CombustionReport : public DissociationReport {
 public:
  // Who sees each step of the pass; nobody unless one is set, and then
  // nothing of a trace is gathered.
  PassObserver* passObserver() const { return pass_observer_; }
  void setPassObserver(PassObserver* observer) {
    pass_observer_ = observer;
    setDissociationObserver(observer);
  }
  // The charge is compressed and its energy known: the start of combustion.
  virtual void combustionStarts(const CycleState& state) { (void)state; }
  // A Newton loop stopped without meeting its stopping rule.
  virtual void notConverged() = 0;
  // The end state is not physical: T3 is not above 0, or the energy balance
  // does not rise with temperature there.
  virtual void notPhysical() = 0;

 private:
  PassObserver* pass_observer_ = nullptr;
};

// Newton steps taken by the loops of one combustion solution.
struct CombustionSteps {
  int first = 0;   // constant volume, or the first constant-pressure loop
  int second = 0;  // constant pressure with dissociation
};

// Whether an equivalence ratio is too rich for the fuel: the air cannot turn
// all its carbon into CO.
bool tooRich(const FuelProperties& fuel, double phi);

// The six-species model's charge of a composition: n_air = s 4.76 / phi kmol
// of air per kmol of fuel (0.21 O2 and 0.79 N2 of it), the fuel as HC, the
// burned gas beside them, and their fractions of n_charge = n_air + fuel +
// the burned gas.
struct SixSpeciesCharge {
  double n_air = 0.0;     // kmol
  double n_charge = 0.0;  // kmol
  SpeciesVector x{};
};
SixSpeciesCharge sixSpeciesCharge(const FuelProperties& fuel, const gas::ChargeComposition& composition);

// The charge for state.phi: its composition (the fuel's n_fuel and its air,
// and the burned gas of its residual and EGR fractions,
// gas::burnedGasPerFuel of the same fuel and ratio), amounts, fractions and V1.
void prepareCharge(CycleState& state, const FuelProperties& fuel);

// The fuel as the products of a charge see it: its n_fuel that of the fresh
// fuel and the fuel the burned gas came from together, whose elements with
// their air the charge holds (the fuel itself when there is no burned gas).
FuelProperties productsFuel(const FuelProperties& fuel, const gas::ChargeComposition& charge);

// The unburned charge at the start and at the end of compression.
inline gas::ChargeState startOfCompression(const CycleState& state) {
  return {state.charge, state.T1, state.V1, state.P1};
}
inline gas::ChargeState endOfCompression(const CycleState& state) {
  return {state.charge, state.T2, state.V2, state.P2};
}

// Polytropic compression from state 1 to state 2.
void compressCharge(CycleState& state);

// Isentropic compression of the frozen charge from state 1 to V2 = V1 / r on
// the model's table: T2 where S(T2, V2) = S(T1, V1) (productEntropy, the fuel
// vapour's from its row), found as every state on an expansion path is
// (gas::expansionEnd: the charge's path from state 1 to V2), P2 = r P1 T2 / T1
// and compression_work = U2 - U1 (at r = 1, state 1 and 0). T2 is not a
// number where the search finds no state.
void compressChargeIsentropically(CycleState& state, const FuelProperties& fuel, const SpeciesData& species,
                                  ExpansionObserver* observer = nullptr);

// The charge's energy at the start of combustion (u_charge, cv_charge, and
// U_charge or H_charge by the mode).
void chargeEnergy(CycleState& state, const SpeciesData& species);

// The end of combustion: T3, the products (of the whole charge, its burned
// gas's elements too), P3 (and V3, expansion_ratio).
CombustionSteps solveCombustion(CycleState& state, const FuelProperties& fuel, const SpeciesData& species,
                                CombustionReport& report);

// Whether a Newton correction ends its loop: |dT| below 0.1 K, strictly.
bool correctionConverged(double dT);

// One pass, the one sequence that the dialogue, the sweep, the tests, the
// fuzzers and the benchmark all run: the inputs copied into state, the charge
// (the fuel's n_fuel, 1 kmol; the fuel is only read), its compression and
// energy, report.combustionStarts, and the end of combustion.
CombustionSteps runPass(const CycleInputs& inputs, const FuelProperties& fuel, const SpeciesData& species,
                        CombustionReport& report, CycleState& state);

}  // namespace adiabat
