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

// rootFromStart(f, x0)'s result to the bit, for a rising f whose root is
// known to lie in the window [lo, hi]: the widening is taken without
// evaluating f (each end outside the window has the sign of its side), and the
// bracket is bisected by bisectNear, which evaluates f inside the window only
// and vouches for either side next to it with `vouch` and `margin`, as it
// takes them. Nothing when x0 is not positive and finite, the window is not
// finite, x0 or a widened end lies inside the window, the bracket reaches
// above `highest` (up to which the caller knows f to rise), or bisectNear
// cannot vouch: the caller then searches plainly. The caller vouches that f is
// a number at every point the plain search would try.
template <typename Function, typename Vouch>
std::optional<double> rootFromStartNear(const Function& f, const Vouch& vouch, double x0, double lo, double hi,
                                        double margin, double highest) {
  if (!(x0 > 0.0) || !std::isfinite(x0) || !(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi))
    return std::nullopt;
  double a = x0;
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
  if (b > highest) return std::nullopt;
  return bisectNear(f, vouch, {a, -1.0, false}, {b, 1.0, false}, lo, hi, margin);
}

}  // namespace adiabat::numeric
