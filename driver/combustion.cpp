// One pass: charge preparation, compression and the combustion temperature solution.
#include <cmath>

#include "driver/cycle.h"
#include "driver/pass_constants.h"

namespace adiabat {

namespace {

constexpr double kTolerance = single(kTemperatureTolerance);  // K
constexpr int kMaxNewtonSteps = 100;

// The stopping rule; true when the loop ends. T3 moves by dT otherwise.
bool newtonStep(CycleState& state, int step, CombustionReport& report) {
  // Tested before T3 moves, so on convergence the composition and energies in the state belong to
  // the T3 that is kept.
  if (correctionConverged(state.dT)) return true;
  // A NaN correction fails the convergence test, since the comparison is false, and is caught here
  // before it can reach T3. The limit allows 100 evaluations but only 99 moves of T3.
  if (!std::isfinite(state.dT) || step >= kMaxNewtonSteps) {
    report.notConverged();
    return true;
  }
  state.T3 = state.T3 - state.dT;
  return false;
}

// Needs T2 from compressCharge. The estimate rises with phi, and above 1 the excess pulls it back:
// phi 1.2 gives a rich_excess of 0.2, while phi 0.8 gives 0 and no drop.
void startingEstimate(CycleState& state) {
  state.rich_excess = state.phi - 1.0;
  if (state.rich_excess < 0.0) state.rich_excess = 0.0;
  state.T3 = state.phi * kEstimatePerPhi + state.T2 - state.rich_excess * kEstimateRichDrop;
}

// Shows a step to the observer.
[[gnu::noinline]] void observeStep(PassObserver* observer, const CycleState& state, int loop, int step, double V,
                                   double energy, double charge_energy, double derivative) {
  // Called before newtonStep, so the T3 recorded is the one at which the energy and derivative
  // were evaluated, not the corrected one.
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

// The products' enthalpy at T3 and the Newton correction; returns the derivative.
double productsEnthalpyStep(CycleState& state, const SpeciesData& species) {
  // Adding R * T3 to the internal energy per kmol gives the enthalpy, and R is added to cv
  // likewise. The derivative holds the composition fixed; with dissociation that affects the path
  // of the iteration, not the balance it seeks. A positive dT means the products are too hot,
  // hence the subtraction in newtonStep.
  PROPS(species, state.x_products, state.T3, state.cv_products, state.u_products);
  state.H_products = (state.T3 * R + state.u_products) * state.n_products;
  const double derivative = (state.cv_products + R) * state.n_products;
  state.dT = (state.H_products - state.H_charge) / derivative;
  return derivative;
}

// Ideal gas at constant pressure: volume follows n * T. With T3 / T2 = 4 and 1.05 times the kmols,
// V3 is 4.2 * V2. It uses n_products from the latest composition, so one must have been computed
// beforehand.
void productVolume(CycleState& state) {
  state.V3 = (state.T3 / state.T2) * ((state.n_products / state.n_charge) * state.V2);
}

}  // namespace

bool correctionConverged(double dT) { return std::fabs(dT) < kTolerance; }

// Each kmol of fuel gets stoich_o2 / phi of O2 from the air; the charge is too rich when that
// holds fewer oxygen atoms than the fuel has carbon. With one carbon atom and stoich_o2 of 2, a
// phi of 4 is still accepted. runCycle asks this before starting a pass.
bool tooRich(const FuelProperties& fuel, double phi) { return phi * fuel.carbon_atoms > 2.0 * fuel.stoich_o2; }

void prepareCharge(CycleState& state, FuelProperties& fuel) {
  fuel.n_fuel = 1.0;
  // The amounts are per kmol of fuel, and halving phi doubles the air. phi must not be zero;
  // runCycle ends the run at zero or below.
  state.n_air = fuel.stoich_o2 * single(kAirPerOxygen) / state.phi;
  state.n_charge = state.n_air + fuel.n_fuel;
  state.V1 = state.n_charge * R * state.T1 / state.P1;
  state.x_charge[kCO2] = 0.0;
  state.x_charge[kCO] = 0.0;
  state.x_charge[kH2O] = 0.0;
  state.x_charge[kH2] = 0.0;
  state.x_charge[kO2] = state.n_air * single(kAirOxygenShare) / state.n_charge;
  state.x_charge[kN2] = state.n_air * single(kAirNitrogenShare) / state.n_charge;
  state.x_charge[kHC] = fuel.n_fuel / state.n_charge;
}

void compressCharge(CycleState& state) {
  state.V2 = state.V1 / state.compression_ratio;
  // Polytropic compression: for ratio 8 and index 1.3, T2 is 8^0.3 = 1.866 times T1, so 300 K
  // becomes about 560 K, and P2 is 8^1.3 = 14.93 times P1.
  state.T2 = std::pow(state.compression_ratio, state.compression_index - 1.0) * state.T1;
  state.P2 = std::pow(state.compression_ratio, state.compression_index) * state.P1;
}

// Sets the energy that the products must match in solveCombustion: enthalpy at constant pressure,
// internal energy at constant volume. It needs x_charge and T2, so it follows prepareCharge and
// compressCharge.
void chargeEnergy(CycleState& state, const SpeciesData& species) {
  PROPS(species, state.x_charge, state.T2, state.cv_charge, state.u_charge);
  if (state.constant_pressure)
    state.H_charge = (state.T2 * R + state.u_charge) * state.n_charge;
  else
    state.U_charge = state.n_charge * state.u_charge;
}

CombustionSteps solveCombustion(CycleState& state, const FuelProperties& fuel, const SpeciesData& species,
                                CombustionReport& report) {
  CombustionSteps steps;
  PassObserver* const observer = report.passObserver();
  startingEstimate(state);
  if (observer) observer->startingEstimate(state);
  if (!state.constant_pressure) {
    for (int step = 1;; ++step) {
      steps.first = step;
      if (state.dissociation)
        PAREQ6(fuel, state.T3, state.V2, state.phi, report, state.x_products, state.n_products);
      else
        PRDCTS(fuel, state.phi, state.x_products, state.n_products);
      PROPS(species, state.x_products, state.T3, state.cv_products, state.u_products);
      state.U_products = state.n_products * state.u_products;
      const double derivative = state.n_products * state.cv_products;
      state.dT = (state.U_products - state.U_charge) / derivative;
      if (observer) observeStep(observer, state, 1, step, state.V2, state.U_products, state.U_charge, derivative);
      if (newtonStep(state, step, report)) break;
    }
    // The last evaluation was at the final T3.
    if (!(state.T3 > 0.0 && state.n_products * state.cv_products > 0.0)) report.notPhysical();
    // Ideal gas at the fixed volume V2: pressure follows n * T.
    state.P3 = ((state.n_products / state.n_charge) * (state.T3 / state.T2)) * state.P2;
    return steps;
  }

  // Gives productVolume an n_products for this pass; without it the first V3 would use the amount
  // left from the pass before.
  PRDCTS(fuel, state.phi, state.x_products, state.n_products);
  for (int step = 1;; ++step) {
    steps.first = step;
    productVolume(state);
    PRDCTS(fuel, state.phi, state.x_products, state.n_products);
    const double derivative = productsEnthalpyStep(state, species);
    if (observer) observeStep(observer, state, 1, step, state.V3, state.H_products, state.H_charge, derivative);
    if (newtonStep(state, step, report)) break;
  }
  // Starts from the T3 found without dissociation and counts its steps afresh, so it has its own
  // limit of 100. V3 is computed before PAREQ6, which needs a volume, and so uses the kmols of the
  // evaluation before.
  if (state.dissociation) {
    for (int step = 1;; ++step) {
      steps.second = step;
      productVolume(state);
      PAREQ6(fuel, state.T3, state.V3, state.phi, report, state.x_products, state.n_products);
      const double derivative = productsEnthalpyStep(state, species);
      if (observer) observeStep(observer, state, 2, step, state.V3, state.H_products, state.H_charge, derivative);
      if (newtonStep(state, step, report)) break;
    }
  }
  if (!(state.T3 > 0.0 && (state.cv_products + R) * state.n_products > 0.0)) report.notPhysical();
  state.P3 = state.P2;
  state.expansion_ratio = state.V3 / state.V2;
  return steps;
}

CombustionSteps runPass(const CycleInputs& inputs, FuelProperties& fuel, const SpeciesData& species,
                        CombustionReport& report, CycleState& state) {
  state.P1 = inputs.P1;
  state.T1 = inputs.T1;
  state.compression_ratio = inputs.compression_ratio;
  state.compression_index = inputs.compression_index;
  state.constant_pressure = inputs.constant_pressure;
  state.phi = inputs.phi;
  state.dissociation = inputs.dissociation;
  prepareCharge(state, fuel);
  compressCharge(state);
  chargeEnergy(state, species);
  // Reported between the charge energy and the solution: the start block needs the former, and
  // must be printed ahead of messages from the latter.
  report.combustionStarts(state);
  return solveCombustion(state, fuel, species, report);
}

}  // namespace adiabat
