// The charge and its combustion: the temperature at which the products in
// equilibrium hold the charge's energy.
#include "equilibrium/combustion.h"

#include <algorithm>
#include <cmath>

#include "equilibrium/element_potentials.h"
#include "equilibrium/temperature_laws.h"
#include "model/model.h"

namespace adiabat::equilibrium {

namespace {
constexpr double kT298 = 298.15;
}  // namespace

double nitrogenPerOxygen() { return single(3.76f); }

double fuelEnthalpy298(const FuelFormula& fuel) {
  const double products = fuel.carbon * enthalpy(kCO2, kT298) + (fuel.hydrogen / 2.0) * enthalpy(kH2O, kT298);
  return (products - fuel.stoichO2() * enthalpy(kO2, kT298)) + fuel.molar_mass * fuel.lcv * 1000.0;
}

double fuelInternalEnergy(const FuelFormula& fuel, double T) {
  const auto e = [&](double t) { return t * (fuel.e[0] + t * (fuel.e[1] + t * (fuel.e[2] + t * fuel.e[3]))); };
  return (fuelEnthalpy298(fuel) - kR * kT298) + (e(T) - e(kT298));
}

bool tooRich(const FuelFormula& fuel, double phi) { return phi * fuel.carbon > 2.0 * fuel.stoichO2(); }

Charge chargeOf(const FuelFormula& fuel, const gas::ChargeComposition& composition, double T2) {
  Charge c;
  const double nf = composition.fuel;
  const double o2 = (nf * fuel.stoichO2()) / composition.phi;
  const double n2 = o2 * nitrogenPerOxygen();
  c.b[kCarbon] = nf * fuel.carbon;
  c.b[kHydrogen] = nf * fuel.hydrogen;
  c.b[kOxygen] = nf * fuel.oxygen + 2.0 * o2;
  c.b[kNitrogen] = 2.0 * n2;
  c.n = nf + o2 + n2;
  c.U = nf * fuelInternalEnergy(fuel, T2) + o2 * internalEnergy(kO2, T2) + n2 * internalEnergy(kN2, T2);
  // The burned gas: CO2 to N2 are the first six species.
  for (int j = 0; j < gas::kBurnedSpeciesCount; ++j) {
    const double n = composition.burned[j];
    if (n == 0.0) continue;
    for (int e = 0; e < kElementCount; ++e) c.b[e] += kSpeciesTable[j].atoms[e] * n;
    c.n += n;
    c.U += n * internalEnergy(j, T2);
  }
  return c;
}

namespace {
// Where a combustion's temperature search starts: the last row's T3, or a flame's.
constexpr double kFirstGuessT3 = 2400.0;
}  // namespace

Combustion burnConstantVolume(const Charge& charge, double V2, const Combustion* previous,
                              EquilibriumObserver* observer) {
  Combustion c;
  ConstantVolumeLaw law{charge.b, V2, charge.U, observer, {}};
  const bool warm = previous && previous->products.ok() && !previous->products.constant_pressure;
  const Equilibrium* near = nullptr;
  if (warm) {
    law.previous = previous->products;
    law.previous.V = V2;  // the potentials carry over; the ln V shift is small against T's
    near = &law.previous;
  }
  c.status = solveTemperature(law, warm ? previous->products.T : kFirstGuessT3, near, c.products, c.steps, observer);
  if (c.status == Status::converged) c.residual = c.products.U - charge.U;
  return c;
}

Combustion burnConstantPressure(const Charge& charge, double T2, double P2, const Combustion* previous,
                                EquilibriumObserver* observer) {
  Combustion c;
  ConstantPressureLaw law{charge.b, P2, charge.U + charge.n * kR * T2, observer, {}};
  const bool warm = previous && previous->products.ok() && previous->products.constant_pressure;
  const Equilibrium* near = nullptr;
  if (warm) {
    law.previous = previous->products;
    near = &law.previous;
  }
  c.status = solveTemperature(law, warm ? previous->products.T : kFirstGuessT3, near, c.products, c.steps, observer);
  if (c.status == Status::converged) c.residual = c.products.H - law.target;
  return c;
}

namespace {
// A major product the complete-combustion estimate lacks starts at this
// share of its total: O2 at one, CO2, CO, H2O and H2 at half of it, so that at
// phi 1, where all of O2, CO and H2 are missing, O2 is the one the start takes.
constexpr double kAbsentOxygenShare = 1e-2;
constexpr double kAbsentProductShare = 5e-3;
// Newton steps on the complete-combustion balance for the start's temperature.
constexpr int kStartSteps = 3;
}  // namespace

CombustionStart combustionStart(const Charge& charge, double T2, double V_or_P, bool constant_pressure) {
  CombustionStart start;
  start.T = kFirstGuessT3;
  const Problem pb = problemOf(charge.b);
  if (pb.status != Status::converged || !(V_or_P > 0.0) || !std::isfinite(V_or_P)) return start;
  // The temperature of the complete-combustion products with the charge's energy.
  const Amounts complete = completeCombustion(charge.b);
  const double target = constant_pressure ? charge.U + charge.n * kR * T2 : charge.U;
  double T = kFirstGuessT3;
  for (int step = 0; step < kStartSteps; ++step) {
    const double f = (constant_pressure ? mixtureEnthalpy(complete, T) : mixtureInternalEnergy(complete, T)) - target;
    const double derivative = constant_pressure ? frozenCp(complete, T) : frozenCv(complete, T);
    const double next = T - f / derivative;
    if (!std::isfinite(next)) break;
    T = std::min(std::max(next, kTmin), kTmax);
  }
  start.T = T;
  // The potentials there that give those products, each absent major one at a share of the total.
  Amounts est = completeCombustion(pb.b);
  double total = pb.n_fixed;
  for (double v : est) total += v;
  for (int s = 0; s < pb.k; ++s) {
    const int j = pb.species[s];
    const double least = (j == kO2 ? kAbsentOxygenShare : kAbsentProductShare) * total;
    if (j <= kO2 && est[j] < least) est[j] = least;
  }
  if (const std::optional<Potentials> p = potentialsGiving(pb, T, V_or_P, constant_pressure, est, std::log(total)))
    start.potentials = *p;
  return start;
}

Combustion burnConstantVolume(const Charge& charge, double V2, const CombustionStart& start,
                              EquilibriumObserver* observer) {
  Combustion c;
  ConstantVolumeLaw law{charge.b, V2, charge.U, observer, {}};
  law.previous.T = start.T;
  law.previous.V = V2;
  law.previous.potentials = start.potentials;
  c.status = solveTemperature(law, start.T, start.potentials.set ? &law.previous : nullptr, c.products, c.steps,
                              observer);
  if (c.status == Status::converged) c.residual = c.products.U - charge.U;
  return c;
}

Combustion burnConstantPressure(const Charge& charge, double T2, double P2, const CombustionStart& start,
                                EquilibriumObserver* observer) {
  Combustion c;
  ConstantPressureLaw law{charge.b, P2, charge.U + charge.n * kR * T2, observer, {}};
  law.previous.T = start.T;
  law.previous.P = P2;
  law.previous.constant_pressure = true;
  law.previous.potentials = start.potentials;
  c.status = solveTemperature(law, start.T, start.potentials.set ? &law.previous : nullptr, c.products, c.steps,
                              observer);
  if (c.status == Status::converged) c.residual = c.products.H - law.target;
  return c;
}

}  // namespace adiabat::equilibrium
