// The six-species model's states and their properties in the gas layer's terms.
#include "chemistry/six_species_gas.h"

#include <cmath>

#include "chemistry/dissociation.h"

namespace adiabat {

namespace {

// gas::Species of each six-species index: CO2 to N2, then the fuel vapour.
constexpr int kGasSpecies[kSpeciesCount] = {gas::kCO2, gas::kCO, gas::kH2O, gas::kH2, gas::kO2, gas::kN2, gas::kFuel};

// Fractions and total of a state's amounts, in the table's species; false
// when it holds a species the table has not (OH to N).
bool fractionsOf(const gas::State& state, SpeciesVector& x, double& n) {
  for (int j = gas::kOH; j <= gas::kN; ++j)
    if (state.n[j] != 0.0) return false;
  n = state.n_total;
  for (int k = 0; k < kSpeciesCount; ++k) x[k] = state.n[kGasSpecies[k]] / n;
  return true;
}

}  // namespace

std::optional<Mixture> SixSpeciesProducts::productsAt(const SixSpeciesProducts& model, double T, double V) {
  if (!model.dissociation) {
    Mixture complete;
    PRDCTS(*model.fuel, model.phi, complete.x, complete.n);
    return complete;
  }
  return shiftingEquilibrium(*model.fuel, T, V, model.phi);
}

gas::State SixSpeciesProducts::view(const ProductState& state) {
  gas::State s;
  for (int k = 0; k < kSpeciesCount; ++k) s.n[kGasSpecies[k]] = state.products.x[k] * state.products.n;
  s.n_total = state.products.n;
  s.T = state.T;
  s.V = state.V;
  s.P = state.P;
  return s;
}

std::optional<gas::State> SixSpeciesProducts::equilibriumState(const SixSpeciesProducts& model, double T, double V) {
  const std::optional<Mixture> products = productsAt(model, T, V);
  if (!products) return std::nullopt;
  return view({V, ((products->n * R) * T) / V, T, *products});
}

gas::Properties SixSpeciesProducts::properties(const SixSpeciesProducts& model, const gas::State& state,
                                               gas::Composition composition) {
  gas::Properties p;
  SpeciesVector x;
  double n;
  if (composition == gas::Composition::shifting) {
    const std::optional<Mixture> products = productsAt(model, state.T, state.V);
    if (!products) return p;
    x = products->x;
    n = products->n;
  } else if (!fractionsOf(state, x, n)) {
    return p;
  }
  double cv, u;
  PROPS(*model.species, x, state.T, cv, u);
  p.U = n * u;
  p.H = p.U + (n * R) * state.T;
  p.Cv = n * cv;
  p.Cp = n * (cv + R);
  p.Cv_shifting = p.Cv;
  if (x[kHC] == 0.0) p.S = productEntropy(*model.species, x, n, state.T, state.V);
  if (composition == gas::Composition::shifting && model.dissociation) {
    // dU/dT = sum n_j cv_j + sum u_j dn_j/dT, with the equilibrium's own
    // slopes of the amounts (none for a fuel without carbon: its water
    // equilibrium held).
    CarbonMonoxideTrail trail;
    ProductAmounts slope{};
    if (!shiftingEquilibrium(*model.fuel, state.T, state.V, model.phi, trail, ShiftingPurpose::newtonStep, slope))
      return p;
    double shift = 0.0;
    for (int j = 0; j < kHC; ++j) {
      SpeciesVector pure{};
      pure[j] = 1.0;
      double cv_j, u_j;
      PROPS(*model.species, pure, state.T, cv_j, u_j);
      shift += u_j * slope[j];
    }
    p.Cv_shifting = p.Cv + shift;
  }
  return p;
}

std::optional<double> SixSpeciesProducts::amountSlope(const SixSpeciesProducts& model, double T, double V) {
  if (!model.dissociation) return 0.0;
  CarbonMonoxideTrail trail;
  ProductAmounts slope{};
  if (!shiftingEquilibrium(*model.fuel, T, V, model.phi, trail, ShiftingPurpose::newtonStep, slope))
    return std::nullopt;
  double dn = 0.0;
  for (double v : slope) dn += v;
  return dn;
}

double SixSpeciesProducts::entropy(const SixSpeciesProducts& model, const ProductState& state) {
  return productEntropy(*model.species, state.products.x, state.products.n, state.T, state.V);
}

double SixSpeciesProducts::internalEnergy(const SixSpeciesProducts& model, const ProductState& state) {
  double cv, u;
  PROPS(*model.species, state.products.x, state.T, cv, u);
  return state.products.n * u;
}

}  // namespace adiabat
