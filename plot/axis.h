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
// apart, its step finite and above 0; a span wider than the largest double
// is measured in halves.
struct Axis {
  double low = 0.0, high = 1.0;
  double step = 1.0;  // linear only
  bool log = false;

  // Where v lies between low (0) and high (1).
  double fraction(double v) const;

  // The ticks counted from the first: at most 101, each the first plus i
  // steps; tick(i) is not finite only beyond the largest double.
  double firstTick() const;
  int tickCount() const;
  double tick(int i) const;

  // The ticks as a list. Linear: the first, then each by adding the step,
  // up to high (within 1e-12 of it). Logarithmic: 1, 2 and 5 times each
  // power of ten between the ends.
  std::vector<double> ticks() const;
};

// A linear axis over [low, high] with about five steps. A widened axis runs
// from tick to tick; otherwise it keeps the data's range. Any data gives a
// usable axis: a single value is padded by 5 % (or 1), a span narrower than
// 1e-290 is widened to it.
Axis niceAxis(double low, double high, bool widen);

// An axis over [low, high] as given, linear with about six steps or
// logarithmic.
Axis plainAxis(double low, double high, bool log);

// A tick's label with as many decimals as the step needs; in exponent form
// when that would be longer than 24 characters.
std::string tickLabel(double value, double step);

// A tick's label with no decimals from 1 up, and below 1 one more than the
// value's first significant decimal, at most six.
std::string magnitudeLabel(double value);

}  // namespace adiabat
