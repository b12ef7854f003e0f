// Products with dissociation: two equilibria (CO + H2O <=> CO2 + H2 and
// CO + 1/2 O2 <=> CO2) reduced to a quartic in the CO2 amount.
#include <cmath>
#include <limits>

#include "chemistry/chemistry.h"

namespace adiabat {

namespace {

constexpr int kMaxNewtonSteps = 100;

double quarticValue(const double coef[5], double x) {
  return (((coef[0] * x + coef[1]) * x + coef[2]) * x + coef[3]) * x + coef[4];
}

double quarticAt(double x, const void* context) {
  return quarticValue(static_cast<const double*>(context), x);
}

bool oppositeSigns(double fa, double fb) {
  return (fa < 0.0 && fb > 0.0) || (fa > 0.0 && fb < 0.0);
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
};

// Residual of H2 + 1/2 O2 <=> H2O.
double waterResidual(double v, const void* context) {
  const HydrogenBalance& balance = *static_cast<const HydrogenBalance*>(context);
  double h2o, h2, o2;
  balance.amounts(v, h2o, h2, o2);
  return h2o * h2o - balance.g * h2 * h2 * o2;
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
  bool found = false;
  const double bracketed = bracketedQuarticRoot(coef, start, found);
  if (found) root = bracketed;
}

double bisect(double (*f)(double, const void*), const void* context, double a, double b) {
  double fa = f(a, context);
  double fb = f(b, context);
  for (;;) {
    const double m = 0.5 * (a + b);
    if (m == a || m == b || std::isnan(m)) break;
    const double fm = f(m, context);
    if (fm == 0.0) return m;
    if ((fm < 0.0) == (fa < 0.0)) {
      a = m;
      fa = fm;
    } else {
      b = m;
      fb = fm;
    }
  }
  return std::fabs(fa) <= std::fabs(fb) ? a : b;
}

double bracketedQuarticRoot(const double coef[5], double nC, bool& found) {
  found = oppositeSigns(quarticValue(coef, 0.0), quarticValue(coef, nC));
  if (!found) return std::numeric_limits<double>::quiet_NaN();
  return bisect(quarticAt, coef, 0.0, nC);
}

void PAREQ6(const FuelProperties& fuel, double T, double V, double phi, DissociationReport& report,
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
    const double f_lo = waterResidual(lo, &balance);
    const double f_hi = waterResidual(hi, &balance);
    double v;
    if (oppositeSigns(f_lo, f_hi)) {
      v = bisect(waterResidual, &balance, lo, hi);
    } else {
      v = std::fabs(f_lo) <= std::fabs(f_hi) ? lo : hi;
    }
    A[kCO2] = 0.0;
    A[kCO] = 0.0;
    balance.amounts(v, A[kH2O], A[kH2], A[kO2]);
    fractions(A, products, nprod);
    return;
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

  if (!(0.0 <= A[kCO2] && A[kCO2] <= nC)) {
    RejectedRoot rejected;
    rejected.T = T;
    rejected.kp = kp;
    rejected.root = A[kCO2];
    for (int i = 0; i < 5; ++i) rejected.coef[i] = coef[i];
    rejected.nC = nC;
    A[kCO2] = report.rejectedRoot(rejected);
  }

  if (A[kCO2] == nC) {
    // All carbon as CO2: no CO for the second equilibrium to act on.
    A[kCO] = 0.0;
    A[kH2] = 0.0;
    A[kO2] = 0.5 * (oxygen_surplus - nC);
    if (A[kO2] < 0.0) A[kO2] = 0.0;
    A[kH2O] = 0.5 * nH;
  } else {
    A[kCO] = nC - A[kCO2];
    A[kO2] = (A[kCO2] * A[kCO2]) / ((A[kCO] * A[kCO]) * kp2_factor);
    A[kH2] = (2.0 * A[kO2] + A[kCO2]) - oxygen_surplus;
    if (A[kH2] < 0.0) A[kH2] = 0.0;
    A[kH2O] = 0.5 * nH - A[kH2];
  }
  fractions(A, products, nprod);
}

}  // namespace adiabat
