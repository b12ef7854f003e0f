// Each product model's side of the gas exchange (exchange/exchange.h), on its
// own data: the burned gas's entropy for the blowdown, the residual it leaves
// in V2, and the intake's mixing with it. The burned gas is that of the
// fresh mixture (gas::burnedGasPerFuel), its composition frozen; the volumes
// are the model's own, P1 V1 = n1 R T1 and V2 = V1 / r.
#pragma once

#include <optional>

#include "chemistry/species.h"
#include "equilibrium/combustion.h"
#include "exchange/exchange.h"
#include "gas/charge.h"
#include "model/model.h"
#include "pass/pass.h"

namespace adiabat::exchange {

// What both sides share: the fuel and ratio's burned gas and the charge of a
// residual fraction.
class BurnedGasSide {
 public:
  BurnedGasSide(const FuelProperties& fuel, double phi, const Setting& setting);
  double intakeTemperature() const { return setting_.T_intake; }
  // The charge of 1 kmol (the fuel's n_fuel) of fresh fuel with the residual
  // of this fraction and the setting's EGR, as prepareCharge makes it; with
  // no residual, the intake flow.
  gas::ChargeComposition charge(double residual) const;
  // The residual's burned gas at this fraction, kmol of CO2 to N2.
  gas::BurnedGas residualGas(double residual) const;
  // The residual fraction of a residual of n kmol of burned gas.
  double residualOfAmount(double n) const;

 protected:
  // -sum x_j ln x_j of the burned gas.
  double mixingEntropyTerm() const;

  const FuelProperties* fuel_;
  double phi_;
  Setting setting_;
  gas::BurnedGas per_fuel_{};  // of 1 kmol of fuel with its air
  double per_fuel_amount_ = 0.0;
  gas::BurnedGas x_burned_{};
};

// The six-species rows' side: the model's species table and R, its entropies
// at 101300 Pa; the charge as the pass holds it (sixSpeciesCharge).
class SixSpeciesGas : public BurnedGasSide {
 public:
  SixSpeciesGas(const FuelProperties& fuel, const SpeciesData& species, double phi, const Setting& setting);
  // The burned gas's entropy per kmol at (T, P), J/(kmol K).
  double burnedEntropy(double T, double P) const;
  std::optional<double> exhaustTemperature(StateFour four) const;
  // V1 of the charge of this residual fraction at T1, m^3.
  double volumeOne(double residual, double T1) const;
  double residualAfter(StateFour four, double T_exhaust, double residual, double T1) const;
  // U1 + P1 (V1 - V2) - U_residual(T_residual) - H_intake(T_i) at T1, J: 0 at
  // the mixture's temperature.
  double mixingBalance(double residual, double T_residual, double T1) const;
  // That temperature, searched from T_start.
  std::optional<double> mixtureTemperature(double residual, double T_residual, double T_start) const;

 private:
  double mixingTarget(double residual, double T_residual) const;
  double mixtureSide(const SixSpeciesCharge& charge, double T1) const;
  const SpeciesData* species_;
  SpeciesVector x_six_{};  // the burned gas's fractions, HC 0
  double mixing_ = 0.0;    // -sum x_j ln x_j
  double H_intake_ = 0.0;  // J: the intake flow's enthalpy at T_i
};

// The full rows' side: the GRI-Mech data, R = 8314.462618 and 101325 Pa; the
// charge's energy by equilibrium::chargeOf, the fuel's through its tie to the
// calorific value.
class FullGas : public BurnedGasSide {
 public:
  FullGas(const FuelProperties& fuel, const equilibrium::FuelFormula& formula, double phi, const Setting& setting);
  double burnedEntropy(double T, double P) const;
  std::optional<double> exhaustTemperature(StateFour four) const;
  double volumeOne(double residual, double T1) const;
  double residualAfter(StateFour four, double T_exhaust, double residual, double T1) const;
  double mixingBalance(double residual, double T_residual, double T1) const;
  std::optional<double> mixtureTemperature(double residual, double T_residual, double T_start) const;

 private:
  double mixingTarget(double residual, double T_residual) const;
  double mixtureSide(const gas::ChargeComposition& charge, double T1) const;
  equilibrium::FuelFormula formula_;
  double mixing_ = 0.0;    // -sum x_j ln x_j
  double H_intake_ = 0.0;  // J
};

}  // namespace adiabat::exchange
