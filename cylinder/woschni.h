// Heat lost to the walls, and the knock delay of the unburned gas.
#pragma once

namespace adiabat::cylinder {

// Woschni's coefficient as Heywood (Internal Combustion Engine Fundamentals,
// 1988, eq. 12.19) writes it: h = 3.26 B^-0.2 p^0.8 T^-0.55 w^0.8
// W/(m^2 K), B in m, p in kPa, T in K, w in m/s.
double woschniCoefficient(double bore, double p_kPa, double T, double w);
// The same from its factor of the bore, 3.26 B^-0.2, for a caller that asks
// again and again (the same bits).
double woschniBoreFactor(double bore);
double woschniCoefficientOf(double bore_factor, double p_kPa, double T, double w);

// The gas velocity w = C1 S_p + C2 (V_d T_r / (p_r V_r)) max(p - p_m, 0),
// C1 = 2.28, C2 = 3.24e-3 m/(s K) once burning (0 before), pressures in one
// unit.
double woschniVelocity(double mean_piston_speed, bool burning, double V_d, double T_r, double p_r, double V_r,
                       double p, double p_motored);

// The Douaud and Eyzat delay (SAE 780080, 1978): tau = 17.68 ms (ON/100)^3.402
// (p/atm)^-1.7 exp(3800 / T), in s.
double ignitionDelay(double octane, double p_atm, double T);
// The same from its factor of the octane number, 17.68 ms (ON/100)^3.402.
double ignitionOctaneFactor(double octane);
double ignitionDelayOf(double octane_factor, double p_atm, double T);

}  // namespace adiabat::cylinder
