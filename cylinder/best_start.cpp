// The burn start of the most work.
#include <cmath>

#include "cylinder/cycle.h"

namespace adiabat::cylinder {

namespace {

// The golden section's bracket ends narrower than this (degrees).
constexpr double kStartTolerance = 0.1;

}  // namespace

BestStart bestBurnStart(const UnburnedCharge& unburned, const BurnedGas& burned, Settings settings, double from,
                        double to) {
  BestStart best;
  const bool nitric_oxide = settings.nitric_oxide;
  settings.nitric_oxide = false;
  const auto imep = [&](double start) {
    settings.burn_start = start;
    const Figures f = engineCycle(unburned, burned, settings);
    return f.outcome == Outcome::done ? f.imep : -HUGE_VAL;
  };
  // Golden section on the gross IMEP, which has one maximum in the start.
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  double a = from, b = to;
  double c = b - g * (b - a), d = a + g * (b - a);
  double fc = imep(c), fd = imep(d);
  while (b - a > kStartTolerance) {
    if (fc >= fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - g * (b - a);
      fc = imep(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + g * (b - a);
      fd = imep(d);
    }
  }
  best.burn_start = fc >= fd ? c : d;
  best.at_end = best.burn_start - from < kStartTolerance || to - best.burn_start < kStartTolerance;
  settings.burn_start = best.burn_start;
  settings.nitric_oxide = nitric_oxide;
  best.figures = engineCycle(unburned, burned, settings);
  return best;
}

}  // namespace adiabat::cylinder
