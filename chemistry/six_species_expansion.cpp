// The six-species model's states on an expansion: the products at each T
// and V, the search for the state on the path's law, and its quick way on a
// shifting isentrope.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "chemistry/chemistry.h"
#include "chemistry/six_species_gas.h"
#include "numeric/bisection.h"
#include "numeric/bracket.h"

namespace adiabat {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The products on the path at T and V: frozen, state 3's (complete
// combustion's are those at every state; an unburned charge's path holds its
// own); nothing where the shifting equilibrium has no root.
std::optional<Mixture> expansionProducts(const SixSpeciesPath& path, double T, double V) {
  if (path.composition == gas::Composition::frozen) return path.state3.products;
  return SixSpeciesProducts::productsAt(path.products, T, V);
}

// The law's balance at temperature T and volume V, whose root is the state on
// the path; not a number where the products are not found.
struct LawResidual {
  const SixSpeciesPath& path;
  const gas::TemperatureLaw& law;
  double V;

  double operator()(double T) const {
    const std::optional<Mixture> products = expansionProducts(path, T, V);
    if (!products) return kNaN;
    if (law.polytropic) return ((products->n * R) * T) - law.target;
    return productEntropy(*path.products.species, products->x, products->n, T, V) - law.target;
  }
};

// How far the rounding of S - S3 can move it, as a share of S3, in units of
// epsilon (2^-52). The six terms of S and their sum are each rounded, which
// bounds it near 5; over 25,000 random passes of the library fuels its
// scatter about a straight line within 1,000 doubles of T4 stayed below 2.8.
constexpr double kEntropyRounding = 6.0 * std::numeric_limits<double>::epsilon();

// Whether a knot of the Kp tables, where the equilibrium constants' slopes
// jump, lies within the span of the three temperatures.
bool kpKnotBetween(double a, double b, double c) {
  const double lo = std::min(a, std::min(b, c));
  const double hi = std::max(a, std::max(b, c));
  for (int i = 0; i < kKpPoints; ++i)
    if (lo <= kKpTables.temperature[i] && kKpTables.temperature[i] <= hi) return true;
  return false;
}

// A temperature the search found, with the products there.
struct FoundState {
  double T;
  Mixture products;
};

// searchState's result on an isentrope in shifting equilibrium, reached
// with a few evaluations instead of about fifty: Newton's method on ln T
// (with the equilibrium's own dS/dT) finds the root nearly, then the search
// is replayed, evaluating S only within a window around the root where its
// rounding could decide a sign. Up to the top of the Kp tables S rises with T
// (at fixed V, dS/dT is the equilibrium's cv / T; above the top, with the
// constants held, it does not), so outside that window each temperature the
// search would try has the sign of its side; bisectNear checks it next to
// the window. Nothing when the search would go above the tables or a step
// cannot be vouched for: the caller then searches as before.
std::optional<FoundState> replayedIsentropeState(const SixSpeciesPath& path, double V) {
  const FuelProperties& fuel = *path.products.fuel;
  const SpeciesData& species = *path.products.species;
  const double phi = path.products.phi;
  const ProductState& s3 = path.state3;
  if (fuel.carbon_atoms == 0.0 || !(s3.T > 0.0) || !(s3.T <= kpTableHighestT()) || !std::isfinite(path.S3) ||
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
  // Newton's start: the isentrope from state 3 with its composition and cv held.
  double cv3, u3;
  PROPS(species, s3.products.x, s3.T, cv3, u3);
  double T = s3.T * std::exp(-(R * std::log(V / s3.V)) / cv3);
  if (!(T > 0.0) || !std::isfinite(T)) T = s3.T;
  double slope = kNaN;
  double root = kNaN;
  double last_step = kNaN;
  // The last evaluation before this one: its T, residual and d(S - S3)/d ln T.
  double previous_T = kNaN, previous_f = kNaN, previous_d = kNaN;
  for (int step = 0; step < 30; ++step) {
    const std::optional<ShiftingEntropy> e =
        shiftingEntropy(fuel, species, T, V, phi, trail, ShiftingPurpose::newtonStep);
    if (!e || !(e->dS_dT > 0.0)) return std::nullopt;
    slope = e->dS_dT;
    const double f = e->S - path.S3;
    const double d = slope * T;
    const double newton = -f / d;  // Newton's step in ln T
    const double next = T * std::exp(newton);
    if (!(next > 0.0) || !std::isfinite(next)) return std::nullopt;
    // Converging quadratically, a step this small leaves an error far below
    // the window; near a knot of the Kp tables the slope jumps and it is not.
    const double size = std::fabs(next - T);
    if ((size <= 1e-9 * T && size <= 1e-3 * last_step) || size <= 1e-14 * T) {
      root = next;
      break;
    }
    // With the evaluation before, ln T as a cubic in the residual through
    // both (values and slopes) places the root far closer than Newton's
    // step: its error goes as the product of both points' errors squared,
    // about Newton's error times this point's. Not across a knot.
    if (!std::isnan(previous_T) && !kpKnotBetween(previous_T, T, next)) {
      const double s = f / (f - previous_f);  // 0 at this point, 1 at the one before
      const double back = previous_f / previous_d;  // ln(previous_T / T)
      const double cubic =
          (s * s) * (3.0 - 2.0 * s) * back + (f - previous_f) * ((1.0 - s) * (s * s) / previous_d - ((1.0 - s) * (1.0 - s)) * s / d);
      if (std::fabs(cubic - newton) * std::fabs(cubic) <= 1e-16) {
        root = T * std::exp(cubic);
        break;
      }
    }
    previous_T = T;
    previous_f = f;
    previous_d = d;
    last_step = size;
    T = next;
  }
  if (std::isnan(root)) return std::nullopt;
  const double margin = 2.0 * kEntropyRounding * std::fabs(path.S3);
  const double half_width = 2.0 * margin / slope + 4.0 * (std::nextafter(root, 2.0 * root) - root);
  const double lo = root - half_width;
  const double hi = root + half_width;

  // searchState's widening from T3 (numeric::rootFromStart), every temperature outside the window.
  double a = s3.T;
  if (lo <= a && a <= hi) return std::nullopt;
  const bool downward = a > hi;
  double b = a;
  for (int step = 0;; ++step) {
    if (step == numeric::kBracketSteps) return std::nullopt;
    b = downward ? 0.5 * b : 2.0 * b;
    if (lo <= b && b <= hi) return std::nullopt;
    if ((b < lo) == downward) break;
    a = b;
  }
  if (downward) std::swap(a, b);
  if (b > kpTableHighestT()) return std::nullopt;

  // The last evaluations' products, one of which is at the temperature found.
  struct Kept {
    double T;
    SpeciesVector x;
    double n;
  };
  constexpr int kKept = 16;
  Kept kept[kKept];
  int count = 0;
  auto residual = [&](double t) {
    const std::optional<ShiftingEntropy> e =
        shiftingEntropy(fuel, species, t, V, phi, trail, ShiftingPurpose::exact);
    if (!e) return kNaN;
    kept[count++ % kKept] = {t, e->products.x, e->products.n};
    return e->S - path.S3;
  };
  // The points that vouch for a side lie beyond the rounding: the Newton
  // step's evaluation, rounded as the exact one is, will do for them.
  auto estimate = [&](double t) {
    const std::optional<ShiftingEntropy> e =
        shiftingEntropy(fuel, species, t, V, phi, trail, ShiftingPurpose::newtonStep);
    return e ? e->S - path.S3 : kNaN;
  };
  const std::optional<double> T4 =
      bisectNear(residual, estimate, {a, -1.0, false}, {b, 1.0, false}, lo, hi, margin);
  if (!T4) return std::nullopt;
  for (int i = count - 1; i >= 0 && i >= count - kKept; --i) {
    const Kept& k = kept[i % kKept];
    if (k.T == *T4) return FoundState{k.T, Mixture{k.x, k.n}};
  }
  const std::optional<Mixture> products = shiftingEquilibrium(fuel, *T4, V, phi);
  if (!products) return std::nullopt;
  return FoundState{*T4, *products};
}

}  // namespace

std::optional<ProductState> SixSpeciesProducts::quickState(const Path& path, const gas::TemperatureLaw& law, double V,
                                                           Chain&, ExpansionObserver* observer) {
  // A traced search shows every evaluation: it takes the plain way.
  if (observer || !path.products.dissociation || path.composition != gas::Composition::shifting || law.polytropic)
    return std::nullopt;
  const std::optional<FoundState> found = replayedIsentropeState(path, V);
  if (!found) return std::nullopt;
  ProductState point;
  point.V = V;
  point.T = found->T;
  point.products = found->products;
  point.P = ((point.products.n * R) * point.T) / V;
  return point;
}

std::optional<ProductState> SixSpeciesProducts::searchState(const Path& path, const gas::TemperatureLaw& law, double V,
                                                            Chain&, ExpansionObserver* observer) {
  const LawResidual residual{path, law, V};
  const std::optional<double> T = numeric::rootFromStart(
      [&](double t) {
        const double value = residual(t);
        if (observer) observer->tried(V, t, value);
        return value;
      },
      path.state3.T);
  if (!T) return std::nullopt;
  const std::optional<Mixture> products = expansionProducts(path, *T, V);
  if (!products) return std::nullopt;
  ProductState point;
  point.V = V;
  point.T = *T;
  point.products = *products;
  point.P = law.polytropic ? law.P : ((products->n * R) * point.T) / V;
  return point;
}

std::optional<ProductState> SixSpeciesProducts::nearState(const Path& path, const gas::TemperatureLaw& law,
                                                          double V) {
  const SixSpeciesProducts& model = path.products;
  const ProductState& s3 = path.state3;
  const bool shifting = model.dissociation && path.composition == gas::Composition::shifting;
  ProductState point;
  point.V = V;
  point.P = kNaN;
  // A fixed composition: complete combustion's, or state 3's held.
  Mixture fixed = s3.products;
  if (!model.dissociation) {
    const std::optional<Mixture> complete = productsAt(model, s3.T, V);
    if (!complete) return std::nullopt;
    fixed = *complete;
  }
  if (law.polytropic && !shifting) {
    point.T = law.target / (fixed.n * R);
    point.products = fixed;
    point.P = law.P;
    return point;
  }
  double cv3, u3;
  PROPS(*model.species, s3.products.x, s3.T, cv3, u3);
  double T = law.polytropic ? law.target / (s3.products.n * R) : s3.T * std::exp(-(R * std::log(V / s3.V)) / cv3);
  CarbonMonoxideTrail trail;
  for (int step = 0; step < 50; ++step) {
    if (!(T > 0.0) || !std::isfinite(T)) return std::nullopt;
    double f, d;
    if (shifting) {
      const std::optional<ShiftingEntropy> e =
          shiftingEntropy(*model.fuel, *model.species, T, V, model.phi, trail, ShiftingPurpose::newtonStep);
      if (!e) return std::nullopt;
      point.products = e->products;
      if (law.polytropic) {
        f = (e->products.n * R) * T - law.target;
        d = e->products.n * R;
      } else {
        f = e->S - law.target;
        d = e->dS_dT;
      }
    } else {
      point.products = fixed;
      double cv, u;
      PROPS(*model.species, fixed.x, T, cv, u);
      f = productEntropy(*model.species, fixed.x, fixed.n, T, V) - law.target;
      d = fixed.n * cv / T;
    }
    const double dT = -f / d;
    if (!std::isfinite(dT)) return std::nullopt;
    T += dT;
    if (std::fabs(dT) <= 1e-11 * T) {
      point.T = T;
      point.P = law.polytropic ? law.P : ((point.products.n * R) * T) / V;
      return point;
    }
  }
  return std::nullopt;
}

bool SixSpeciesProducts::heldBelowData(const Path& path, const ProductState& state) {
  return path.products.dissociation && path.composition == gas::Composition::shifting && state.T < kpTableLowestT();
}

}  // namespace adiabat
