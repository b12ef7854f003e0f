// The zones on the full model's data: its frozen charge with the fuel
// vapour, and the eleven species' equilibrium of the charge's elements.
#include <cmath>

#include "zones/zones.h"

namespace adiabat::zones {

namespace eq = equilibrium;

namespace {
constexpr double kT298 = 298.15;  // K, as the charge's energy takes it
// The fuel vapour's sensible internal energy polynomial, as fuelInternalEnergy's.
double vapourEnergy(const eq::FuelFormula& fuel, double t) {
  return t * (fuel.e[0] + t * (fuel.e[1] + t * (fuel.e[2] + t * fuel.e[3])));
}
}  // namespace

FullUnburned::FullUnburned(const eq::FuelFormula& formula, const gas::ChargeComposition& composition)
    : formula_(formula),
      composition_(composition),
      frozen_(eq::frozenCharge(formula, composition)),
      n_(eq::chargeOf(formula, composition, eq::kTmin).n) {
  // chargeOf's amounts and the parts of its fuel's energy that do not depend
  // on T, made once: U is then chargeOf(...).U to the bit.
  fuel_ = composition.fuel;
  o2_ = (fuel_ * formula.stoichO2()) / composition.phi;
  n2_ = o2_ * eq::nitrogenPerOxygen();
  fuel_base_ = eq::fuelEnthalpy298(formula) - eq::kR * kT298;
  fuel_e298_ = vapourEnergy(formula, kT298);
}

double FullUnburned::R() const { return eq::kR; }

double FullUnburned::U(double T) const {
  double U = fuel_ * (fuel_base_ + (vapourEnergy(formula_, T) - fuel_e298_)) + o2_ * eq::internalEnergy(eq::kO2, T) +
             n2_ * eq::internalEnergy(eq::kN2, T);
  for (int j = 0; j < gas::kBurnedSpeciesCount; ++j) {
    const double n = composition_.burned[j];
    if (n == 0.0) continue;
    U += n * eq::internalEnergy(j, T);
  }
  return U;
}

double FullUnburned::Cv(double T) const { return eq::chargeCv(formula_, frozen_, T); }

double FullUnburned::S(double T, double V) const { return eq::chargeEntropy(formula_, frozen_, T, V); }

gas::Amounts FullUnburned::amounts() const {
  gas::Amounts n{};
  for (int j = 0; j < eq::kSpeciesCount; ++j) n[j] = frozen_.n[j];
  n[gas::kFuel] = frozen_.fuel;
  return n;
}

double FullBurned::R() const { return eq::kR; }

std::optional<cylinder::BurnedPoint> FullBurned::at(double T, double V) const {
  eq::Equilibrium solution;
  if (last_) {
    // The last solution's potentials moved to T along their slope, and along
    // ln V at fixed T.
    eq::Potentials start = eq::predictedPotentials(*last_, T);
    if (last_->V != V && last_->dpotentials_dlnV_set) {
      const double dlnV = std::log(V / last_->V);
      for (int e = 0; e < eq::kElementCount; ++e) start.pi[e] += last_->dpotentials_dlnV[e] * dlnV;
    }
    solution = eq::solve(b_, T, V, false, &start, nullptr, true, &problem_);
  }
  if (!solution.ok() || !solution.dpotentials_dT.set) solution = eq::solve(b_, T, V, false, nullptr, nullptr, true, &problem_);
  if (!solution.ok() || !std::isfinite(solution.S) || !(solution.Cv > 0.0)) return std::nullopt;
  last_ = solution;
  cylinder::BurnedPoint point;
  point.T = T;
  point.V = V;
  point.P = solution.P;
  point.n_total = solution.n_total;
  point.U = solution.U;
  point.S = solution.S;
  point.Cv = solution.Cv;
  double dn_dT = 0.0;
  for (double v : solution.dn_dT) dn_dT += v;
  point.dlnn_dlnT = (T / solution.n_total) * dn_dT;
  // At T, ln n_j moves with ln V by 1 + sum_e a_je dpi_e/dlnV.
  if (solution.dpotentials_dlnV_set) {
    double dn_dlnV = 0.0;
    for (int j = 0; j < eq::kSpeciesCount; ++j) {
      double shift = 1.0;
      for (int e = 0; e < eq::kElementCount; ++e) shift += eq::kSpeciesTable[j].atoms[e] * solution.dpotentials_dlnV[e];
      dn_dlnV += solution.n[j] * shift;
    }
    point.dlnn_dlnV = dn_dlnV / solution.n_total;
  }
  for (int j = 0; j < eq::kSpeciesCount; ++j) point.n[j] = solution.n[j];
  return point;
}

}  // namespace adiabat::zones
