// Root finding by bisection on a bracket whose ends have strictly opposite signs.
#pragma once

#include <cmath>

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

}  // namespace adiabat
