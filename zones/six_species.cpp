// The zones on the six-species model's data: its frozen charge, and its
// products complete or in the shifting equilibrium.
#include <cmath>

#include "zones/zones.h"

namespace adiabat::zones {

namespace {

// gas::Species of each six-species index: CO2 to N2, then the fuel vapour.
constexpr int kGasSpecies[kSpeciesCount] = {gas::kCO2, gas::kCO, gas::kH2O, gas::kH2, gas::kO2, gas::kN2, gas::kFuel};

}  // namespace

SixSpeciesUnburned::SixSpeciesUnburned(const SpeciesData& species, const SpeciesVector& x, double n)
    : species_(species), x_(x), n_(n) {
  amount_ = 0.0;
  for (double xj : x_) amount_ += xj * n_;
}

double SixSpeciesUnburned::R() const { return adiabat::R; }

// PROPS gives u and cv together, and a search asks for both at each T.
void SixSpeciesUnburned::propsAt(double T) const {
  if (T == props_T_) return;
  PROPS(species_, x_, T, props_cv_, props_u_);
  props_T_ = T;
}

double SixSpeciesUnburned::U(double T) const {
  propsAt(T);
  return n_ * props_u_;
}

double SixSpeciesUnburned::Cv(double T) const {
  propsAt(T);
  return n_ * props_cv_;
}

double SixSpeciesUnburned::S(double T, double V) const { return productEntropy(species_, x_, n_, T, V); }

gas::Amounts SixSpeciesUnburned::amounts() const {
  gas::Amounts n{};
  for (int k = 0; k < kSpeciesCount; ++k) n[kGasSpecies[k]] = x_[k] * n_;
  return n;
}

SixSpeciesBurned::SixSpeciesBurned(const FuelProperties& products_fuel, const SpeciesData& species, double phi,
                                   bool dissociation)
    : fuel_(products_fuel), species_(species), phi_(phi), dissociation_(dissociation) {}

double SixSpeciesBurned::R() const { return adiabat::R; }

std::optional<cylinder::BurnedPoint> SixSpeciesBurned::at(double T, double V) const {
  const SixSpeciesProducts products = model();
  const std::optional<gas::State> state = SixSpeciesProducts::equilibriumState(products, T, V);
  if (!state) return std::nullopt;
  const gas::Properties p = SixSpeciesProducts::properties(products, *state, gas::Composition::shifting);
  if (!std::isfinite(p.U) || !std::isfinite(p.S) || !(p.Cv_shifting > 0.0)) return std::nullopt;
  // The amount's slope only steers the zones' search: where the Newton step
  // that gives it has no answer the search goes on without it.
  const std::optional<double> dn_dT = SixSpeciesProducts::amountSlope(products, T, V);
  cylinder::BurnedPoint point;
  point.T = T;
  point.V = V;
  point.P = state->P;
  point.n_total = state->n_total;
  point.U = p.U;
  point.S = p.S;
  point.Cv = p.Cv_shifting;
  point.dlnn_dlnT = dn_dT && std::isfinite(*dn_dT) ? (T / state->n_total) * *dn_dT : 0.0;
  point.n = state->n;
  return point;
}

}  // namespace adiabat::zones
