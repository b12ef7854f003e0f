// Entropy of the product species and of a product mixture.
#include <cmath>

#include "chemistry/chemistry.h"
#include "chemistry/dissociation.h"

namespace adiabat {

namespace {

// Every species' entropy at 298.15 K and the standard pressure, the fuel
// vapour's last.
constexpr double kReferenceEntropy[kSpeciesCount] = {kStandardEntropy[kCO2], kStandardEntropy[kCO],
                                                     kStandardEntropy[kH2O], kStandardEntropy[kH2],
                                                     kStandardEntropy[kO2],  kStandardEntropy[kN2],
                                                     kFuelReferenceEntropy};

// The parts of the entropy integral that depend on T alone, shared by every species.
struct EntropyPowers {
  double log_ratio, d1, d2, d3;

  explicit EntropyPowers(double T) {
    const double T0 = kEntropyReferenceTemperature;
    log_ratio = std::log(T / T0);
    d1 = T - T0;
    d2 = T * T - T0 * T0;
    d3 = T * T * T - T0 * T0 * T0;
  }

  double entropy(const SpeciesData& data, int j) const {
    const double* c = data.row[j];
    const double integral = ((c[kA] * log_ratio + (2.0 * c[kB]) * d1) + (1.5 * c[kC]) * d2) + ((4.0 / 3.0) * c[kD]) * d3;
    return kReferenceEntropy[j] + R * integral;
  }
};

// The sum of n_j (s_j(T) - R ln(n_j R T / (V p0))) over the species present
// among the first kCount (products hold no fuel vapour: kHC), handing each
// term's parts to `term(j, n_j, s_j, R ln(...))`.
template <int kCount, typename Term>
double entropySum(const SpeciesData& data, const SpeciesVector& x, double n, double T, double V, Term term) {
  const EntropyPowers powers(T);
  double S = 0.0;
  for (int j = 0; j < kCount; ++j) {
    const double nj = x[j] * n;
    if (nj == 0.0) continue;  // n ln n -> 0; the term itself would be 0 * -inf
    const double pressure_ratio = ((nj * R) * T) / (V * kStandardPressure);
    const double sj = powers.entropy(data, j);
    const double pressure_term = R * std::log(pressure_ratio);
    S = S + nj * (sj - pressure_term);
    term(j, nj, sj, pressure_term);
  }
  return S;
}

}  // namespace

double speciesEntropy(const SpeciesData& data, int j, double T) { return EntropyPowers(T).entropy(data, j); }

double standardEntropy(const SpeciesData& data, const SpeciesVector& x, double T) {
  const EntropyPowers powers(T);
  double s = 0.0;
  for (int j = 0; j < kHC; ++j)
    if (x[j] != 0.0) s = s + x[j] * powers.entropy(data, j);
  return s;
}

double productEntropy(const SpeciesData& data, const SpeciesVector& x, double n, double T, double V) {
  const auto none = [](int, double, double, double) {};
  if (x[kHC] == 0.0) return entropySum<kHC>(data, x, n, T, V, none);
  return entropySum<kSpeciesCount>(data, x, n, T, V, none);
}

std::optional<ShiftingEntropy> shiftingEntropy(const FuelProperties& fuel, const SpeciesData& data, double T, double V,
                                               double phi, CarbonMonoxideTrail& trail, ShiftingPurpose purpose) {
  ProductAmounts amount_slope;
  const std::optional<Mixture> products = shiftingEquilibrium(fuel, T, V, phi, trail, purpose, amount_slope);
  if (!products) return std::nullopt;
  ShiftingEntropy e;
  e.products = *products;
  if (purpose == ShiftingPurpose::exact) {
    e.S = productEntropy(data, products->x, products->n, T, V);
    return e;
  }
  // dS/dT = sum n_j (ds_j/dT - R/T) + sum dn_j/dT (s_j - R ln(p_j/p0) - R),
  // ds_j/dT - R/T = R ((a - 1)/T + 2 b + 3 c T + 4 d T^2).
  double slope = 0.0;
  const double inverse_T = 1.0 / T;
  e.S = entropySum<kHC>(data, products->x, products->n, T, V, [&](int j, double nj, double sj, double pressure_term) {
    const double* c = data.row[j];
    const double dsj = R * ((c[kA] - 1.0) * inverse_T + 2.0 * c[kB] + (3.0 * c[kC] + 4.0 * c[kD] * T) * T);
    slope += nj * dsj + amount_slope[j] * ((sj - pressure_term) - R);
  });
  e.dS_dT = slope;
  return e;
}

}  // namespace adiabat
