// The root of a smooth function by secant steps, kept inside the bracket the
// evaluations have found and halving it where a step would leave it.
#pragma once

#include <cmath>
#include <limits>
#include <optional>

namespace adiabat::numeric {

// The root of f from two first points x0 != x1: secant steps until one moves
// by no more than `tolerance` (absolute), at most max_steps evaluations after
// the first two. Once f has been seen on both sides of 0, every next point
// lies strictly inside the bracket of the latest such points: a step that
// would leave it, or cannot be taken, takes its midpoint instead. Nothing
// when f is not a number at a point or the steps do not settle.
template <typename Function>
std::optional<double> secantRoot(const Function& f, double x0, double x1, double tolerance, int max_steps = 100) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  double below = kNone, above = kNone;  // the latest points where f < 0 and f > 0
  const auto evaluate = [&](double x) {
    const double fx = f(x);
    if (fx < 0.0) below = x;
    if (fx > 0.0) above = x;
    return fx;
  };
  double fa = evaluate(x0);
  double fb = evaluate(x1);
  if (std::isnan(fa) || std::isnan(fb)) return std::nullopt;
  if (fa == 0.0) return x0;
  for (int step = 0; step < max_steps; ++step) {
    if (fb == 0.0) return x1;
    double x2 = x1 - fb * (x1 - x0) / (fb - fa);
    if (!std::isnan(below) && !std::isnan(above)) {
      const double lo = std::fmin(below, above), hi = std::fmax(below, above);
      if (!(x2 > lo && x2 < hi)) x2 = 0.5 * (lo + hi);
    }
    if (!std::isfinite(x2)) return std::nullopt;
    const double fx = evaluate(x2);
    if (std::isnan(fx)) return std::nullopt;
    if (std::fabs(x2 - x1) <= tolerance || fx == 0.0) return x2;
    x0 = x1;
    fa = fb;
    x1 = x2;
    fb = fx;
  }
  return std::nullopt;
}

}  // namespace adiabat::numeric
