// Woschni's coefficient and the knock delay.
#include "cylinder/woschni.h"

#include <algorithm>
#include <cmath>

namespace adiabat::cylinder {

namespace {

// Heywood 1988, eq. 12.19 and its velocity constants (the compression and
// expansion's C1; C2 of the burning and expansion).
constexpr double kWoschniConstant = 3.26;
constexpr double kC1 = 2.28;
constexpr double kC2 = 3.24e-3;

}  // namespace

double woschniBoreFactor(double bore) { return kWoschniConstant * std::pow(bore, -0.2); }

double woschniCoefficientOf(double bore_factor, double p_kPa, double T, double w) {
  return bore_factor * std::pow(p_kPa, 0.8) * std::pow(T, -0.55) * std::pow(w, 0.8);
}

double woschniCoefficient(double bore, double p_kPa, double T, double w) {
  return woschniCoefficientOf(woschniBoreFactor(bore), p_kPa, T, w);
}

double woschniVelocity(double mean_piston_speed, bool burning, double V_d, double T_r, double p_r, double V_r,
                       double p, double p_motored) {
  const double rise = std::max(p - p_motored, 0.0);
  const double combustion = burning ? kC2 * ((V_d * T_r) / (p_r * V_r)) * rise : 0.0;
  return kC1 * mean_piston_speed + combustion;
}

// Douaud and Eyzat, SAE 780080 (1978): 17.68 ms, the octane's exponent
// 3.402, the pressure's -1.7 and 3800 K.
double ignitionOctaneFactor(double octane) { return 17.68e-3 * std::pow(octane / 100.0, 3.402); }

double ignitionDelayOf(double octane_factor, double p_atm, double T) {
  return octane_factor * std::pow(p_atm, -1.7) * std::exp(3800.0 / T);
}

double ignitionDelay(double octane, double p_atm, double T) {
  return ignitionDelayOf(ignitionOctaneFactor(octane), p_atm, T);
}

}  // namespace adiabat::cylinder
