// Axes and their ticks, for the sweep's panels and the P-V diagram: where a
// value lies along an axis, where its ticks go and how they are labelled.
#pragma once

#include <string>
#include <vector>

namespace adiabat {

// The smallest of 1, 2, 5 and 10 times the power of ten below `raw` that is
// not below it.
double niceStep(double raw);

// An axis from low to high, linear or logarithmic. A linear axis has a tick
// at every multiple of `step` between its ends. Its ends are finite and
// apart (above 0 when logarithmic), its step finite and above 0; a span
// wider than the largest double is measured in halves.
struct Axis {
  double low = 0.0, high = 1.0;
  double step = 1.0;  // linear only
  bool log = false;

  // Where v lies between low (0) and high (1).
  double fraction(double v) const;

  // The linear ticks counted from the first: at most 101, each the first
  // plus i steps; tick(i) is not finite only beyond the largest double.
  double firstTick() const;
  int tickCount() const;
  double tick(int i) const;

  // The finite ticks in order, each once, at most 101 (about six as the
  // axes are made). Logarithmic: 1, 2 and 5 times each power of ten between
  // the ends, or every so many powers alone on a wide span.
  std::vector<double> ticks() const;
};

// A linear axis over [low, high] with about five steps. A widened axis runs
// from tick to tick; otherwise it keeps the data's range. Any data gives a
// usable axis: a single value is padded by 5 % (or 1), a span narrower than
// 1e-290 is widened to it.
Axis niceAxis(double low, double high, bool widen);

// The sweep's phi axis: the swept range, with a tick every 0.1 up to a span
// of 1 and every 0.2 up to 2.4; wider or narrower spans have niceAxis's steps.
Axis phiAxis(double low, double high);

// A logarithmic axis over [low, high], widened out to powers of ten when
// `widen`. Ends that are not finite and above 0, or not apart, give a decade
// about what there is.
Axis logAxis(double low, double high, bool widen);

// A tick's label with as many decimals as the step needs; in exponent form
// when that would be longer than 24 characters.
std::string tickLabel(double value, double step);

// The label of a logarithmic axis's tick: its digits down to its own power of ten.
std::string logTickLabel(double value);

}  // namespace adiabat
