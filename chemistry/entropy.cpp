// Entropy of the product species and of a product mixture.
#include <cmath>

#include "chemistry/chemistry.h"

namespace adiabat {

double speciesEntropy(const SpeciesData& data, int j, double T) {
  const double* c = data.row[j];
  const double T0 = kEntropyReferenceTemperature;
  const double integral = ((c[kA] * std::log(T / T0) + (2.0 * c[kB]) * (T - T0)) +
                           (1.5 * c[kC]) * (T * T - T0 * T0)) +
                          ((4.0 / 3.0) * c[kD]) * (T * T * T - T0 * T0 * T0);
  return kStandardEntropy[j] + R * integral;
}

double productEntropy(const SpeciesData& data, const SpeciesVector& x, double n, double T, double V) {
  double S = 0.0;
  for (int j = 0; j < kHC; ++j) {
    const double nj = x[j] * n;
    if (nj == 0.0) continue;  // n ln n -> 0; the term itself would be 0 * -inf
    const double pressure_ratio = ((nj * R) * T) / (V * kStandardPressure);
    S = S + nj * (speciesEntropy(data, j, T) - R * std::log(pressure_ratio));
  }
  return S;
}

}  // namespace adiabat
