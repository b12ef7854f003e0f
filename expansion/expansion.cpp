// Expansion from the end of combustion to bottom dead centre, and the cycle's
// work, efficiency and mean effective pressure.
#include "expansion/expansion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "chemistry/bisection.h"

namespace adiabat {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Ratio of heat capacities of the air-standard cycle the efficiency is set
// beside. A constant of that comparison, not of the model's data: a plain double.
constexpr double kAirStandardGamma = 1.4;

// A number in the fewest digits that read back as it.
std::string shortestText(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// How far the bracket of a state's temperature may be widened from T3:
// halvings below it, doublings above it.
constexpr int kBracketSteps = 64;

// The products on the path at T and V; nothing where the shifting equilibrium has no root.
std::optional<Mixture> expansionProducts(const ExpansionPath& path, double T, double V) {
  switch (path.products) {
    case ExpansionProducts::complete: {
      Mixture complete;
      PRDCTS(*path.fuel, path.phi, complete.x, complete.n);
      return complete;
    }
    case ExpansionProducts::frozen:
      return path.products3;
    case ExpansionProducts::shifting:
      break;
  }
  return shiftingEquilibrium(*path.fuel, T, V, path.phi);
}

// The law's balance at temperature T and volume V, whose root is the state on
// the path; not a number where the products are not found.
struct LawResidual {
  const ExpansionPath& path;
  double V;
  double P;  // polytropic: the pressure the law gives at V

  double operator()(double T) const {
    const std::optional<Mixture> products = expansionProducts(path, T, V);
    if (!products) return kNaN;
    if (path.polytropic_index) return ((products->n * R) * T) - P * V;
    return productEntropy(*path.species, products->x, products->n, T, V) - path.S3;
  }
};

// Every evaluation goes to the observer; one that is not a number is remembered.
struct ObservedResidual {
  const LawResidual& residual;
  ExpansionObserver* observer;
  bool& failed;

  double operator()(double T) const {
    const double value = residual(T);
    if (std::isnan(value)) failed = true;
    if (observer) observer->tried(residual.V, T, value);
    return value;
  }
};

// The temperature where the residual changes sign, bracketed from T3 outwards.
std::optional<double> lawTemperature(const ExpansionPath& path, const LawResidual& residual,
                                     ExpansionObserver* observer) {
  bool failed = false;
  const ObservedResidual f{residual, observer, failed};
  double a = path.T3;
  double fa = f(a);
  if (fa == 0.0) return a;
  if (failed || !(a > 0.0) || !std::isfinite(a)) return std::nullopt;
  // The residual rises with T: widen towards the root until the sign changes.
  const bool downward = fa > 0.0;
  double b = a;
  double fb = fa;
  for (int step = 0;; ++step) {
    if (step == kBracketSteps) return std::nullopt;
    b = downward ? 0.5 * b : 2.0 * b;
    fb = f(b);
    if (failed) return std::nullopt;
    if (fb == 0.0) return b;
    if (oppositeSigns(fa, fb)) break;
    a = b;
    fa = fb;
  }
  if (downward) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  const double T = bisect(f, a, b, fa, fb);
  if (failed) return std::nullopt;
  return T;
}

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

// lawTemperature's result on an isentrope in shifting equilibrium, reached
// with a few evaluations instead of about fifty: Newton's method on ln T
// (with the equilibrium's own dS/dT) finds the root nearly, then the search
// is replayed, evaluating S only within a window around the root where its
// rounding could decide a sign. Up to the top of the Kp tables S rises with T
// (at fixed V, dS/dT is the equilibrium's cv / T; above the top, with the
// constants held, it does not), so outside that window each temperature the
// search would try has the sign of its side; bisectNear checks it next to
// the window. Nothing when the search would go above the tables or a step
// cannot be vouched for: the caller then searches as before.
std::optional<FoundState> replayedIsentropeState(const ExpansionPath& path, double V) {
  const FuelProperties& fuel = *path.fuel;
  if (fuel.carbon_atoms == 0.0 || !(path.T3 > 0.0) || !(path.T3 <= kpTableHighestT()) || !std::isfinite(path.S3) ||
      !(V > 0.0) || !std::isfinite(V))
    return std::nullopt;
  // A temperature the replay skips is taken to have products. Where the H2O
  // amount can come out below 0 by rounding (next to no hydrogen, or next to
  // the richest ratio, where the oxygen beyond all carbon as CO is all there
  // is for H2O and CO2) it might not: the plain search finds out.
  const double nC = fuel.carbon_atoms;
  const double beyond_monoxide = (2.0 * fuel.stoich_o2) / path.phi + fuel.oxygen_atoms - nC;
  if (!(fuel.hydrogen_atoms >= 0.01 * nC) || !(beyond_monoxide >= 1e-3 * nC)) return std::nullopt;
  CarbonMonoxideTrail trail;
  // Newton's start: the isentrope from state 3 with its composition and cv held.
  double cv3, u3;
  PROPS(*path.species, path.products3.x, path.T3, cv3, u3);
  double T = path.T3 * std::exp(-(R * std::log(V / path.V3)) / cv3);
  if (!(T > 0.0) || !std::isfinite(T)) T = path.T3;
  double slope = kNaN;
  double root = kNaN;
  double last_step = kNaN;
  // The last evaluation before this one: its T, residual and d(S - S3)/d ln T.
  double previous_T = kNaN, previous_f = kNaN, previous_d = kNaN;
  for (int step = 0; step < 30; ++step) {
    const std::optional<ShiftingEntropy> e =
        shiftingEntropy(fuel, *path.species, T, V, path.phi, trail, ShiftingPurpose::newtonStep);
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

  // lawTemperature's widening from T3, every temperature outside the window.
  double a = path.T3;
  if (lo <= a && a <= hi) return std::nullopt;
  const bool downward = a > hi;
  double b = a;
  for (int step = 0;; ++step) {
    if (step == kBracketSteps) return std::nullopt;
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
        shiftingEntropy(fuel, *path.species, t, V, path.phi, trail, ShiftingPurpose::exact);
    if (!e) return kNaN;
    kept[count++ % kKept] = {t, e->products.x, e->products.n};
    return e->S - path.S3;
  };
  // The points that vouch for a side lie beyond the rounding: the Newton
  // step's evaluation, rounded as the exact one is, will do for them.
  auto estimate = [&](double t) {
    const std::optional<ShiftingEntropy> e =
        shiftingEntropy(fuel, *path.species, t, V, path.phi, trail, ShiftingPurpose::newtonStep);
    return e ? e->S - path.S3 : kNaN;
  };
  const std::optional<double> T4 =
      bisectNear(residual, estimate, {a, -1.0, false}, {b, 1.0, false}, lo, hi, margin);
  if (!T4) return std::nullopt;
  for (int i = count - 1; i >= 0 && i >= count - kKept; --i) {
    const Kept& k = kept[i % kKept];
    if (k.T == *T4) return FoundState{k.T, Mixture{k.x, k.n}};
  }
  const std::optional<Mixture> products = shiftingEquilibrium(fuel, *T4, V, path.phi);
  if (!products) return std::nullopt;
  return FoundState{*T4, *products};
}

// Whether figures that were had can be those of an engine.
CycleVerdict engineVerdict(const CycleFigures& f, const ExpansionPath& path) {
  if (path.polytropic_index) {
    ExpansionPath isentrope = path;
    isentrope.polytropic_index.reset();
    const std::optional<ExpansionPoint> end = expansionState(isentrope, path.V4);
    if (end) {
      double cv4, u4;
      PROPS(*path.species, end->products.x, end->T, cv4, u4);
      // Beyond rounding: a polytrope with the gas's own exponent is the isentrope.
      const double W_isentropic = path.U3 - end->products.n * u4;
      if (f.W34 > W_isentropic + 1e-9 * std::fabs(W_isentropic)) return CycleVerdict::polytropeTakesHeat;
    }
  } else if (!(f.state4.T > 0.0 && f.state4.T < path.T3)) {
    return CycleVerdict::endNotCooler;
  }
  if (!(f.efficiency > 0.0 && f.efficiency < 1.0)) return CycleVerdict::efficiencyOutOfRange;
  return CycleVerdict::valid;
}

}  // namespace

ExpansionPath expansionPath(const CycleState& state, const FuelProperties& fuel, const SpeciesData& species,
                            const ExpansionOptions& options) {
  ExpansionPath path;
  path.fuel = &fuel;
  path.species = &species;
  path.phi = state.phi;
  if (!state.dissociation)
    path.products = ExpansionProducts::complete;
  else
    path.products = options.frozen ? ExpansionProducts::frozen : ExpansionProducts::shifting;
  path.polytropic_index = options.polytropic_index;
  path.T3 = state.T3;
  path.V3 = state.constant_pressure ? state.V3 : state.V2;
  path.P3 = state.P3;
  path.products3.x = state.x_products;
  path.products3.n = state.n_products;
  path.S3 = productEntropy(species, path.products3.x, path.products3.n, path.T3, path.V3);
  double cv3, u3;
  PROPS(species, path.products3.x, path.T3, cv3, u3);
  path.U3 = path.products3.n * u3;
  path.V4 = state.V1;
  return path;
}

std::optional<ExpansionPoint> expansionState(const ExpansionPath& path, double V, ExpansionObserver* observer) {
  // A traced search shows every evaluation: it takes the plain way.
  if (!observer && path.products == ExpansionProducts::shifting && !path.polytropic_index) {
    if (const std::optional<FoundState> found = replayedIsentropeState(path, V)) {
      ExpansionPoint point;
      point.V = V;
      point.T = found->T;
      point.products = found->products;
      point.P = ((point.products.n * R) * point.T) / V;
      if (!std::isfinite(point.P)) return std::nullopt;
      return point;
    }
  }
  LawResidual residual{path, V, kNaN};
  if (path.polytropic_index) residual.P = path.P3 * std::pow(path.V3 / V, *path.polytropic_index);
  const std::optional<double> T = lawTemperature(path, residual, observer);
  if (!T) return std::nullopt;
  const std::optional<Mixture> products = expansionProducts(path, *T, V);
  if (!products) return std::nullopt;
  ExpansionPoint point;
  point.V = V;
  point.T = *T;
  point.products = *products;
  point.P = path.polytropic_index ? residual.P : ((products->n * R) * point.T) / V;
  if (!std::isfinite(point.P)) return std::nullopt;
  return point;
}

std::vector<ExpansionPoint> expansionCurve(const ExpansionPath& path, int points, ExpansionObserver* observer) {
  std::vector<ExpansionPoint> curve;
  if (!(path.V3 < path.V4)) return curve;
  const int count = points < 2 ? 2 : points;
  const double log_ratio = std::log(path.V4 / path.V3);
  curve.reserve(count);
  for (int i = 0; i < count; ++i) {
    double V;
    if (i == 0)
      V = path.V3;
    else if (i == count - 1)
      V = path.V4;
    else
      V = path.V3 * std::exp(log_ratio * i / (count - 1));
    const std::optional<ExpansionPoint> point = expansionState(path, V, observer);
    if (!point) return {};
    curve.push_back(*point);
  }
  return curve;
}

namespace {

// The air-standard efficiency with r^(1-g) already taken.
double airStandardEfficiencyFrom(double r_power, double rc) {
  const double g = kAirStandardGamma;
  if (rc == 1.0) return 1.0 - r_power;
  return 1.0 - (r_power * (std::pow(rc, g) - 1.0)) / (g * (rc - 1.0));
}

}  // namespace

double airStandardEfficiency(double r, double rc) {
  return airStandardEfficiencyFrom(std::pow(r, 1.0 - kAirStandardGamma), rc);
}

const char* cycleVerdictText(CycleVerdict verdict) {
  switch (verdict) {
    case CycleVerdict::valid:
      return "";
    case CycleVerdict::combustionNotValid:
      return "no cycle: the end of combustion is not a sound state";
    case CycleVerdict::noExpansionStroke:
      return "no expansion stroke: V3 >= V1";
    case CycleVerdict::endNotFound:
      return "end of expansion not found";
    case CycleVerdict::efficiencyOutOfRange:
      return "not an engine's cycle: the efficiency is not between 0 and 1";
    case CycleVerdict::endNotCooler:
      return "not an engine's cycle: T4 is not between 0 and T3";
    case CycleVerdict::polytropeTakesHeat:
      return "not an engine's cycle: the polytropic expansion does more work than the isentropic one from state 3, "
             "so it takes in heat";
  }
  return "";
}

CycleFigures cycleBeforeExpansion(const CycleState& state, const FuelProperties& fuel, double V3) {
  CycleFigures f;
  f.state4.V = state.V1;
  f.state4.P = kNaN;
  f.state4.T = kNaN;
  f.state4.products.x.fill(kNaN);
  f.state4.products.n = kNaN;

  const double r = state.compression_ratio;
  const double k = state.compression_index;
  const double r_power = std::pow(r, 1.0 - kAirStandardGamma);
  f.efficiency_otto = 1.0 - r_power;
  f.efficiency_air_standard =
      state.constant_pressure ? airStandardEfficiencyFrom(r_power, V3 / state.V2) : f.efficiency_otto;
  f.charge_gamma = (state.cv_charge + R) / state.cv_charge;
  f.compression_takes_heat = k > f.charge_gamma;
  if (k == 1.0)
    f.W12 = (state.P1 * state.V1) * std::log(r);
  else
    f.W12 = (state.P2 * state.V2 - state.P1 * state.V1) / (k - 1.0);
  f.Q = ((fuel.n_fuel * fuel.molar_mass) * fuel.lcv) * 1000.0;
  return f;
}

CycleFigures cycleFigures(const CycleState& state, const FuelProperties& fuel, const SpeciesData& species,
                          bool combustion_valid, const ExpansionOptions& options, ExpansionObserver* observer) {
  CycleFigures f = cycleBeforeExpansion(state, fuel, state.V3);

  if (!combustion_valid) {
    f.verdict = CycleVerdict::combustionNotValid;
    return f;
  }
  const ExpansionPath path = expansionPath(state, fuel, species, options);
  f.S3 = path.S3;
  f.U3 = path.U3;
  f.W23 = state.constant_pressure ? state.P3 * (path.V3 - state.V2) : 0.0;
  if (!(path.V3 < path.V4)) {
    f.verdict = CycleVerdict::noExpansionStroke;
    return f;
  }
  const std::optional<ExpansionPoint> end = expansionState(path, path.V4, observer);
  if (!end) {
    f.verdict = CycleVerdict::endNotFound;
    return f;
  }
  f.state4 = *end;
  f.P4_bar = displayBar(end->P);
  double cv4, u4;
  PROPS(species, end->products.x, end->T, cv4, u4);
  f.U4 = end->products.n * u4;

  if (!path.polytropic_index) {
    f.W34 = f.U3 - f.U4;
  } else {
    const double m = *path.polytropic_index;
    if (m == 1.0)
      f.W34 = (path.P3 * path.V3) * std::log(path.V4 / path.V3);
    else
      f.W34 = (path.P3 * path.V3 - end->P * path.V4) / (m - 1.0);
  }
  f.W_net = (f.W34 + f.W23) - f.W12;
  f.efficiency = f.W_net / f.Q;
  f.imep = f.W_net / (state.V1 - state.V2);
  f.imep_bar = displayBar(f.imep);
  f.kp_held = path.products == ExpansionProducts::shifting && end->T < kpTableLowestT();
  f.verdict = engineVerdict(f, path);
  return f;
}

std::string cycleNotes(const CycleFigures& figures) {
  std::string notes = cycleVerdictText(figures.verdict);
  if (figures.compression_takes_heat) {
    if (!notes.empty()) notes += "; ";
    char gamma[32];
    std::snprintf(gamma, sizeof gamma, "%.6g", figures.charge_gamma);
    notes += std::string("the compression index is above the charge's isentropic exponent ") + gamma +
             " at T2: heat enters during compression" +
             (figures.had() ? ", which Q does not count, so the efficiency is overstated" : "");
  }
  if (figures.kp_held) {
    if (!notes.empty()) notes += "; ";
    const std::string lowest = shortestText(kpTableLowestT()) + " K";
    notes += "the shifting equilibrium ends below " + lowest + ", where the equilibrium constants are held at their " +
             lowest + " values";
  }
  return notes;
}

}  // namespace adiabat
