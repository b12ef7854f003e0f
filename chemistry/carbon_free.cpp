// Products with dissociation for a fuel without carbon: the water
// equilibrium H2 + 1/2 O2 <=> H2O alone, solved by bisection.
#include <cmath>

#include "numeric/bisection.h"
#include "chemistry/dissociation.h"

namespace adiabat {

namespace {

// A carbon-free fuel's products as functions of one unknown v, whichever
// of H2 and O2 is the small amount.
struct HydrogenBalance {
  double half_h;   // nH * 0.5
  double surplus;  // oxygen atoms beyond those all hydrogen as H2O takes
  double g;        // K3^2 * R * T * n_fuel / (V * kStandardPressure)

  void amounts(double v, double& h2o, double& h2, double& o2) const {
    if (surplus >= 0.0) {
      h2o = half_h - v;
      h2 = v;
      o2 = (surplus + v) / 2.0;
    } else {
      h2o = (half_h + surplus) - v;
      h2 = v - surplus;
      o2 = v / 2.0;
    }
  }

  double upperEnd() const { return surplus >= 0.0 ? half_h : half_h + surplus; }

  // Residual of H2 + 1/2 O2 <=> H2O.
  double operator()(double v) const {
    double h2o, h2, o2;
    amounts(v, h2o, h2, o2);
    return h2o * h2o - g * h2 * h2 * o2;
  }
};

}  // namespace

void carbonFreeAmounts(const FuelProperties& fuel, double T, double V, const Dissociation& d,
                       ProductAmounts& amount) {
  const double K3 = d.kp.kp2 / d.kp.kp1;
  HydrogenBalance balance;
  balance.half_h = d.balance.nH * 0.5;
  balance.surplus = d.balance.oxygen_surplus;
  balance.g = K3 * K3 * R * T * fuel.n_fuel / (V * kStandardPressure);

  const double lo = 0.0;
  const double hi = balance.upperEnd();
  const double f_lo = balance(lo);
  const double f_hi = balance(hi);
  double v;
  if (oppositeSigns(f_lo, f_hi)) {
    v = bisect(balance, lo, hi);
  } else {
    v = std::fabs(f_lo) <= std::fabs(f_hi) ? lo : hi;
  }
  amount[kCO2] = 0.0;
  amount[kCO] = 0.0;
  balance.amounts(v, amount[kH2O], amount[kH2], amount[kO2]);
  amount[kN2] = d.n2;
}

}  // namespace adiabat
