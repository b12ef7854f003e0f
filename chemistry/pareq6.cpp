// Products with dissociation: two equilibria (CO + H2O <=> CO2 + H2 and
// CO + 1/2 O2 <=> CO2) reduced to a quartic in the CO2 amount.
#include <cmath>
#include <limits>
#include <optional>

#include "chemistry/bisection.h"
#include "chemistry/chemistry.h"

namespace adiabat {

namespace {

constexpr int kMaxNewtonSteps = 100;

double quarticValue(const double coef[5], double x) {
  return (((coef[0] * x + coef[1]) * x + coef[2]) * x + coef[3]) * x + coef[4];
}

// A carbon-free fuel's products as functions of one unknown v, whichever
// of H2 and O2 is the small amount.
struct HydrogenBalance {
  double half_h;   // nH * 0.5
  double surplus;  // oxygen atoms beyond those all hydrogen as H2O takes
  double g;        // K3^2 * R * T * n_fuel / (V * 101300)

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

// Whether QUART's root in [0, nC] keeps the oxygen balance: all carbon as CO2
// needs oxygen for it, and otherwise the H2 amount the oxygen balance gives,
// before it is held at 0, lies within [0, nH/2] up to a margin of 1e-9 of the
// oxygen atoms brought in.
bool rootBalances(const CarbonMonoxideBalance& b, double root, double phi) {
  if (root == b.nC) return b.oxygen_surplus >= b.nC;
  const double y = b.nC - root;
  const double o2 = (root * root) / ((y * y) * b.kp2_factor);
  const double h2 = (2.0 * o2 + root) - b.oxygen_surplus;
  const double oxygen_in = ((b.nC + 0.25 * b.nH) * 2.0) / phi;
  const double margin = 1e-9 * oxygen_in;
  return h2 >= -margin && h2 <= 0.5 * b.nH + margin;
}

void fractions(const double amount[6], SpeciesVector& products, double& nprod) {
  double total = amount[0];
  for (int i = 1; i < 6; ++i) total = total + amount[i];
  nprod = total;
  for (int i = 0; i < 6; ++i) products[i] = amount[i] / total;
  products[kHC] = 0.0;
}

}  // namespace

void QUART(const double coef[5], double& root, double start) {
  root = start;
  for (int step = 0; step < kMaxNewtonSteps; ++step) {
    const double x = root;
    const double d = ((4.0 * x * coef[0] + 3.0 * coef[1]) * x + 2.0 * coef[2]) * x + coef[3];
    const double p = quarticValue(coef, x);
    const double s = p / d;
    root = x - s;
    if (!(std::fabs(s / x) > single(1e-6f))) return;
  }
  // Newton has not settled: take the root bracketed between 0 and the start, if any.
  if (const std::optional<double> bracketed = bracketedQuarticRoot(coef, start)) root = *bracketed;
}

std::optional<double> bracketedQuarticRoot(const double coef[5], double nC) {
  auto quartic = [coef](double z) { return quarticValue(coef, z); };
  if (!oppositeSigns(quartic(0.0), quartic(nC))) return std::nullopt;
  return bisect(quartic, 0.0, nC);
}

double CarbonMonoxideBalance::operator()(double y) const {
  const double z = nC - y;
  const double yy = y * y;
  const double t1 = (2.0 * z) * yy;
  const double t2 = (4.0 * (z * z)) / kp2_factor;
  const double t3 = (2.0 * oxygen_surplus) * yy;
  return ((t1 + t2) - t3) * (kp1_term * z + nC) - nH * (yy * y);
}

std::optional<double> bracketedCarbonMonoxide(const CarbonMonoxideBalance& balance) {
  if (!(balance.kp2_factor > 0.0) || !std::isfinite(balance.kp2_factor) || !std::isfinite(balance.kp1_term) ||
      !std::isfinite(balance.oxygen_surplus))
    return std::nullopt;
  if (!(balance(0.0) > 0.0 && balance(balance.nC) < 0.0)) return std::nullopt;
  return bisect(balance, 0.0, balance.nC);
}

RootRule PAREQ6(const FuelProperties& fuel, double T, double V, double phi, DissociationReport& report,
                SpeciesVector& products, double& nprod) {
  const double nC = fuel.carbon_atoms;
  const double nH = fuel.hydrogen_atoms;
  const double n_fuel = fuel.n_fuel;

  if (T < 1100.0 || T > 4000.0) report.outOfRange(T);

  const KpValues kp = lookupKp(T);
  const double KP1 = kp.kp1;
  const double KP2 = kp.kp2;

  const double RT = R * T;
  const double kp2_factor = (((RT * n_fuel) * KP2) * KP2) / (V * 101300.0);
  const double oxygen_surplus = (nC + 0.25 * nH) * 2.0 / phi - (nC + 0.5 * nH);
  const double kp1_term = 1.0 / KP1 - 1.0;

  double A[6];  // CO2, CO, H2O, H2, O2, N2 in kmol per kmol of fuel
  A[kN2] = (nC + 0.25 * nH) * single(3.76f) / phi;

  if (nC == 0.0) {
    // No carbon: only H2 + 1/2 O2 <=> H2O, with K3 = KP2 / KP1.
    const double K3 = KP2 / KP1;
    HydrogenBalance balance;
    balance.half_h = nH * 0.5;
    balance.surplus = oxygen_surplus;
    balance.g = K3 * K3 * R * T * n_fuel / (V * 101300.0);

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
    A[kCO2] = 0.0;
    A[kCO] = 0.0;
    balance.amounts(v, A[kH2O], A[kH2], A[kO2]);
    fractions(A, products, nprod);
    return RootRule::carbonFree;
  }

  double coef[5];
  coef[0] = 2.0 * kp1_term;
  coef[1] = (2.0 - 4.0 * kp1_term) * nC +
            ((4.0 * kp1_term / kp2_factor + nH) - 2.0 * oxygen_surplus * kp1_term);
  coef[2] = ((((2.0 * kp1_term - 4.0) * nC + 4.0 * oxygen_surplus * kp1_term) - 3.0 * nH) +
             4.0 / kp2_factor - 2.0 * oxygen_surplus) *
            nC;
  coef[3] = (nC * nC) * ((2.0 * (nC - oxygen_surplus * kp1_term) + 4.0 * oxygen_surplus) + 3.0 * nH);
  coef[4] = -((2.0 * oxygen_surplus + nH) * nC * nC * nC);

  QUART(coef, A[kCO2], nC);
  const double root = A[kCO2];
  const bool inside = 0.0 <= root && root <= nC;
  const CarbonMonoxideBalance balance{nC, nH, oxygen_surplus, kp2_factor, kp1_term};

  RootRule rule;
  if (inside && rootBalances(balance, root, phi)) {
    rule = RootRule::accepted;
    A[kCO] = nC - root;
  } else if (const std::optional<double> co = bracketedCarbonMonoxide(balance)) {
    rule = inside ? RootRule::bracketedUnbalanced : RootRule::bracketedOutside;
    A[kCO2] = nC - *co;
    A[kCO] = *co;
  } else if (!inside) {
    rule = RootRule::rejected;
    RejectedRoot rejected;
    rejected.T = T;
    rejected.kp = kp;
    rejected.root = root;
    for (int i = 0; i < 5; ++i) rejected.coef[i] = coef[i];
    rejected.nC = nC;
    A[kCO2] = report.rejectedRoot(rejected);
    A[kCO] = nC - A[kCO2];
  } else {
    rule = RootRule::keptUnbalanced;
    A[kCO] = nC - root;
  }

  if (A[kCO] == 0.0) {
    // All carbon as CO2: no CO for the second equilibrium to act on.
    A[kH2] = 0.0;
    A[kO2] = 0.5 * (oxygen_surplus - nC);
    if (A[kO2] < 0.0) A[kO2] = 0.0;
    A[kH2O] = 0.5 * nH;
  } else {
    A[kO2] = (A[kCO2] * A[kCO2]) / ((A[kCO] * A[kCO]) * kp2_factor);
    A[kH2] = (2.0 * A[kO2] + A[kCO2]) - oxygen_surplus;
    if (A[kH2] < 0.0) A[kH2] = 0.0;
    A[kH2O] = 0.5 * nH - A[kH2];
  }
  fractions(A, products, nprod);
  return rule;
}

}  // namespace adiabat
