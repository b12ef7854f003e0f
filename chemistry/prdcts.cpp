// Products of complete combustion, without dissociation.
#include <cmath>

#include "chemistry/chemistry.h"

namespace adiabat {

void PRDCTS(const FuelProperties& fuel, double phi, SpeciesVector& products, double& nprod) {
  const double nC = fuel.carbon_atoms;
  const double nH = fuel.hydrogen_atoms;
  const double s = fuel.stoich_o2;

  ProductAmounts amount;

  // Excess oxygen (negative when rich) and the share of carbon burning to CO.
  const double excess = (1.0 / phi - 1.0) * s;
  double f = -((excess * 2.0) / nC);
  if (f < 0.0 || std::isnan(f)) f = 0.0;  // a negative zero passes unchanged

  if (f > 1.0) {
    // Very rich: all carbon to CO, the oxygen still missing taken from the water.
    const double missing = -excess - 0.5 * nC;
    amount[kCO2] = 0.0;
    amount[kCO] = nC;
    amount[kH2] = 2.0 * missing;
    amount[kH2O] = nH * 0.5 - amount[kH2];
    amount[kO2] = 0.0;
  } else {
    amount[kCO2] = (1.0 - f) * nC;
    amount[kCO] = f * nC;
    amount[kH2O] = nH * 0.5;
    amount[kH2] = 0.0;
    amount[kO2] = excess;
    if (amount[kO2] < 0.0 || std::isnan(amount[kO2])) amount[kO2] = 0.0;
  }
  amount[kN2] = (s * kNitrogenPerOxygen) / phi;

  double total = amount[0];
  for (int i = 1; i < kHC; ++i) total = total + amount[i];

  for (int i = 0; i < kHC; ++i) products[i] = amount[i] / total;
  nprod = fuel.n_fuel * total;
  products[kHC] = 0.0;
}

}  // namespace adiabat
