// Root finding by bisection on a bracket whose ends have strictly opposite signs.
#pragma once

#include <cmath>
#include <optional>

namespace adiabat {

inline bool oppositeSigns(double fa, double fb) { return (fa < 0.0 && fb > 0.0) || (fa > 0.0 && fb < 0.0); }

// Halves [a, b] until its midpoint equals an end, keeping the half whose ends
// have strictly opposite signs; an exact zero at a midpoint is returned at
// once. At the stop the end with the smaller |f| is returned, a on a tie. The
// caller checks that f(a) and f(b) have strictly opposite signs; fa and fb
// are f(a) and f(b) as the caller has them.
template <typename Function>
double bisect(const Function& f, double a, double b, double fa, double fb) {
  for (;;) {
    const double m = 0.5 * (a + b);
    if (m == a || m == b || std::isnan(m)) break;
    const double fm = f(m);
    if (fm == 0.0) return m;
    if (oppositeSigns(fa, fm)) {
      b = m;
      fb = fm;
    } else if (oppositeSigns(fm, fb)) {
      a = m;
      fa = fm;
    } else {
      break;  // not a number: no half keeps the bracket
    }
  }
  return std::fabs(fa) <= std::fabs(fb) ? a : b;
}

template <typename Function>
double bisect(const Function& f, double a, double b) {
  const double fa = f(a);
  const double fb = f(b);
  return bisect(f, a, b, fa, fb);
}

// An end of a bracket: f there, or only the sign of f (-1 or 1) when it was not evaluated.
struct BracketEnd {
  double x;
  double f;
  bool evaluated;
};

// The brackets a bisection went through, after each of its steps, as far as
// kCapacity steps.
struct BisectionPath {
  static constexpr int kCapacity = 160;
  int steps = 0;
  double lower[kCapacity];
  double upper[kCapacity];
};

// bisect(f, a.x, b.x, f(a.x), f(b.x)) for a function dear to evaluate whose
// root is known nearly: a.x < b.x, and only the midpoints inside the window
// [lo, hi] around the root are evaluated. One outside it is given the sign f
// has on its side (that of a below lo, that of b above hi), and the result is
// bisect's to the bit when every such midpoint has that sign. The caller
// vouches for that where f is far from its root; this checks it next to the
// window: on each side where a midpoint was skipped (or an end given without
// its value), f must exceed `margin`, twice the most its rounding can move it,
// with that side's sign, either at an evaluation inside the window or at the
// nearest skipped point, evaluated for the purpose. Nothing when that fails,
// an evaluation is not a number, or an end given without its value turns out
// not to have its side's sign: the caller then bisects. With `path`, the
// brackets after each step from a and b are appended to it.
//
// `vouch` evaluates f for that check alone: a cheaper evaluation of f will do
// where its rounding is bounded as that of f is.
template <typename Function, typename Vouch>
std::optional<double> bisectNear(const Function& f, const Vouch& vouch, BracketEnd a, BracketEnd b, double lo,
                                 double hi, double margin, BisectionPath* path = nullptr) {
  const bool below_negative = a.f < 0.0;
  const double below_sign = below_negative ? -1.0 : 1.0;
  bool vouched_below = false;
  bool vouched_above = false;
  auto evaluate = [&](double x) {
    const double fx = f(x);
    if (lo <= x && x <= hi && std::fabs(fx) > margin) ((fx < 0.0) == below_negative ? vouched_below : vouched_above) = true;
    return fx;
  };
  for (BracketEnd* end : {&a, &b}) {
    if (end->evaluated || end->x < lo || end->x > hi) continue;
    const double sign = end->f;
    end->f = evaluate(end->x);
    end->evaluated = true;
    if (!(end->f * sign > 0.0)) return std::nullopt;
  }
  // The nearest points of either side given a sign without an evaluation.
  double skipped_below = a.evaluated ? std::nan("") : a.x;
  double skipped_above = b.evaluated ? std::nan("") : b.x;
  int steps = path ? path->steps : BisectionPath::kCapacity;
  auto record = [&] {
    if (steps < BisectionPath::kCapacity) {
      path->lower[steps] = a.x;
      path->upper[steps] = b.x;
      ++steps;
    }
  };
  // From 0 each midpoint is half the upper end, exactly: the run of them
  // above the window is taken at once.
  if (a.x == 0.0 && hi > 0.0) {
    for (double m = 0.5 * b.x; m > hi && m != b.x; m *= 0.5) {
      b = {m, -below_sign, false};
      skipped_above = m;
      record();
    }
  }
  for (;;) {
    const double m = 0.5 * (a.x + b.x);
    if (m == a.x || m == b.x || std::isnan(m)) break;
    if (m < lo) {
      a = {m, below_sign, false};
      skipped_below = m;
    } else if (m > hi) {
      b = {m, -below_sign, false};
      skipped_above = m;
    } else {
      const double fm = evaluate(m);
      if (std::isnan(fm)) return std::nullopt;
      if (fm == 0.0) {
        a = b = {m, fm, true};
        break;
      }
      if (oppositeSigns(a.f, fm))
        b = {m, fm, true};
      else
        a = {m, fm, true};
    }
    record();
  }
  if (path) path->steps = steps;
  for (BracketEnd* end : {&a, &b}) {
    if (end->evaluated) continue;
    const double sign = end->f;
    end->f = evaluate(end->x);
    if (!(end->f * sign > 0.0)) return std::nullopt;
  }
  if (!std::isnan(skipped_below) && !vouched_below && !(vouch(skipped_below) * below_sign > margin))
    return std::nullopt;
  if (!std::isnan(skipped_above) && !vouched_above && !(vouch(skipped_above) * below_sign < -margin))
    return std::nullopt;
  return std::fabs(a.f) <= std::fabs(b.f) ? a.x : b.x;
}

template <typename Function>
std::optional<double> bisectNear(const Function& f, BracketEnd a, BracketEnd b, double lo, double hi, double margin,
                                 BisectionPath* path = nullptr) {
  return bisectNear(f, f, a, b, lo, hi, margin, path);
}

}  // namespace adiabat
