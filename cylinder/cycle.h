// The engine cycle by crank angle: the closed part of the cycle, from bottom
// dead centre with the intake closed (theta = -180 degrees) to the exhaust
// opening (+180), the charge burning by a Wiebe law in two zones at one
// pressure (zones.h), heat lost to the walls by Woschni's correlation
// (woschni.h), NO formed in the burned gas (kinetics/) and the knock
// integral of the unburned gas (knock.h).
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "cylinder/zones.h"

namespace adiabat::cylinder {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The burn and the engine of one row.
struct Settings {
  // The Wiebe burn: x_b = 1 - exp(-a ((theta - start) / duration)^(m + 1)).
  double burn_start = -15.0;    // degrees after top dead centre
  double burn_duration = 50.0;  // degrees; 0 burns the charge at once at constant volume
  double wiebe_a = 5.0;
  double wiebe_m = 2.0;
  bool woschni = true;             // heat lost to the walls; none without
  double wall_temperature = 450.0;  // K
  double octane = 95.0;
  // The engine.
  double rpm = 3000.0;
  double bore = 0.086;    // m
  double stroke = 0.086;  // m
  double rod = 0.145;     // m, between its centres
  double compression_ratio = 8.0;
  // State 1 of the model's charge (its own amount and volume) at -180
  // degrees; the cylinder holds the same gas at the same P1 and T1 in its
  // own volume there.
  double T1 = 0.0;  // K
  double V1 = 0.0;  // m^3
  // The fresh fuel's energy in the model's charge, n M LCV, J.
  double fuel_energy = 0.0;
  // NO in the burned gas (where the burned gas holds radicals).
  bool nitric_oxide = true;
  // 2 halves every step.
  int refinement = 1;
};

// A step of the cycle, for the crank output: the cylinder's own volume and
// rates.
struct CrankStep {
  double theta = 0.0;   // degrees
  double V = 0.0;       // m^3
  double P = 0.0;       // Pa
  double T_u = kNone;   // K, not a number once nothing is unburned
  double T_b = kNone;   // K, not a number before the burn
  double x_b = 0.0;
  double heat_release = 0.0;  // J/degree: the fresh fuel's energy times dx_b/dtheta
  double heat_loss = 0.0;     // J/degree, both zones
  double NO_ppm = kNone;      // of the whole cylinder's gas
  double knock_integral = 0.0;
  // The model's terms: the mean temperature P V / (n R), and with Woschni's
  // heat loss the motored pressure (once burning), the gas velocity and
  // coefficient and the area; the knock delay of the unburned gas.
  double T_mean = kNone;        // K
  double P_motored = kNone;     // Pa
  double gas_velocity = kNone;  // m/s
  double h = kNone;             // W/(m^2 K)
  double area = kNone;          // m^2
  double ignition_delay = kNone;  // s
};

enum class Outcome {
  done,
  noEngine,      // a geometry or input that gives no cycle
  noState,       // a zone's state was not found
  notIntegrated  // the integrator stopped
};

struct Figures {
  Outcome outcome = Outcome::noEngine;
  std::string note;  // why the cycle is not done
  // Gross, over the closed part.
  double W = kNone;  // J, of the cylinder
  double imep = kNone;  // Pa
  double efficiency = kNone;
  double Q_lost = kNone;  // J, of the cylinder: the net heat lost
  double heat_loss_fraction = kNone;
  double P_max = kNone;        // Pa
  double theta_P_max = kNone;  // degrees
  double CA10 = kNone, CA50 = kNone, CA90 = kNone;
  double T_burned_max = kNone;  // K
  double T4 = kNone;  // K: at +180 degrees, the mean temperature P V / (n R)
  double P4 = kNone;  // Pa
  double unburned_fraction = kNone;
  double NO_ppm = kNone;  // at +180, of the whole cylinder's gas
  double NOx_g_per_kWh = kNone;  // as NO2, of W
  double knock_deg = kNone;  // none when the integral does not reach 1 in time
  double knock_integral = kNone;
  // For the balances: the cylinder's energy at -180 and +180 degrees, J, on
  // the models' own references, and the zones' amounts at +180 (kmol).
  double U_start = kNone, U_end = kNone;
  gas::Amounts n_end{};
  double scale = kNone;  // the cylinder's charge over the model's
  int steps = 0;          // the integrator's
  int evaluations = 0;    // of the right-hand side
  int burned_states = 0;  // the burned gas's states asked for
};

// The cycle of a row.
Figures engineCycle(const UnburnedCharge& unburned, const BurnedGas& burned, const Settings& settings,
                    std::vector<CrankStep>* crank = nullptr);

// The burn start between `from` and `to` degrees that gives the most gross
// IMEP, to 0.1 degree, knock aside; `at_end` when that is one of the ends.
struct BestStart {
  double burn_start = kNone;
  bool at_end = false;
  Figures figures;  // the cycle there
};
BestStart bestBurnStart(const UnburnedCharge& unburned, const BurnedGas& burned, Settings settings,
                        double from = -60.0, double to = 10.0);

// The Wiebe fraction burned and its inverse.
double burnedFraction(const Settings& settings, double theta);
double angleBurned(const Settings& settings, double fraction);

}  // namespace adiabat::cylinder
