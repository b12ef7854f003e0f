// One pass: charge preparation, compression and the combustion temperature solution.
#include <cmath>
#include <optional>
#include <type_traits>

#include "gas/path.h"

#include "pass/pass.h"
#include "pass/pass_constants.h"

namespace adiabat {

namespace {

constexpr double kTolerance = single(kTemperatureTolerance);  // K
constexpr int kMaxNewtonSteps = 100;

// The stopping rule; true when the loop ends. T3 moves by dT otherwise.
bool newtonStep(CycleState& state, int step, CombustionReport& report) {
  if (correctionConverged(state.dT)) return true;
  if (!std::isfinite(state.dT) || step >= kMaxNewtonSteps) {
    report.notConverged();
    return true;
  }
  state.T3 = state.T3 - state.dT;
  return false;
}

// The first T3: a rise of 2500 K per unit of phi above T2 for a lean or
// stoichiometric charge, and 700 K less per unit above phi = 1, where the
// missing oxygen leaves CO and H2 unburnt. A rough adiabatic rise, close
// enough for Newton's method to start from; both values are exact in single
// precision, and the steps taken (which the sweep reports) rely on them.
void startingEstimate(CycleState& state) {
  state.rich_excess = state.phi - 1.0;
  if (state.rich_excess < 0.0) state.rich_excess = 0.0;
  state.T3 = state.phi * kEstimatePerPhi + state.T2 - state.rich_excess * kEstimateRichDrop;
}

// Shows a step to the observer.
[[gnu::noinline]] void observeStep(PassObserver* observer, const CycleState& state, int loop, int step, double V,
                                   double energy, double charge_energy, double derivative) {
  NewtonStep seen;
  seen.loop = loop;
  seen.step = step;
  seen.T3 = state.T3;
  seen.V = V;
  seen.x = state.x_products;
  seen.n = state.n_products;
  seen.energy = energy;
  seen.charge_energy = charge_energy;
  seen.derivative = derivative;
  seen.dT = state.dT;
  observer->newtonStep(seen);
}

// What gives the products at T3 and volume V: a product model. A model is a
// callable (CycleState&, double V) that sets x_products and n_products; a new
// one plugs into solveCombustion's choice below, the loops stay as they are.

// Complete combustion: the products do not depend on T3 or V.
struct CompleteCombustion {
  const FuelProperties& fuel;
  void operator()(CycleState& state, double) const {
    PRDCTS(fuel, state.phi, state.x_products, state.n_products);
  }
};

// The six-species dissociation equilibrium at T3 and V.
struct SixSpeciesDissociation {
  const FuelProperties& fuel;
  CombustionReport& report;
  void operator()(CycleState& state, double V) const {
    PAREQ6(fuel, state.T3, V, state.phi, report, state.x_products, state.n_products);
  }
};

// The combustion modes: at what volume the products are evaluated, and the
// energy balance there that the loop brings to the charge's.

// Internal energy at V2.
struct ConstantVolume {
  static constexpr bool kCompleteCombustionFirst = false;
  static double volume(const CycleState& state) { return state.V2; }
  // dU/dT of the products, J/K.
  static double heatCapacity(const CycleState& state) { return state.n_products * state.cv_products; }
  // Sets the products' energy and the Newton correction; returns the derivative.
  static double balance(CycleState& state) {
    state.U_products = state.n_products * state.u_products;
    const double derivative = heatCapacity(state);
    state.dT = (state.U_products - state.U_charge) / derivative;
    return derivative;
  }
  static double energy(const CycleState& state) { return state.U_products; }
  static double chargeEnergy(const CycleState& state) { return state.U_charge; }
  static void endState(CycleState& state) {
    state.P3 = ((state.n_products / state.n_charge) * (state.T3 / state.T2)) * state.P2;
  }
};

// Enthalpy at P2. The products' volume follows T3 and their amount, so the
// first loop burns completely (the amount is known before any T3), and a
// product model that depends on V takes over from its end state.
struct ConstantPressure {
  static constexpr bool kCompleteCombustionFirst = true;
  static double volume(CycleState& state) {
    state.V3 = (state.T3 / state.T2) * ((state.n_products / state.n_charge) * state.V2);
    return state.V3;
  }
  // dH/dT of the products, J/K.
  static double heatCapacity(const CycleState& state) { return (state.cv_products + R) * state.n_products; }
  static double balance(CycleState& state) {
    state.H_products = (state.T3 * R + state.u_products) * state.n_products;
    const double derivative = heatCapacity(state);
    state.dT = (state.H_products - state.H_charge) / derivative;
    return derivative;
  }
  static double energy(const CycleState& state) { return state.H_products; }
  static double chargeEnergy(const CycleState& state) { return state.H_charge; }
  static void endState(CycleState& state) {
    state.P3 = state.P2;
    state.expansion_ratio = state.V3 / state.V2;
  }
};

// The temperature loop: Newton steps on T3 until the balance's correction
// meets the stopping rule. Returns the steps taken.
template <typename Mode, typename Products>
int temperatureLoop(CycleState& state, const SpeciesData& species, CombustionReport& report,
                    PassObserver* observer, int loop, const Products& products) {
  for (int step = 1;; ++step) {
    const double V = Mode::volume(state);
    products(state, V);
    PROPS(species, state.x_products, state.T3, state.cv_products, state.u_products);
    const double derivative = Mode::balance(state);
    if (observer)
      observeStep(observer, state, loop, step, V, Mode::energy(state), Mode::chargeEnergy(state), derivative);
    if (newtonStep(state, step, report)) return step;
  }
}

// The end of combustion in one mode with one product model.
template <typename Mode, typename Products>
CombustionSteps solveIn(CycleState& state, const FuelProperties& fuel, const SpeciesData& species,
                        CombustionReport& report, const Products& products) {
  CombustionSteps steps;
  PassObserver* const observer = report.passObserver();
  startingEstimate(state);
  if (observer) observer->startingEstimate(state);
  if constexpr (Mode::kCompleteCombustionFirst) {
    const CompleteCombustion complete{fuel};
    complete(state, state.V2);
    steps.first = temperatureLoop<Mode>(state, species, report, observer, 1, complete);
    if constexpr (!std::is_same_v<Products, CompleteCombustion>)
      steps.second = temperatureLoop<Mode>(state, species, report, observer, 2, products);
  } else {
    steps.first = temperatureLoop<Mode>(state, species, report, observer, 1, products);
  }
  // The last evaluation was at the final T3.
  if (!(state.T3 > 0.0 && Mode::heatCapacity(state) > 0.0)) report.notPhysical();
  Mode::endState(state);
  return steps;
}

template <typename Products>
CombustionSteps solveWith(CycleState& state, const FuelProperties& fuel, const SpeciesData& species,
                          CombustionReport& report, const Products& products) {
  if (state.constant_pressure) return solveIn<ConstantPressure>(state, fuel, species, report, products);
  return solveIn<ConstantVolume>(state, fuel, species, report, products);
}

}  // namespace

bool correctionConverged(double dT) { return std::fabs(dT) < kTolerance; }

bool tooRich(const FuelProperties& fuel, double phi) {
  return phi * (fuel.carbon_atoms - fuel.oxygen_atoms) > 2.0 * fuel.stoich_o2;
}

namespace {

// The charge of a composition into its amounts and fractions, for
// sixSpeciesCharge and for prepareCharge, which writes the pass's state with
// it in place on every pass.
//
// The air is 4.76 kmol per kmol of its O2, split 0.21 O2 and 0.79 N2, while
// the products carry 3.76 kmol N2 per kmol O2 (chemistry/): 4.76 x 0.21 is
// 0.9996, so the charge holds 4e-4 less oxygen than the products are balanced
// with. Kept as it is because the reported figures rely on it.
inline void chargeOf(const FuelProperties& fuel, const gas::ChargeComposition& composition, double& n_air,
                     double& n_charge, SpeciesVector& x) {
  const gas::BurnedGas& burned = composition.burned;
  const double fuel_kmol = composition.fuel;
  const double air = (fuel_kmol * fuel.stoich_o2) * single(kAirPerOxygen) / composition.phi;
  // Held in locals until the end: the outputs may lie beside the composition.
  const double o2 = air * single(kAirOxygenShare) + burned[gas::kO2];
  const double n2 = air * single(kAirNitrogenShare) + burned[gas::kN2];
  double total = air + fuel_kmol;
  if (composition.holdsBurnedGas()) {
    for (double n : burned) total += n;
    const double co2 = burned[gas::kCO2], co = burned[gas::kCO], h2o = burned[gas::kH2O], h2 = burned[gas::kH2];
    x[kCO2] = co2 / total;
    x[kCO] = co / total;
    x[kH2O] = h2o / total;
    x[kH2] = h2 / total;
  } else {
    // A fresh charge: no sum and no division spent on shares of nothing.
    x[kCO2] = x[kCO] = x[kH2O] = x[kH2] = 0.0;
  }
  x[kO2] = o2 / total;
  x[kN2] = n2 / total;
  x[kHC] = fuel_kmol / total;
  n_air = air;
  n_charge = total;
}

}  // namespace

SixSpeciesCharge sixSpeciesCharge(const FuelProperties& fuel, const gas::ChargeComposition& composition) {
  SixSpeciesCharge c;
  chargeOf(fuel, composition, c.n_air, c.n_charge, c.x);
  return c;
}

void prepareCharge(CycleState& state, const FuelProperties& fuel) {
  if (state.residual_fraction != 0.0 || state.egr_fraction != 0.0) {
    state.charge = gas::chargeWithBurnedGas(fuel.n_fuel, state.phi,
                                            gas::burnedEquivalents(state.residual_fraction, state.egr_fraction),
                                            gas::burnedGasPerFuel(fuel, state.phi));
  } else {
    if (state.charge.burned_fuel != 0.0) state.charge = gas::ChargeComposition{};  // a state used again
    state.charge.fuel = fuel.n_fuel;
    state.charge.phi = state.phi;
  }
  chargeOf(fuel, state.charge, state.n_air, state.n_charge, state.x_charge);
  state.V1 = state.n_charge * R * state.T1 / state.P1;
}

void compressCharge(CycleState& state) {
  state.V2 = state.V1 / state.compression_ratio;
  state.T2 = std::pow(state.compression_ratio, state.compression_index - 1.0) * state.T1;
  state.P2 = std::pow(state.compression_ratio, state.compression_index) * state.P1;
}

void compressChargeIsentropically(CycleState& state, const FuelProperties& fuel, const SpeciesData& species,
                                  ExpansionObserver* observer) {
  state.V2 = state.V1 / state.compression_ratio;
  // The charge's path, held at its composition: from state 1 to V2.
  const SixSpeciesProducts charge{&fuel, &species, state.phi, false};
  ProductState state1;
  state1.V = state.V1;
  state1.P = state.P1;
  state1.T = state.T1;
  state1.products = {state.x_charge, state.n_charge};
  const SixSpeciesPath path = gas::expansionPath(charge, state1, state.V2, gas::Composition::frozen, std::nullopt);
  const gas::ExpansionEnd<SixSpeciesProducts> end = gas::expansionEnd(path, SixSpeciesProducts::Chain{}, observer);
  if (!end.found) {
    state.T2 = state.P2 = state.compression_work = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  state.T2 = end.state4.T;
  state.P2 = (state.compression_ratio * state.P1) * (state.T2 / state.T1);
  state.compression_work = -end.W34;  // U2 - U1
}

void chargeEnergy(CycleState& state, const SpeciesData& species) {
  PROPS(species, state.x_charge, state.T2, state.cv_charge, state.u_charge);
  if (state.constant_pressure)
    state.H_charge = (state.T2 * R + state.u_charge) * state.n_charge;
  else
    state.U_charge = state.n_charge * state.u_charge;
}

FuelProperties productsFuel(const FuelProperties& fuel, const gas::ChargeComposition& charge) {
  FuelProperties products = fuel;
  if (charge.burned_fuel > 0.0) products.n_fuel = charge.fuel + charge.burned_fuel;
  return products;
}

CombustionSteps solveCombustion(CycleState& state, const FuelProperties& fresh, const SpeciesData& species,
                                CombustionReport& report) {
  const FuelProperties fuel = productsFuel(fresh, state.charge);
  if (state.dissociation) return solveWith(state, fuel, species, report, SixSpeciesDissociation{fuel, report});
  return solveWith(state, fuel, species, report, CompleteCombustion{fuel});
}

CombustionSteps runPass(const CycleInputs& inputs, const FuelProperties& fuel, const SpeciesData& species,
                        CombustionReport& report, CycleState& state) {
  static_cast<CycleInputs&>(state) = inputs;
  prepareCharge(state, fuel);
  if (inputs.isentropic_compression) {
    PassObserver* observer = report.passObserver();
    compressChargeIsentropically(state, fuel, species, observer ? observer->compressionObserver() : nullptr);
  } else {
    compressCharge(state);
  }
  chargeEnergy(state, species);
  report.combustionStarts(state);
  return solveCombustion(state, fuel, species, report);
}

}  // namespace adiabat
