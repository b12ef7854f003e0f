// The two zones of the cylinder as the engine cycle asks them, whichever
// product model answers: the unburned charge, its composition frozen, and
// the burned gas in the row's product model. Both are the whole charge of
// the model's own row (its state 1 at T1, V1); a zone holding the fraction f
// of it at (T, V) is f times the whole charge at (T, V / f).
#pragma once

#include <optional>

#include "gas/gas_state.h"

namespace adiabat::cylinder {

// The unburned charge: fresh mixture, residual and EGR, frozen, on the
// row's charge data.
class UnburnedCharge {
 public:
  virtual ~UnburnedCharge() = default;
  virtual double R() const = 0;                  // J/(kmol K) of its data
  virtual double amount() const = 0;             // kmol
  virtual double U(double T) const = 0;          // J
  virtual double Cv(double T) const = 0;         // J/K
  virtual double S(double T, double V) const = 0;  // J/K
  // kmol of each species (the fuel as gas::kFuel).
  virtual gas::Amounts amounts() const = 0;
};

// The whole charge burned, at one (T, V).
struct BurnedPoint {
  double T = 0.0;  // K
  double V = 0.0;  // m^3
  double P = 0.0;  // Pa
  double n_total = 0.0;  // kmol
  double U = 0.0;  // J
  double S = 0.0;  // J/K
  // dU/dT at V, the composition following the model (J/K), and
  // (T/n)(dn/dT) at V and (V/n)(dn/dV) at T (0 for a frozen composition;
  // without them the zones' search settles more slowly, to the same state).
  double Cv = 0.0;
  double dlnn_dlnT = 0.0;
  double dlnn_dlnV = 0.0;
  gas::Amounts n{};  // kmol
};

// The burned gas of the row's product model (in equilibrium for the
// dissociating models, the complete-combustion products otherwise).
class BurnedGas {
 public:
  virtual ~BurnedGas() = default;
  virtual double R() const = 0;  // J/(kmol K) of its data
  // Whether its states hold the radicals the NO rate needs (O, OH, H).
  virtual bool radicals() const = 0;
  // The state at (T, V); nothing where the model has none. It may start
  // from its last answer: the same calls in the same order give the same
  // answers.
  virtual std::optional<BurnedPoint> at(double T, double V) const = 0;
};

}  // namespace adiabat::cylinder
