// The unburned charge on the full model's data and its isentropic compression.
#include "equilibrium/compression.h"

#include <cmath>

#include "equilibrium/temperature_laws.h"
#include "numeric/newton.h"

namespace adiabat::equilibrium {

namespace {

constexpr double kT298 = 298.15;

// A state of the charge on its isentrope: what the temperature law reads.
struct ChargePoint {
  double T = 0.0;
  double S = 0.0;   // J/K
  double Cv = 0.0;  // J/K
  bool ok() const { return std::isfinite(S) && Cv > 0.0; }
};

// S(T, V2) of the frozen charge against S1 (numeric::safeguardedNewton's law).
struct IsentropeLaw {
  const FuelFormula& fuel;
  const FrozenCharge& charge;
  double V;
  double target;
  ChargePoint previous;
  ChargePoint at(double T, const ChargePoint*, bool) const {
    return {T, chargeEntropy(fuel, charge, T, V), chargeCv(fuel, charge, T)};
  }
  double value(const ChargePoint& point) const { return point.S; }
  double derivative(const ChargePoint& point) const { return point.Cv / point.T; }  // (dS/dT)_V
};

}  // namespace

double fuelCv(const FuelFormula& fuel, double T) {
  const auto& e = fuel.e;
  return ((4.0 * e[3] * T + 3.0 * e[2]) * T + 2.0 * e[1]) * T + e[0];
}

double fuelEntropy(const FuelFormula& fuel, double T) {
  // The integral of cv/T + R/T from 298.15 K to T.
  const auto& e = fuel.e;
  const double log_ratio = std::log(T / kT298);
  const double T0 = kT298;
  return (((e[0] + kR) * log_ratio + (2.0 * e[1]) * (T - T0)) + (1.5 * e[2]) * (T * T - T0 * T0)) +
         ((4.0 / 3.0) * e[3]) * (T * T * T - T0 * T0 * T0);
}

FrozenCharge frozenCharge(const FuelFormula& fuel, const gas::ChargeComposition& composition) {
  FrozenCharge c;
  c.fuel = composition.fuel;
  const double o2 = (composition.fuel * fuel.stoichO2()) / composition.phi;
  c.n[kO2] = o2;
  c.n[kN2] = o2 * nitrogenPerOxygen();
  // The burned gas: CO2 to N2 are the first six species.
  for (int j = 0; j < gas::kBurnedSpeciesCount; ++j) c.n[j] += composition.burned[j];
  return c;
}

double chargeInternalEnergy(const FuelFormula& fuel, const FrozenCharge& charge, double T) {
  return charge.fuel * fuelInternalEnergy(fuel, T) + mixtureInternalEnergy(charge.n, T);
}

double chargeEntropy(const FuelFormula& fuel, const FrozenCharge& charge, double T, double V) {
  double S = mixtureEntropy(charge.n, T, V);
  if (charge.fuel > 0.0)
    S += charge.fuel * (fuelEntropy(fuel, T) - kR * std::log(charge.fuel * kR * T / (V * kP0)));
  return S;
}

double chargeCv(const FuelFormula& fuel, const FrozenCharge& charge, double T) {
  return charge.fuel * fuelCv(fuel, T) + frozenCv(charge.n, T);
}

Compression compressIsentropically(const FuelFormula& fuel, const FrozenCharge& charge, double T1, double V1, double V2,
                                   EquilibriumObserver* observer) {
  Compression c;
  if (!(T1 >= kTmin && T1 <= kTmax)) {
    c.status = T1 < kTmin ? Status::belowData : Status::aboveData;
    return c;
  }
  c.S1 = chargeEntropy(fuel, charge, T1, V1);
  c.U1 = chargeInternalEnergy(fuel, charge, T1);
  IsentropeLaw law{fuel, charge, V2, c.S1, {}};
  ChargePoint end;
  const numeric::NewtonLimits limits{kTmin, kTmax, kMaxTemperatureSteps, kTemperatureTolerance};
  // From the isentrope of a charge with cv = 2.5 R, near the start's.
  const double T0 = T1 * std::pow(V1 / V2, 0.4);
  const ChargePoint* no_start = nullptr;
  switch (numeric::safeguardedNewton(law, T0, limits, no_start, end, c.steps, observer)) {
    case numeric::NewtonEnd::found:
      c.status = Status::converged;
      break;
    case numeric::NewtonEnd::stateFailed:
      c.status = Status::noSolution;
      return c;
    case numeric::NewtonEnd::notConverged:
      c.status = Status::notConverged;
      return c;
    case numeric::NewtonEnd::aboveRange:
      c.status = Status::aboveData;
      return c;
    case numeric::NewtonEnd::belowRange:
      c.status = Status::belowData;
      return c;
  }
  c.T2 = end.T;
  c.S2 = end.S;
  c.U2 = chargeInternalEnergy(fuel, charge, c.T2);
  c.W12 = c.U2 - c.U1;
  return c;
}

}  // namespace adiabat::equilibrium
