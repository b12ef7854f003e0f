// Products with dissociation: two equilibria (CO + H2O <=> CO2 + H2 and
// CO + 1/2 O2 <=> CO2) reduced to a quartic in the CO2 amount.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "numeric/bisection.h"
#include "chemistry/dissociation.h"

namespace adiabat {

namespace {

constexpr int kMaxNewtonSteps = kQuartMaxSteps;

double quarticValue(const double coef[5], double x) {
  return (((coef[0] * x + coef[1]) * x + coef[2]) * x + coef[3]) * x + coef[4];
}

// Whether QUART's root in [0, nC] keeps the oxygen balance: all carbon as CO2
// needs oxygen for it, and otherwise the H2 amount the oxygen balance gives,
// before it is held at 0, lies within [0, nH/2] up to a margin of 1e-9 of the
// oxygen atoms brought in.
bool rootBalances(const CarbonMonoxideBalance& b, double root, double phi) {
  if (root == b.nC) return b.oxygen_surplus >= b.nC;
  const double y = b.nC - root;
  const double o2 = (root * root) / ((y * y) * b.kp2_factor);
  const double h2 = (2.0 * o2 + root) - b.oxygen_surplus;
  const double s = (b.nC + 0.25 * b.nH) - 0.5 * b.nO;
  const double oxygen_in = (s * 2.0) / phi + b.nO;
  const double margin = 1e-9 * oxygen_in;
  return h2 >= -margin && h2 <= 0.5 * b.nH + margin;
}

}  // namespace

void productFractions(const ProductAmounts& amount, SpeciesVector& products, double& nprod) {
  double total = amount[0];
  for (int i = 1; i < kHC; ++i) total = total + amount[i];
  nprod = total;
  for (int i = 0; i < kHC; ++i) products[i] = amount[i] / total;
  products[kHC] = 0.0;
}

Dissociation dissociationAt(const FuelProperties& fuel, double T, double V, double phi) {
  const double nC = fuel.carbon_atoms;
  const double nH = fuel.hydrogen_atoms;
  const double nO = fuel.oxygen_atoms;
  const double n_fuel = fuel.n_fuel;

  Dissociation d;
  d.kp = lookupKp(T);
  const double KP1 = d.kp.kp1;
  const double KP2 = d.kp.kp2;

  const double RT = R * T;
  const double kp2_factor = (((RT * n_fuel) * KP2) * KP2) / (V * kStandardPressure);
  // The oxygen the fuel needs beyond its own; with none of its own, nO = 0
  // leaves every sum below as it is.
  const double s = (nC + 0.25 * nH) - 0.5 * nO;
  const double oxygen_surplus = ((s * 2.0) / phi + nO) - (nC + 0.5 * nH);
  const double kp1_term = 1.0 / KP1 - 1.0;
  d.balance = CarbonMonoxideBalance{nC, nH, oxygen_surplus, kp2_factor, kp1_term, nO};
  d.n2 = (s * kNitrogenPerOxygen) / phi;
  return d;
}

void amountsFromCarbon(const Dissociation& d, double co2, double co, ProductAmounts& A) {
  const CarbonMonoxideBalance& b = d.balance;
  A[kCO2] = co2;
  A[kCO] = co;
  if (A[kCO] == 0.0) {
    // All carbon as CO2: no CO for the second equilibrium to act on.
    A[kH2] = 0.0;
    A[kO2] = 0.5 * (b.oxygen_surplus - b.nC);
    if (A[kO2] < 0.0) A[kO2] = 0.0;
    A[kH2O] = 0.5 * b.nH;
  } else {
    A[kO2] = (A[kCO2] * A[kCO2]) / ((A[kCO] * A[kCO]) * b.kp2_factor);
    A[kH2] = (2.0 * A[kO2] + A[kCO2]) - b.oxygen_surplus;
    if (A[kH2] < 0.0) A[kH2] = 0.0;
    A[kH2O] = 0.5 * b.nH - A[kH2];
  }
  A[kN2] = d.n2;
}

namespace {

// QUART's iteration; `watch(x, step)` sees each step (a no-op unless traced,
// so that the untraced loop is the plain one).
template <typename Watch>
void newtonOnQuartic(const double coef[5], double& root, double start, Watch watch) {
  root = start;
  for (int step = 0; step < kMaxNewtonSteps; ++step) {
    const double x = root;
    const double d = ((4.0 * x * coef[0] + 3.0 * coef[1]) * x + 2.0 * coef[2]) * x + coef[3];
    const double p = quarticValue(coef, x);
    const double s = p / d;
    root = x - s;
    watch(x, s);
    if (!(std::fabs(s / x) > single(1e-6f))) return;
  }
  // Newton has not settled: take the root bracketed between 0 and the start, if any.
  if (const std::optional<double> bracketed = bracketedQuarticRoot(coef, start)) root = *bracketed;
}

// Hands a finished solution to its observer.
[[gnu::noinline]] void showSolution(DissociationObserver& observer, double T, double V, double phi,
                                    const Dissociation& d, RootRule rule, const double coef[5], double root,
                                    const ProductAmounts& amount, double nprod) {
  DissociationSolution solution;
  solution.T = T;
  solution.V = V;
  solution.phi = phi;
  solution.kp = d.kp;
  solution.kp2_factor = d.balance.kp2_factor;
  solution.oxygen_surplus = d.balance.oxygen_surplus;
  solution.kp1_term = d.balance.kp1_term;
  if (rule != RootRule::carbonFree)
    for (int i = 0; i < 5; ++i) solution.coef[i] = coef[i];
  solution.quart_root = root;
  solution.rule = rule;
  solution.amounts = amount;
  solution.nprod = nprod;
  observer.solved(solution);
}

}  // namespace

void QUART(const double coef[5], double& root, double start) {
  newtonOnQuartic(coef, root, start, [](double, double) {});
}

void QUART(const double coef[5], double& root, double start, DissociationObserver& observer) {
  newtonOnQuartic(coef, root, start, [&observer](double x, double s) { observer.quartStep(x, s); });
}

std::optional<double> bracketedQuarticRoot(const double coef[5], double nC) {
  auto quartic = [coef](double z) { return quarticValue(coef, z); };
  if (!oppositeSigns(quartic(0.0), quartic(nC))) return std::nullopt;
  return bisect(quartic, 0.0, nC);
}

namespace {

// Whether the balance falls from above 0 at y = 0 to below 0 at y = nC, its
// constants finite and positive as needed; f0 and fC are its values there.
bool bracketsCarbonMonoxide(const CarbonMonoxideBalance& balance, double& f0, double& fC) {
  if (!(balance.kp2_factor > 0.0) || !std::isfinite(balance.kp2_factor) || !std::isfinite(balance.kp1_term) ||
      !std::isfinite(balance.oxygen_surplus))
    return false;
  f0 = balance(0.0);
  fC = balance(balance.nC);
  return f0 > 0.0 && fC < 0.0;
}

// The balance at y (to the bit as CarbonMonoxideBalance gives it), its slope
// dF/dy and a bound on the rounding of its evaluation: 2^-51 of the sum of
// its terms' sizes (against quadruple precision, over 200,000 random
// balances lean to richest, the rounding stayed below 2.5 x 2^-53 of it).
struct BalanceAt {
  double value;
  double slope;
  double rounding;
};

BalanceAt balanceAt(const CarbonMonoxideBalance& b, double y) {
  const double z = b.nC - y;
  const double yy = y * y;
  const double t1 = (2.0 * z) * yy;
  const double t2 = (4.0 * (z * z)) / b.kp2_factor;
  const double t3 = (2.0 * b.oxygen_surplus) * yy;
  const double c = b.kp1_term * z + b.nC;
  const double cube = b.nH * (yy * y);
  const double sum = (t1 + t2) - t3;
  const double dsum = (2.0 * y) * (2.0 * z - y) - (8.0 * z) / b.kp2_factor - (4.0 * b.oxygen_surplus) * y;
  BalanceAt at;
  at.value = sum * c - cube;
  at.slope = dsum * c - sum * b.kp1_term - (3.0 * b.nH) * yy;
  at.rounding = ((std::fabs(t1) + t2 + std::fabs(t3)) * std::fabs(c) + std::fabs(cube)) * 0x1p-51;
  return at;
}

// Newton's method on the balance from `start`, kept inside the bracket (0, nC)
// by halving it where a step leaves it: an estimate of the bisection's root,
// with the slope and rounding at the last iterate. Nothing when it does not settle.
struct CarbonMonoxideEstimate {
  double y;
  double slope;
  double rounding;
};

// A start for Newton's method without an amount nearby, from the balance's
// dominant terms: lean, the O2 left over sets the CO (y = nC / sqrt(K O2));
// stoichiometric, the CO's own O2 (O2 = y / 2); rich, the water-gas
// equilibrium with the CO2 the oxygen left after CO allows.
double carbonMonoxideGuess(const CarbonMonoxideBalance& b) {
  const double nC = b.nC;
  const double K = b.kp2_factor;
  const double stoichiometric = std::cbrt(2.0 * nC * nC / K);
  if (b.oxygen_surplus > nC) return std::min(stoichiometric, nC * std::sqrt(2.0 / (K * (b.oxygen_surplus - nC))));
  // 2 (u - y) ((k1 + 1) nC - k1 y) = nH y, u = nC - oxygen_surplus: the smaller root.
  const double u = nC - b.oxygen_surplus;
  const double k1 = b.kp1_term;
  const double qa = 2.0 * k1;
  const double qb = -(2.0 * u * k1 + 2.0 * (k1 + 1.0) * nC + b.nH);
  const double qc = 2.0 * u * (k1 + 1.0) * nC;
  const double disc = qb * qb - 4.0 * qa * qc;
  const double rich = disc >= 0.0 ? (2.0 * qc) / (-qb + std::sqrt(disc)) : 0.5 * nC;
  return std::max(stoichiometric, rich);
}

std::optional<CarbonMonoxideEstimate> carbonMonoxideEstimate(const CarbonMonoxideBalance& b, double start) {
  double lo = 0.0;
  double hi = b.nC;
  if (!(start > lo && start < hi)) start = carbonMonoxideGuess(b);
  double y = start > lo && start < hi ? start : 0.5 * b.nC;
  double last_step = hi;
  for (int step = 0; step < 100; ++step) {
    const BalanceAt at = balanceAt(b, y);
    if (at.value > 0.0)
      lo = y;
    else if (at.value < 0.0)
      hi = y;
    else
      return CarbonMonoxideEstimate{y, at.slope, at.rounding};
    const double next = y - at.value / at.slope;
    // Converging quadratically, a step this small leaves an error below a unit in the last place.
    const double size = std::fabs(next - y);
    if ((size <= 1e-9 * y && size <= 1e-3 * last_step) || size <= 1e-14 * y)
      return CarbonMonoxideEstimate{next, at.slope, at.rounding};
    last_step = size;
    y = next > lo && next < hi ? next : 0.5 * (lo + hi);
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> bisectedCarbonMonoxide(const CarbonMonoxideBalance& balance) {
  double f0, fC;
  if (!bracketsCarbonMonoxide(balance, f0, fC)) return std::nullopt;
  return bisect(balance, 0.0, balance.nC, f0, fC);
}

namespace {

// Newton's estimate of bracketedCarbonMonoxide's amount from the trail's last
// one, not to the bit; the trail's path is left as it is.
std::optional<double> estimatedCarbonMonoxide(const CarbonMonoxideBalance& balance, CarbonMonoxideTrail& trail) {
  double f0, fC;
  if (!bracketsCarbonMonoxide(balance, f0, fC)) return std::nullopt;
  const std::optional<CarbonMonoxideEstimate> estimate = carbonMonoxideEstimate(balance, trail.y);
  if (!estimate) return std::nullopt;
  trail.y = estimate->y;
  return estimate->y;
}

}  // namespace

// F has one root in (0, nC]: it is 2 y^2 / KP1 times z H2 - KP1 y H2O (H2 and
// H2O as the oxygen balance gives them at y), which falls through the range
// where both amounts are positive and keeps its sign outside it. So a
// midpoint away from the root has the sign of its side, and the bisection
// can be replayed from Newton's estimate of the root, evaluating the balance
// only next to it.
std::optional<double> bracketedCarbonMonoxide(const CarbonMonoxideBalance& balance, CarbonMonoxideTrail& trail) {
  double f0, fC;
  if (!bracketsCarbonMonoxide(balance, f0, fC)) return std::nullopt;
  if (const std::optional<CarbonMonoxideEstimate> estimate = carbonMonoxideEstimate(balance, trail.y)) {
    const double r = estimate->y;
    const double margin = 2.0 * estimate->rounding;
    const double half_width = margin / std::fabs(estimate->slope) + 2.0 * (r * 0x1p-52);
    const double lo = r - half_width;
    const double hi = r + half_width;
    // The last search's path holds the brackets it went through, each inside
    // the one before; the deepest that holds this window is where this
    // search's path parts from it.
    BisectionPath& path = trail.path;
    int step = 0;  // the brackets before `step` hold the window
    int beyond = path.steps;
    while (step < beyond) {
      const int mid = (step + beyond) / 2;
      if (path.lower[mid] < lo && hi < path.upper[mid])
        step = mid + 1;
      else
        beyond = mid;
    }
    path.steps = step;
    BracketEnd a{0.0, f0, true};
    BracketEnd b{balance.nC, fC, true};
    if (step > 0) {
      if (path.lower[step - 1] != 0.0) a = {path.lower[step - 1], 1.0, false};
      if (path.upper[step - 1] != balance.nC) b = {path.upper[step - 1], -1.0, false};
    }
    if (const std::optional<double> y = bisectNear(balance, a, b, lo, hi, margin, &path)) {
      trail.y = *y;
      return y;
    }
  }
  const double y = bisect(balance, 0.0, balance.nC, f0, fC);
  trail.y = y;
  trail.path.steps = 0;
  return y;
}

std::optional<double> bracketedCarbonMonoxide(const CarbonMonoxideBalance& balance) {
  CarbonMonoxideTrail fresh;
  return bracketedCarbonMonoxide(balance, fresh);
}

RootRule PAREQ6(const FuelProperties& fuel, double T, double V, double phi, DissociationReport& report,
                SpeciesVector& products, double& nprod) {
  const double nC = fuel.carbon_atoms;
  DissociationObserver* const observer = report.dissociationObserver();

  if (T < kpTableLowestT() || T > kpTableHighestT()) report.outOfRange(T);

  const Dissociation d = dissociationAt(fuel, T, V, phi);
  ProductAmounts A;
  double coef[5];
  double root = std::numeric_limits<double>::quiet_NaN();
  RootRule rule;
  if (nC == 0.0) {
    rule = RootRule::carbonFree;
    carbonFreeAmounts(fuel, T, V, d, A);
  } else {
    const CarbonMonoxideBalance& balance = d.balance;
    const double nH = balance.nH;
    const double oxygen_surplus = balance.oxygen_surplus;
    const double kp2_factor = balance.kp2_factor;
    const double kp1_term = balance.kp1_term;

    coef[0] = 2.0 * kp1_term;
    coef[1] = (2.0 - 4.0 * kp1_term) * nC +
              ((4.0 * kp1_term / kp2_factor + nH) - 2.0 * oxygen_surplus * kp1_term);
    coef[2] = ((((2.0 * kp1_term - 4.0) * nC + 4.0 * oxygen_surplus * kp1_term) - 3.0 * nH) +
               4.0 / kp2_factor - 2.0 * oxygen_surplus) *
              nC;
    coef[3] = (nC * nC) * ((2.0 * (nC - oxygen_surplus * kp1_term) + 4.0 * oxygen_surplus) + 3.0 * nH);
    coef[4] = -((2.0 * oxygen_surplus + nH) * nC * nC * nC);

    if (observer)
      QUART(coef, root, nC, *observer);
    else
      QUART(coef, root, nC);
    const bool inside = 0.0 <= root && root <= nC;

    double co2, co;
    if (inside && rootBalances(balance, root, phi)) {
      rule = RootRule::accepted;
      co2 = root;
      co = nC - root;
    } else if (const std::optional<double> bracketed = bracketedCarbonMonoxide(balance)) {
      rule = inside ? RootRule::bracketedUnbalanced : RootRule::bracketedOutside;
      co2 = nC - *bracketed;
      co = *bracketed;
    } else if (!inside) {
      rule = RootRule::rejected;
      RejectedRoot rejected;
      rejected.T = T;
      rejected.kp = d.kp;
      rejected.root = root;
      for (int i = 0; i < 5; ++i) rejected.coef[i] = coef[i];
      rejected.nC = nC;
      rejected.substitute = nC * kRejectedRootShare;
      report.rejectedRoot(rejected);
      co2 = rejected.substitute;
      co = nC - co2;
    } else {
      rule = RootRule::keptUnbalanced;
      co2 = root;
      co = nC - root;
    }
    amountsFromCarbon(d, co2, co, A);
  }
  productFractions(A, products, nprod);

  if (observer) showSolution(*observer, T, V, phi, d, rule, coef, root, A, nprod);
  nprod = fuel.n_fuel * nprod;
  return rule;
}

namespace {

// shiftingEquilibrium's products, its CO amount from `carbonMonoxide` (the
// bisection, or the same bisection replayed); `co` is the amount taken.
template <typename FindCarbonMonoxide>
std::optional<Mixture> shiftingProducts(const FuelProperties& fuel, double T, double V, const Dissociation& d,
                                        FindCarbonMonoxide carbonMonoxide, ProductAmounts& amount, double& co) {
  Mixture mixture;
  if (fuel.carbon_atoms == 0.0) {
    carbonFreeAmounts(fuel, T, V, d, amount);
    co = 0.0;
  } else {
    const CarbonMonoxideBalance& balance = d.balance;
    std::optional<double> y = carbonMonoxide(balance);
    // At the richest ratio the balance is 0 at y = nC: all carbon as CO.
    if (!y && balance(balance.nC) == 0.0 && balance(0.0) > 0.0) y = balance.nC;
    if (!y) return std::nullopt;
    co = *y;
    amountsFromCarbon(d, balance.nC - *y, *y, amount);
  }
  productFractions(amount, mixture.x, mixture.n);
  if (!(std::isfinite(mixture.n) && mixture.n > 0.0)) return std::nullopt;
  for (int i = 0; i < kHC; ++i)
    if (!(mixture.x[i] >= 0.0)) return std::nullopt;
  mixture.n = fuel.n_fuel * mixture.n;
  return mixture;
}

// The amounts' derivatives in T at fixed V along the equilibrium that
// amountsFromCarbon follows, by implicit differentiation of the balance:
// dy/dT = -(dF/dK dK/dT + dF/dk1 dk1/dT) / (dF/dy), with K the kp2 factor and
// k1 the kp1 term, each following its table's straight line. Zero where the
// CO amount is 0 or all the carbon. Returns dy/dT.
double amountSlopes(const Dissociation& d, double T, double y, const ProductAmounts& amount, ProductAmounts& slope) {
  slope.fill(0.0);
  const CarbonMonoxideBalance& b = d.balance;
  const double z = b.nC - y;
  if (!(y > 0.0 && z > 0.0)) return 0.0;
  double dln_kp1 = 0.0;
  double dln_kp2 = 0.0;
  if (!d.kp.held && d.kp.point >= 1 && d.kp.point < kKpPoints) {
    const int i = d.kp.point - 1;
    const double dx = kKpTables.temperature[i + 1] - kKpTables.temperature[i];
    dln_kp1 = (kKpTables.ln_kp1[i + 1] - kKpTables.ln_kp1[i]) / dx;
    dln_kp2 = (kKpTables.ln_kp2[i + 1] - kKpTables.ln_kp2[i]) / dx;
  }
  const double K = b.kp2_factor;
  const double dK = K * (1.0 / T + 2.0 * dln_kp2);
  const double dk1 = -(b.kp1_term + 1.0) * dln_kp1;
  const double yy = y * y;
  const double bracket = (2.0 * z * yy + 4.0 * z * z / K) - 2.0 * b.oxygen_surplus * yy;
  const double c = b.kp1_term * z + b.nC;
  const double dF_dK = -c * (4.0 * z * z / (K * K));
  const double dF_dk1 = bracket * z;
  const double dy = -(dF_dK * dK + dF_dk1 * dk1) / balanceAt(b, y).slope;
  slope[kCO2] = -dy;
  slope[kCO] = dy;
  if (amount[kO2] > 0.0) slope[kO2] = amount[kO2] * ((-2.0 * dy) / z - (2.0 * dy) / y - dK / K);
  if (amount[kH2] > 0.0) slope[kH2] = 2.0 * slope[kO2] - dy;
  slope[kH2O] = -slope[kH2];
  return dy;
}

}  // namespace

std::optional<Mixture> shiftingEquilibrium(const FuelProperties& fuel, double T, double V, double phi) {
  const Dissociation d = dissociationAt(fuel, T, V, phi);
  ProductAmounts amount;
  double co;
  return shiftingProducts(
      fuel, T, V, d, [](const CarbonMonoxideBalance& b) { return bracketedCarbonMonoxide(b); }, amount, co);
}

std::optional<Mixture> shiftingEquilibrium(const FuelProperties& fuel, double T, double V, double phi,
                                           CarbonMonoxideTrail& trail, ShiftingPurpose purpose,
                                           ProductAmounts& slope) {
  const Dissociation d = dissociationAt(fuel, T, V, phi);
  // Newton's start: the last amount, moved along its slope.
  if (trail.T > 0.0) {
    const double start = trail.y + trail.slope * (T - trail.T);
    if (start > 0.0 && start < fuel.carbon_atoms) trail.y = start;
  }
  trail.T = T;
  ProductAmounts amount;
  double co;
  if (purpose == ShiftingPurpose::exact)
    return shiftingProducts(
        fuel, T, V, d, [&trail](const CarbonMonoxideBalance& b) { return bracketedCarbonMonoxide(b, trail); }, amount,
        co);
  const std::optional<Mixture> mixture = shiftingProducts(
      fuel, T, V, d, [&trail](const CarbonMonoxideBalance& b) { return estimatedCarbonMonoxide(b, trail); }, amount,
      co);
  if (mixture) {
    trail.slope = amountSlopes(d, T, co, amount, slope);
    for (double& dn : slope) dn = fuel.n_fuel * dn;
  }
  return mixture;
}

}  // namespace adiabat
