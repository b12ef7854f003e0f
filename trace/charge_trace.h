// The charge's burned gas and the gas exchange in a trace: the lines of a
// charge that holds burned gas, the pumping loop, and the gas exchange's
// cycles as a section of their own.
#pragma once

#include <string>

#include "exchange/exchange.h"
#include "sweep/sweep.h"

namespace adiabat {

// The burned gas beside the fresh charge: its fractions, equivalents and
// amounts, and what the products hold; empty when the charge holds none.
std::string burnedGasLines(const CycleState& state, const FuelProperties& fuel);

// The pumping loop of a row whose charge holds burned gas or whose residual
// is the gas exchange's; empty otherwise or without state 4.
std::string pumpingLines(const CycleState& state, const CycleFigures& figures, const SweepCycle& cycle);

// Collects the gas exchange's cycles and writes them as a section.
class ExchangeTrace final : public exchange::Observer {
 public:
  void iterate(const exchange::Iterate& step) override;
  // The section, with the intake's mixing balance of the last cycle
  // (mixing_balance, J, against the fresh fuel's M LCV); empty when there
  // was no gas exchange.
  std::string text(int section, const SweepRow& row, const SweepCycle& cycle, double mixing_balance, double Q) const;
  // The last cycle seen (its residual's temperature in the intake's mixing).
  const exchange::Iterate& last() const { return last_; }

 private:
  std::string lines_;
  int cycles_ = 0;
  exchange::Iterate last_;
};

}  // namespace adiabat
