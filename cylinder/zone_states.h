// The two zones' states at one crank angle from what the cycle carries:
// the unburned charge's entropy (its own, of the whole charge), the burned
// gas's entropy and the fraction burned, in the cylinder's volume at one
// pressure. Newton's method on each zone's temperature (and the burned gas's
// volume), started from the last answer.
#pragma once

#include "cylinder/zones.h"

namespace adiabat::cylinder {

struct ZoneStates {
  bool found = false;
  double x_b = 0.0;  // of the whole charge
  double x_u = 1.0;  // 1 - x_b, had apart for its precision near the end of the burn
  double V = 0.0;    // m^3, of the model's charge
  double P = 0.0;    // Pa
  double T_u = 0.0;  // K
  double v_u = 0.0;  // m^3: the volume of the whole charge unburned at (T_u, P)
  bool burned_present = false;
  BurnedPoint burned;  // the whole charge burned at (T_b, v_b)
};

class ZoneSolver {
 public:
  ZoneSolver(const UnburnedCharge& unburned, const BurnedGas& burned);

  // The unburned charge alone at V, its entropy sigma_u.
  ZoneStates unburnedAt(double sigma_u, double V);
  // Both zones: sigma_b the entropy of the whole charge burned at the burned
  // zone's state, x_b above 0. With x_b = 1 the unburned charge is only had at
  // the pressure (for the knock integral).
  ZoneStates bothAt(double sigma_u, double sigma_b, double x_b, double x_u, double V);
  // The unburned charge's temperature at P on its entropy sigma_u.
  bool unburnedAtPressure(double sigma_u, double P, double& T);
  // The whole charge burned at constant volume V from the unburned at T_u.
  bool burnAtVolume(double T_u, double V, BurnedPoint& point);
  // The whole charge burned at constant pressure from the unburned at (T_u, P).
  bool burnAtPressure(double T_u, double P, BurnedPoint& point);
  // The unburned charge's temperature at V on its entropy (whole volume).
  bool unburnedAtVolume(double sigma_u, double V, double& T);

  double R_u() const { return R_u_; }
  double N() const { return N_; }
  int burnedCalls() const { return burned_calls_; }

 private:
  bool burnedAt(double T, double V, BurnedPoint& point);

  const UnburnedCharge& unburned_;
  const BurnedGas& burned_;
  double R_u_ = 0.0;
  double N_ = 0.0;
  double last_T_u_ = 0.0;
  double last_T_b_ = 0.0;
  double last_v_b_ = 0.0;  // of the whole charge burned
  int burned_calls_ = 0;
};

}  // namespace adiabat::cylinder
