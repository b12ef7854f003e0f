// Molar internal energy and cv of an ideal-gas mixture of the seven species.
#include "chemistry/chemistry.h"

namespace adiabat {

void PROPS(const SpeciesData& data, const SpeciesVector& x, double T, double& cv, double& u) {
  // Mixture coefficients: each column summed strictly in species order,
  // walking the species after the first in pairs.
  double s[kColumnCount];
  for (int k = 0; k < kColumnCount; ++k) {
    s[k] = x[0] * data.row[0][k];
  }
  for (int j = 1; j < kSpeciesCount; j += 2) {
    for (int k = 0; k < kColumnCount; ++k) {
      s[k] = s[k] + x[j] * data.row[j][k];
      s[k] = s[k] + x[j + 1] * data.row[j + 1][k];
    }
  }

  // Enthalpy coefficient a becomes the internal-energy one, once for the mixture.
  s[kA] = s[kA] - 1.0;

  const double p = ((s[kD] * T + s[kC]) * T + s[kB]) * T + s[kA];
  u = s[kE] + (R * T) * p;
  cv = ((((4.0 * T) * s[kD] + 3.0 * s[kC]) * T + 2.0 * s[kB]) * T + s[kA]) * R;
}

}  // namespace adiabat
