#include "plot/axis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "plot/svg.h"
#include "text/numbers.h"

namespace adiabat {

namespace {

// The narrowest span divided into ticks: the ten-power steps of a narrower
// one would fall among the subnormals.
constexpr double kNarrowestSpan = 1e-290;

}  // namespace

double niceStep(double raw) {
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (double factor : {2.0, 5.0, 10.0})
    if (raw > step) step = factor * power;
  return step;
}

double Axis::fraction(double v) const {
  if (log) {
    const double span = std::log10(high) - std::log10(low);
    return span > 0.0 ? (std::log10(v) - std::log10(low)) / span : 0.0;
  }
  if (std::isfinite(high - low)) return (v - low) / (high - low);
  return (v * 0.5 - low * 0.5) / (high * 0.5 - low * 0.5);
}

double Axis::firstTick() const { return std::ceil(low / step - 1e-9) * step; }

int Axis::tickCount() const {
  double intervals = (high - firstTick()) / step;
  if (!std::isfinite(intervals)) intervals = high / step - firstTick() / step;
  double count = std::floor(intervals + 1e-9);
  return count >= 0.0 && count <= 100.0 ? static_cast<int>(count) + 1 : 0;
}

double Axis::tick(int i) const {
  double v = firstTick() + i * step;
  if (!std::isfinite(v)) v = (firstTick() * 0.5 + i * (step * 0.5)) * 2.0;
  return v;
}

std::vector<double> Axis::ticks() const {
  std::vector<double> out;
  if (log) {
    const double first = std::floor(std::log10(low) + 1e-9), last = std::ceil(std::log10(high) - 1e-9);
    const double decades = last - first;
    // 1, 2 and 5 up to three decades, the powers alone up to twenty, beyond
    // every so many of them: never more than about twenty ticks.
    const double stride = decades <= 20.0 ? 1.0 : std::ceil(decades / 20.0);
    for (double e = first; e <= last; e += stride)
      for (double m : {1.0, 2.0, 5.0}) {
        if (m > 1.0 && decades > 3.0) break;
        const double v = m * std::pow(10.0, e);
        if (std::isfinite(v) && v >= low * (1.0 - 1e-12) && v <= high * (1.0 + 1e-12)) out.push_back(v);
      }
    return out;
  }
  for (int i = 0; i < tickCount(); ++i) {
    // + 0.0 makes a tick at -0 a plain 0; a step below the ticks' ulp repeats a value.
    const double v = tick(i) + 0.0;
    const double at = fraction(v);  // a tick rounded off the span is left out
    if (std::isfinite(v) && at >= -1e-6 && at <= 1.0 + 1e-6 && (out.empty() || v > out.back())) out.push_back(v);
  }
  return out;
}

Axis niceAxis(double low, double high, bool widen) {
  if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0.0;
  if (!(high > low)) {
    double pad = low == 0.0 ? 1.0 : std::fabs(low) * 0.05;
    low = std::max(low - pad, -DBL_MAX);
    high = std::min(high + pad, DBL_MAX);
  }
  if (!(high - low >= kNarrowestSpan)) {
    double middle = low + (high - low) / 2.0;
    low = middle - kNarrowestSpan / 2.0;
    high = middle + kNarrowestSpan / 2.0;
  }
  double raw = (high - low) / 5.0;
  if (!std::isfinite(raw)) raw = high / 5.0 - low / 5.0;
  const double step = niceStep(raw);
  if (!widen) return {low, high, step, false};
  Axis widened{std::floor(low / step + 1e-9) * step, std::ceil(high / step - 1e-9) * step, step, false};
  if (!std::isfinite(widened.low) || !std::isfinite(widened.high)) return {low, high, step, false};
  return widened;
}

Axis phiAxis(double low, double high) {
  Axis axis = niceAxis(low, high, false);
  const double span = axis.high - axis.low;
  if (span <= 1.0 + 1e-9 && axis.step > 0.1)
    axis.step = 0.1;
  else if (span <= 2.4 + 1e-9 && axis.step > 0.2)
    axis.step = 0.2;
  return axis;
}

Axis logAxis(double low, double high, bool widen) {
  if (!(low > 0.0) || !std::isfinite(low)) low = std::isfinite(high) && high > 0.0 ? high / 10.0 : 1.0;
  if (!std::isfinite(high) || !(high > low)) high = low * 10.0 <= DBL_MAX ? low * 10.0 : DBL_MAX;
  if (!(high > low)) low = high / 10.0;
  if (widen) {
    // A value a hair below a power of ten (1 bar held as 0.99999997) keeps it as the bound.
    const double below = std::pow(10.0, std::floor(std::log10(low) + 1e-6));
    const double above = std::pow(10.0, std::ceil(std::log10(high) - 1e-6));
    if (below > 0.0) low = std::min(low, below);
    if (std::isfinite(above)) high = std::max(high, above);
  }
  return {low, high, 1.0, true};
}

std::string tickLabel(double value, double step) {
  const double step_power = std::floor(std::log10(step) + 1e-9);
  int decimals = std::max(0, static_cast<int>(-step_power));
  if (std::fabs(value) < step * 1e-6) value = 0.0;
  std::string text = fixedText(value, decimals);
  if (text.size() <= 24) return text;
  // A tick far from 1 (only extreme values give one): in exponent form, with
  // the digits down to the step's.
  double digits = value == 0.0 ? 0.0 : std::floor(std::log10(std::fabs(value))) - step_power;
  const int precision = digits > 0.0 ? static_cast<int>(std::min(digits, 16.0)) : 0;
  return scientificText(value, precision);
}

std::string logTickLabel(double value) { return tickLabel(value, std::pow(10.0, std::floor(std::log10(value) + 1e-9))); }

}  // namespace adiabat
