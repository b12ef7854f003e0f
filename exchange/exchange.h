// The ideal gas exchange of the fuel-air cycle (Heywood, Internal
// Combustion Engine Fundamentals, 1988, chapter 5): at state 4 the exhaust
// valve opens and the gas left in the cylinder expands isentropically, its
// composition frozen at the burned gas's (gas/charge.h), to the exhaust
// pressure P_e; the exhaust stroke at P_e leaves it in V2 at (P_e, T_e); the
// intake stroke at P1 from V2 to V1 mixes it adiabatically with the intake
// flow (fresh mixture and EGR) at the intake temperature T_i:
//   U1 = U_residual(T_e) + H_intake(T_i) - P1 (V1 - V2),  P1 V1 = n1 R T1.
// Whole cycles are iterated from no residual at T_i until the residual
// fraction a cycle leaves differs from the one it started with by less than
// kResidualTolerance. A product model takes part through its side of it
// (exchange/gases.h), on its own data.
#pragma once

#include <cmath>
#include <limits>
#include <optional>

#include "numeric/bracket.h"
#include "numeric/secant.h"

namespace adiabat::exchange {

// The residual fraction's change below which the cycles have converged, and
// the most cycles iterated.
constexpr double kResidualTolerance = 1e-10;
constexpr int kMostCycles = 200;
// The change below which the cycles run by the quicker way hand over to
// whole ones.
constexpr double kNearTolerance = 1e-8;

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The exchange's fixed conditions.
struct Setting {
  double P_intake = 0.0;   // Pa: P1, the intake stroke's pressure
  double T_intake = 0.0;   // K
  double P_exhaust = 0.0;  // Pa
  double compression_ratio = 0.0;
  double egr = 0.0;  // mass fraction of burned gas in the intake flow
};

// What a whole cycle gives the exchange: state 4 as the row reports it.
struct StateFour {
  double T = 0.0;  // K
  double P = 0.0;  // Pa
};

// One cycle of the iteration: the residual fraction it started from, the
// residual's temperature in its intake's mixing (T_i in the first), T1, its
// state 4, the exhaust temperature after the blowdown and the residual
// fraction that leaves.
struct Iterate {
  int cycle = 0;
  double residual = 0.0;
  double T_residual = 0.0;
  double T1 = 0.0;
  StateFour state4;
  double T_exhaust = kNone;
  double next_residual = kNone;
};

// Sees each cycle of the iteration, for a trace.
class Observer {
 public:
  virtual ~Observer() = default;
  virtual void iterate(const Iterate& step) = 0;
};

// How the iteration ended.
enum class End {
  converged,
  notConverged,  // kMostCycles cycles
  noCycle,       // a cycle had no state 4
  noBlowdown,    // no exhaust temperature on the model's data
  noMixture,     // no T1 holds the intake's energy
};

// The words of an end other than converged, for a row's notes.
const char* endText(End end);

struct Outcome {
  End end = End::noCycle;
  int cycles = 0;
  Iterate last;  // the last cycle computed: the row's
};

// The exhaust temperature: the root T_e of s_b(T_e, P_e) = s_b(T4, P4), s_b
// the burned gas's entropy per kmol at (T, P) (entropy(T, P)), which rises
// with T: secant steps from T4 and the isentrope of a gas of exponent 4/3,
// else the bracket widened from T4 and bisected.
template <class Entropy>
std::optional<double> blowdownTemperature(const Entropy& entropy, StateFour state4, double P_e) {
  const double s4 = entropy(state4.T, state4.P);
  if (!std::isfinite(s4)) return std::nullopt;
  const auto gap = [&](double T) { return entropy(T, P_e) - s4; };
  const double guess = state4.T * std::pow(P_e / state4.P, 0.25);
  if (guess != state4.T && std::isfinite(guess))
    if (const std::optional<double> T = numeric::secantRoot(gap, state4.T, guess, 1e-11 * state4.T))
      if (*T > 0.0) return T;
  return numeric::rootFromStart(gap, state4.T);
}

// The residual fraction F that the intake reproduces with the exhaust at
// T_exhaust held: F = residual(F, T1(F)), T1 the mixture's, by secant steps
// from `from` and `to`. Each next cycle starts there, so that the cycles
// iterate only on what the exhaust temperature makes of them. `to` when no
// such F is found between 0 and 1.
template <class Gas>
double settledResidual(const Gas& gas, StateFour four, double T_exhaust, double from, double to, double T1_start) {
  double T_start = T1_start;
  const auto gap = [&](double F) {
    const std::optional<double> T1 = gas.mixtureTemperature(F, T_exhaust, T_start);
    if (!T1) return kNone;
    T_start = *T1;
    return gas.residualAfter(four, T_exhaust, F, *T1) - F;
  };
  const std::optional<double> F = numeric::secantRoot(gap, from, to, 1e-12);
  return F && *F >= 0.0 && *F < 1.0 ? *F : to;
}

// Iterates whole cycles. `gas`, the product model's side:
//   double residualAfter(StateFour four, double T_exhaust, double residual, double T1) const
//       the residual fraction the cycle that started from `residual` at T1
//       leaves: P_e V2 / (R T_e) of burned gas, V2 its clearance volume
//   std::optional<double> exhaustTemperature(StateFour four) const
//   std::optional<double> mixtureTemperature(double residual, double T_residual, double T_start) const
//       T1 of the intake mixed with the residual of that fraction at
//       T_residual, searched from T_start
//   double intakeTemperature() const
// `cycle(residual, T1)`, the whole cycle at that residual fraction and T1:
// its state 4, or nothing; the last cycle's results are its own to keep.
// `near(residual, T1)`, the same cycle with its state 4 by a quicker way,
// near the cycle's (gas::nearStateOnPath): the cycles are iterated so until
// they converge, and the last one is then run as `cycle`, to converge in
// turn (a last one so near the one before that it converges at once).
// The first cycle has no residual and T1 = T_i. Each next one starts from
// the residual settled (settledResidual) at an exhaust temperature: the last
// cycle's, and from the third cycle on the root of T_e' - T_e, T_e' the
// exhaust temperature a cycle started so gives, by a secant through the
// last two cycles.
template <class Gas, class Near, class Cycle>
Outcome iterate(const Gas& gas, Near&& near, Cycle&& cycle, Observer* observer = nullptr) {
  Outcome out;
  Iterate step;
  step.residual = 0.0;
  step.T_residual = gas.intakeTemperature();
  step.T1 = gas.intakeTemperature();
  // The exhaust temperature each of the last two settled cycles started
  // from, and what it gave.
  double in_a = kNone, out_a = kNone;
  bool whole = false;  // the cycles are run as `cycle`
  // Where the cycles run as `near` stop, for whatever reason, the same cycle
  // is run again whole, which then decides.
  const auto wholeAgain = [&]() {
    if (whole) return false;
    whole = true;
    return true;
  };
  for (int k = 1;; ++k) {
    step.cycle = k;
    step.state4 = StateFour{};
    step.T_exhaust = step.next_residual = kNone;
    out.cycles = k;
    const std::optional<StateFour> four = whole ? cycle(step.residual, step.T1) : near(step.residual, step.T1);
    if (!four) {
      if (wholeAgain()) continue;
      out.end = End::noCycle;
      break;
    }
    step.state4 = *four;
    const std::optional<double> T_e = gas.exhaustTemperature(*four);
    if (!T_e) {
      if (wholeAgain()) continue;
      out.end = End::noBlowdown;
      break;
    }
    step.T_exhaust = *T_e;
    step.next_residual = gas.residualAfter(*four, *T_e, step.residual, step.T1);
    if (observer) observer->iterate(step);
    const double change = std::fabs(step.next_residual - step.residual);
    if (whole && change < kResidualTolerance) {
      out.end = End::converged;
      break;
    }
    if (k >= kMostCycles || !(step.next_residual >= 0.0 && step.next_residual < 1.0)) {
      if (wholeAgain()) continue;
      out.end = End::notConverged;
      break;
    }
    // The exhaust temperature the next cycle starts from.
    double T_next = *T_e;
    if (k > 1) {
      const double in_b = step.T_residual, out_b = *T_e;
      if (!std::isnan(in_a) && in_b != in_a) {
        const double gap_a = out_a - in_a, gap_b = out_b - in_b;
        const double secant = in_b - gap_b * (in_b - in_a) / (gap_b - gap_a);
        if (std::isfinite(secant) && secant > 0.0) T_next = secant;
      }
      in_a = in_b;
      out_a = out_b;
    }
    const double start = settledResidual(gas, *four, T_next, step.residual, step.next_residual, step.T1);
    const std::optional<double> T1 = gas.mixtureTemperature(start, T_next, step.T1);
    if (!T1) {
      if (wholeAgain()) continue;
      out.end = End::noMixture;
      break;
    }
    step.residual = start;
    step.T_residual = T_next;
    step.T1 = *T1;
    // Near enough that the next start, the secant's, lies within the
    // tolerance of the fixed point: that cycle is run whole.
    if (change < kNearTolerance || k + 1 == kMostCycles) whole = true;
  }
  if (observer && out.end != End::converged && out.end != End::notConverged) observer->iterate(step);
  out.last = step;
  return out;
}

}  // namespace adiabat::exchange
