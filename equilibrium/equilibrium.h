// Full chemical equilibrium of the eleven product species (species_data.h)
// at (T, V) and at (T, P), by Newton's method on the element potentials.
// The room's other ideas: thermo.h (the species' and mixtures' properties),
// combustion.h (the charge and its adiabatic combustion), expansion.h (the
// expansion from state 3). Silent, allocation-free: every failure is a Status
// for the caller to turn into a note.
#pragma once

#include <array>

#include "equilibrium/species_data.h"
#include "equilibrium/thermo.h"
#include "numeric/newton.h"

namespace adiabat::equilibrium {

enum class Status {
  converged,
  notConverged,   // the iteration limit was reached
  belowData,      // a temperature below kTmin was asked for or needed
  aboveData,      // a temperature above kTmax was asked for or needed
  noSolution,     // the elements allow none: oxygen short of the carbon, no atoms, a bad input
};

// The status in words, for a note; empty when converged.
const char* statusText(Status status);

// The unknowns of the equilibrium: the element potentials divided by R T,
// and at (T, P) ln of the total amount. A solution's potentials start the next
// solution near it (T and V or P changed a little).
struct Potentials {
  ElementAmounts pi{};
  double log_n = 0.0;
  bool set = false;
};

struct Equilibrium {
  Status status = Status::noSolution;
  bool constant_pressure = false;  // solved at (T, P), else at (T, V)
  double T = 0.0;                  // K
  double V = 0.0;                  // m^3
  double P = 0.0;                  // Pa
  Amounts n{};                     // kmol
  double n_total = 0.0;
  Potentials potentials;
  int iterations = 0;
  // The shift with temperature at constant V (or P): dn_j/dT and the
  // potentials' dpi/dT (and dlog_n/dT), for a prediction of the next solution.
  Amounts dn_dT{};
  Potentials dpotentials_dT;
  // At (T, V): dpi/dln V at constant T, for a prediction along an expansion.
  ElementAmounts dpotentials_dlnV{};
  bool dpotentials_dlnV_set = false;
  double U = 0.0;   // J
  double H = 0.0;   // J
  double S = 0.0;   // J/K
  double Cv = 0.0;  // J/K: dU/dT at constant V of the reacting mixture (at (T, V))
  double Cp = 0.0;  // J/K: dH/dT at constant P of the reacting mixture (at (T, P))

  bool ok() const { return status == Status::converged; }
};

// One iteration of the element-potential Newton, for a trace: the unknowns
// before the step, the residuals there (element balances, kmol, and at (T, P)
// sum n_j - n last) and the fraction of the Newton step taken.
struct EquilibriumIteration {
  int iteration = 0;
  int count = 0;  // entries used below: the present elements (+1 at (T, P))
  std::array<int, kElementCount + 1> element{};  // the element of each entry; kElementCount for log_n
  std::array<double, kElementCount + 1> unknown{};
  std::array<double, kElementCount + 1> residual{};
  double step = 0.0;
};

// One step of a temperature Newton (combustion or expansion), for a trace:
// the function (U, H, S or n R T), its target, the derivative and the step.
using TemperatureStep = numeric::TemperatureStep;

class EquilibriumObserver {
 public:
  virtual ~EquilibriumObserver() = default;
  virtual void start(const ElementAmounts& b, double T, double V_or_P, bool constant_pressure) {
    (void)b, (void)T, (void)V_or_P, (void)constant_pressure;
  }
  virtual void iteration(const EquilibriumIteration& step) { (void)step; }
  virtual void solved(const Equilibrium& solution) { (void)solution; }
  virtual void temperatureStep(const TemperatureStep& step) { (void)step; }
};

// Minimum Helmholtz energy at (T, V) and minimum Gibbs energy at (T, P) of the
// species made of the elements b (an element of zero amount: its species are
// absent). start: a previous solution's potentials (nullptr or unset: a cold
// start from complete combustion).
Equilibrium equilibriumTV(const ElementAmounts& b, double T, double V, const Potentials* start = nullptr,
                          EquilibriumObserver* observer = nullptr);
Equilibrium equilibriumTP(const ElementAmounts& b, double T, double P, const Potentials* start = nullptr,
                          EquilibriumObserver* observer = nullptr);

// The potentials to start a solution at T from one near it (at the same V or P).
Potentials predictedPotentials(const Equilibrium& near, double T);

}  // namespace adiabat::equilibrium
