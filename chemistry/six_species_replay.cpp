// The search for a state on an expansion replayed from Newton's root: in
// shifting equilibrium on the isentrope and the polytrope, and at a fixed
// composition (complete combustion, or a frozen path) on both.
#include <algorithm>
#include <cmath>
#include <limits>

#include "chemistry/dissociation.h"
#include "chemistry/expansion_replay.h"
#include "numeric/bracket.h"

namespace adiabat {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// How far the rounding of S - S3 can move it, as a share of S3, in units of
// epsilon (2^-52). The six terms of S and their sum are each rounded, which
// bounds it near 5; over 25,000 random passes of the library fuels its
// scatter about a straight line within 1,000 doubles of T4 stayed below 2.8.
// At a fixed composition (60,000 random mixtures of complete combustion and
// of shifting equilibria held, 10 K to 5,000 K) it stayed below 3.0.
constexpr double kEntropyRounding = 6.0 * kEpsilon;

// How far the rounding of n R T - P V can move it on a polytrope in shifting
// equilibrium, as a share of P V: the amounts (their CO amount anywhere in
// the span where the balance's rounding decides its sign), their sum and two
// products. Over 60,000 random states of fuels of any formula, 300 K to
// 4,000 K, its scatter about a straight line within 300 doubles of T stayed
// below 2.2.
constexpr double kPolytropeRounding = 5.0 * kEpsilon;

// The lowest temperature at a fixed composition where that rounding was measured.
constexpr double kFixedEntropyLowestT = 10.0;

// Whether a knot of the Kp tables, where the equilibrium constants' slopes
// jump, lies within the span of the three temperatures.
bool kpKnotBetween(double a, double b, double c) {
  const double lo = std::min(a, std::min(b, c));
  const double hi = std::max(a, std::max(b, c));
  for (int i = 0; i < kKpPoints; ++i)
    if (lo <= kKpTables.temperature[i] && kKpTables.temperature[i] <= hi) return true;
  return false;
}

// Newton's root of a residual that rises with T, and its slope df/dT at the
// last evaluation.
struct NewtonRoot {
  double T;
  double slope;
};

// Newton's method on ln T from T: evaluate(T, f, d) sets the residual f and
// d = T df/dT, or returns false. With the evaluation before, ln T as a cubic
// in the residual through both (values and slopes) places the root far
// closer than Newton's step: its error goes as the product of both points'
// errors squared, about Newton's error times this point's. Not across a knot
// of the Kp tables when `knots`, where the slope jumps. Nothing when a step
// leaves the positive doubles, d is not positive or it does not settle.
template <typename Evaluate>
std::optional<NewtonRoot> newtonOnLogT(double T, bool knots, Evaluate evaluate) {
  double last_step = kNaN;
  // The last evaluation before this one: its T, residual and d.
  double previous_T = kNaN, previous_f = kNaN, previous_d = kNaN;
  for (int step = 0; step < 30; ++step) {
    double f, d;
    if (!evaluate(T, f, d) || !(d > 0.0)) return std::nullopt;
    const double slope = d / T;
    const double newton = -f / d;  // Newton's step in ln T
    const double next = T * std::exp(newton);
    if (!(next > 0.0) || !std::isfinite(next)) return std::nullopt;
    // Converging quadratically, a step this small leaves an error far below
    // the window; near a knot of the Kp tables the slope jumps and it is not.
    const double size = std::fabs(next - T);
    if ((size <= 1e-9 * T && size <= 1e-3 * last_step) || size <= 1e-14 * T) return NewtonRoot{next, slope};
    if (!std::isnan(previous_T) && !(knots && kpKnotBetween(previous_T, T, next))) {
      const double s = f / (f - previous_f);  // 0 at this point, 1 at the one before
      const double back = previous_f / previous_d;  // ln(previous_T / T)
      const double cubic = (s * s) * (3.0 - 2.0 * s) * back +
                           (f - previous_f) * ((1.0 - s) * (s * s) / previous_d - ((1.0 - s) * (1.0 - s)) * s / d);
      if (std::fabs(cubic - newton) * std::fabs(cubic) <= 1e-16) return NewtonRoot{T * std::exp(cubic), slope};
    }
    previous_T = T;
    previous_f = f;
    previous_d = d;
    last_step = size;
    T = next;
  }
  return std::nullopt;
}

// The window around Newton's root outside which a rounding of at most half
// the margin cannot decide the residual's sign: twice the span where the
// residual's line is within the margin, and four doubles.
struct Window {
  double lo, hi;
};

Window windowAround(const NewtonRoot& root, double margin) {
  const double half_width = 2.0 * margin / root.slope + 4.0 * (std::nextafter(root.T, 2.0 * root.T) - root.T);
  return {root.T - half_width, root.T + half_width};
}

// The law's residual in shifting equilibrium at t from `trail` for a Newton
// step (the CO amount by Newton's method alone), and d = t df/dt when asked;
// not a number where there are no products.
double estimatedShiftingResidual(const SixSpeciesPath& path, const gas::TemperatureLaw& law, double V, double t,
                                 CarbonMonoxideTrail& trail, double* d) {
  const SixSpeciesProducts& model = path.products;
  if (!law.polytropic) {
    const std::optional<ShiftingEntropy> e =
        shiftingEntropy(*model.fuel, *model.species, t, V, model.phi, trail, ShiftingPurpose::newtonStep);
    if (!e) return kNaN;
    if (d) *d = e->dS_dT * t;
    return e->S - law.target;
  }
  ProductAmounts slope;
  const std::optional<Mixture> m =
      shiftingEquilibrium(*model.fuel, t, V, model.phi, trail, ShiftingPurpose::newtonStep, slope);
  if (!m) return kNaN;
  if (d) {
    // d(n R t)/dt = R (n + t dn/dt), dn/dt the sum of the amounts' slopes.
    double dn = 0.0;
    for (double s : slope) dn += s;
    *d = (R * t) * (m->n + t * dn);
  }
  return ((m->n * R) * t) - law.target;
}

}  // namespace

// Up to the top of the Kp tables S rises with T (at fixed V, dS/dT is the
// equilibrium's cv / T; above the top, with the constants held, it does not),
// and so does n R T (the dissociation grows with T and n with it); outside
// the window each temperature the search would try has the sign of its side,
// and bisectNear checks it next to the window. Nothing when the search would
// go above the tables or a step cannot be vouched for.
std::optional<FoundState> replayedShiftingState(const SixSpeciesPath& path, const gas::TemperatureLaw& law, double V) {
  const FuelProperties& fuel = *path.products.fuel;
  const SpeciesData& species = *path.products.species;
  const double phi = path.products.phi;
  const ProductState& s3 = path.state3;
  if (fuel.carbon_atoms == 0.0 || !(s3.T > 0.0) || !(s3.T <= kpTableHighestT()) || !std::isfinite(law.target) ||
      !(V > 0.0) || !std::isfinite(V))
    return std::nullopt;
  // A temperature the replay skips is taken to have products. Where the H2O
  // amount can come out below 0 by rounding (next to no hydrogen, or next to
  // the richest ratio, where the oxygen beyond all carbon as CO is all there
  // is for H2O and CO2) it might not: the plain search finds out.
  const double nC = fuel.carbon_atoms;
  const double beyond_monoxide = (2.0 * fuel.stoich_o2) / phi + fuel.oxygen_atoms - nC;
  if (!(fuel.hydrogen_atoms >= 0.01 * nC) || !(beyond_monoxide >= 1e-3 * nC)) return std::nullopt;
  CarbonMonoxideTrail trail;
  // Newton's start: the isentrope from state 3 with its composition and cv
  // held, or the polytrope's n R T = P V with state 3's amount.
  double T;
  if (law.polytropic) {
    T = law.target / (s3.products.n * R);
  } else {
    double cv3, u3;
    PROPS(species, s3.products.x, s3.T, cv3, u3);
    T = s3.T * std::exp(-(R * std::log(V / s3.V)) / cv3);
  }
  if (!(T > 0.0) || !std::isfinite(T)) T = s3.T;
  const std::optional<NewtonRoot> root = newtonOnLogT(T, true, [&](double t, double& f, double& d) {
    f = estimatedShiftingResidual(path, law, V, t, trail, &d);
    return !std::isnan(f);
  });
  if (!root) return std::nullopt;
  const double margin = 2.0 * (law.polytropic ? kPolytropeRounding : kEntropyRounding) * std::fabs(law.target);
  const Window window = windowAround(*root, margin);

  // The last evaluations' products, one of which is at the temperature found.
  struct Kept {
    double T;
    SpeciesVector x;
    double n;
  };
  constexpr int kKept = 16;
  Kept kept[kKept];
  int count = 0;
  // The residual as the plain search has it, to the bit.
  auto residual = [&](double t) {
    if (!law.polytropic) {
      const std::optional<ShiftingEntropy> e =
          shiftingEntropy(fuel, species, t, V, phi, trail, ShiftingPurpose::exact);
      if (!e) return kNaN;
      kept[count++ % kKept] = {t, e->products.x, e->products.n};
      return e->S - law.target;
    }
    ProductAmounts slope;
    const std::optional<Mixture> m = shiftingEquilibrium(fuel, t, V, phi, trail, ShiftingPurpose::exact, slope);
    if (!m) return kNaN;
    kept[count++ % kKept] = {t, m->x, m->n};
    return ((m->n * R) * t) - law.target;
  };
  // The points that vouch for a side lie beyond the rounding: the Newton
  // step's evaluation, rounded as the exact one is, will do for them.
  auto estimate = [&](double t) { return estimatedShiftingResidual(path, law, V, t, trail, nullptr); };
  const std::optional<double> T4 =
      numeric::rootFromStartNear(residual, estimate, s3.T, window.lo, window.hi, margin, kpTableHighestT());
  if (!T4) return std::nullopt;
  for (int i = count - 1; i >= 0 && i >= count - kKept; --i) {
    const Kept& k = kept[i % kKept];
    if (k.T == *T4) return FoundState{k.T, Mixture{k.x, k.n}};
  }
  const std::optional<Mixture> products = shiftingEquilibrium(fuel, *T4, V, phi);
  if (!products) return std::nullopt;
  return FoundState{*T4, *products};
}

// On the polytrope n R is fixed, so n R T - P V as rounded never falls as T
// rises: a strict sign at the nearest point skipped on each side vouches for
// every point beyond it, and the window needs to hold only the doubles next to
// P V / (n R). On the isentrope S rises with T below kFixedEntropyRisesBelow,
// with the table's product species.
std::optional<double> replayedFixedTemperature(const SixSpeciesPath& path, const Mixture& fixed,
                                               const gas::TemperatureLaw& law, double V) {
  const ProductState& s3 = path.state3;
  if (!(V > 0.0) || !std::isfinite(V) || !std::isfinite(law.target) || !(fixed.n > 0.0) || !std::isfinite(fixed.n))
    return std::nullopt;
  if (law.polytropic) {
    const double nR = fixed.n * R;
    auto residual = [&](double t) { return (nR * t) - law.target; };
    const double root = law.target / nR;
    const double half_width = 4.0 * (std::nextafter(root, 2.0 * root) - root);
    return numeric::rootFromStartNear(residual, residual, s3.T, root - half_width, root + half_width, 0.0, kInf);
  }
  const SpeciesData& species = *path.products.species;
  for (int j = 0; j < kHC; ++j)
    for (int k = 0; k < kColumnCount; ++k)
      if (!(species.row[j][k] == kInitialSpeciesData.row[j][k])) return std::nullopt;
  // Every amount a number and none negative, no fuel vapour: S is a number
  // at every positive T.
  if (fixed.x[kHC] != 0.0) return std::nullopt;
  for (int j = 0; j < kHC; ++j)
    if (!(fixed.x[j] >= 0.0) || !std::isfinite(fixed.x[j])) return std::nullopt;
  double cv3, u3;
  PROPS(species, fixed.x, s3.T, cv3, u3);
  double T = s3.T * std::exp(-(R * std::log(V / s3.V)) / cv3);
  if (!(T > 0.0) || !std::isfinite(T)) T = s3.T;
  auto residual = [&](double t) { return productEntropy(species, fixed.x, fixed.n, t, V) - law.target; };
  const std::optional<NewtonRoot> root = newtonOnLogT(T, false, [&](double t, double& f, double& d) {
    double cv, u;
    PROPS(species, fixed.x, t, cv, u);
    f = residual(t);
    d = fixed.n * cv;  // T dS/dT
    return std::isfinite(f);
  });
  if (!root) return std::nullopt;
  const double margin = 2.0 * kEntropyRounding * std::fabs(law.target);
  const Window window = windowAround(*root, margin);
  if (!(window.lo >= kFixedEntropyLowestT)) return std::nullopt;
  return numeric::rootFromStartNear(residual, residual, s3.T, window.lo, window.hi, margin, kFixedEntropyRisesBelow);
}

}  // namespace adiabat
