// The two zones' states at one crank angle from what the cycle carries: the
// cylinder's energy U (its start's less the work and the heat lost, so that
// the balance holds to the rounding), the fraction burned, and one zone's
// entropy, of the whole charge at that zone's state: the burned gas's until
// half the charge has burned (the unburned zone, then the larger, takes the
// rest of the energy), the unburned charge's after (the burned zone takes it).
// Each zone's energy is then had from its own state, never as the small
// difference of two large totals. Newton's method on the temperatures (and
// the burned gas's volume), started from the last answer.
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

  // The unburned charge alone at V, holding U.
  ZoneStates unburnedAt(double U, double V);
  // The charge all burned at V, holding U; the unburned charge's temperature
  // on its entropy sigma_u at the pressure there (for the knock integral).
  ZoneStates burnedAt(double U, double sigma_u, double V);
  // Both zones, the burned one on its entropy sigma_b (x_b up to a half).
  ZoneStates onBurnedEntropy(double U, double sigma_b, double x_b, double x_u, double V);
  // Both zones, the unburned one on its entropy sigma_u (x_b from a half).
  ZoneStates onUnburnedEntropy(double U, double sigma_u, double x_b, double x_u, double V);

  // The whole charge burned at constant volume V from the unburned at T_u.
  bool burnAtVolume(double T_u, double V, BurnedPoint& point);
  // The whole charge burned at constant pressure from the unburned at (T_u, P).
  bool burnAtPressure(double T_u, double P, BurnedPoint& point);
  // The unburned charge's temperature at V on its entropy (the whole charge).
  bool unburnedOnEntropy(double sigma_u, double V, double& T);

  // The crank angle the next states are asked at, for the searches' start:
  // the last two answers extrapolated to it.
  void setAngle(double theta) { theta_ = theta; }

  double R_u() const { return R_u_; }
  double N() const { return N_; }
  int burnedCalls() const { return burned_calls_; }

 private:
  bool burnedPoint(double T, double V, BurnedPoint& point);
  bool unburnedOfEnergy(double U, double& T);
  bool burnedOfEnergy(double U, double V, BurnedPoint& point);
  bool unburnedAtPressure(double sigma_u, double P, double& T);

  const UnburnedCharge& unburned_;
  const BurnedGas& burned_;
  double R_u_ = 0.0;
  double N_ = 0.0;
  double last_T_u_ = 0.0;
  double last_T_m_ = 0.0;  // of unburnedOnEntropy
  double last_T_b_ = 0.0;
  double last_v_b_ = 0.0;  // of the whole charge burned
  int burned_calls_ = 0;
  // The burned gas's last two answers, at their angles.
  struct Answer {
    double theta = 0.0, T = 0.0, v = 0.0;
  };
  Answer answers_[2];
  int answer_count_ = 0;
  double theta_ = 0.0;
  void startBurned(double& T, double& v, double T_none, double v_none) const;
  void keepBurned(double T, double v);
  // Both zones' states at V before and after their search.
  static ZoneStates bothZones(double x_b, double x_u, double V);
  void settle(ZoneStates& z, double T, double v);
};

}  // namespace adiabat::cylinder
