// The root of a rising function found outwards from a start: its bracket
// widened by halving or doubling, then bisected to adjacent doubles.
#pragma once

#include <cmath>
#include <optional>
#include <utility>

#include "numeric/bisection.h"

namespace adiabat::numeric {

// How far the bracket may be widened from the start: halvings below it,
// doublings above it.
constexpr int kBracketSteps = 64;

// The root of f, which rises with x, from x0 > 0: f(x0) > 0 halves x and
// f(x0) < 0 doubles it, at most kBracketSteps times, until f changes sign;
// the bracket is then bisected to adjacent doubles (bisect above). An exact
// zero met on the way is the root. Nothing when x0 is not positive and
// finite, no sign change is met, or f is not a number at any point tried
// (f is evaluated in this order: x0, the widened ends, the midpoints).
template <typename Function>
std::optional<double> rootFromStart(const Function& f, double x0) {
  bool failed = false;
  const auto checked = [&](double x) {
    const double value = f(x);
    if (std::isnan(value)) failed = true;
    return value;
  };
  double a = x0;
  double fa = checked(a);
  if (fa == 0.0) return a;
  if (failed || !(a > 0.0) || !std::isfinite(a)) return std::nullopt;
  const bool downward = fa > 0.0;
  double b = a;
  double fb = fa;
  for (int step = 0;; ++step) {
    if (step == kBracketSteps) return std::nullopt;
    b = downward ? 0.5 * b : 2.0 * b;
    fb = checked(b);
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
  const double root = bisect(checked, a, b, fa, fb);
  if (failed) return std::nullopt;
  return root;
}

}  // namespace adiabat::numeric
