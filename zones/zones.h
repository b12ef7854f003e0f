// The engine cycle's two zones (cylinder/zones.h) on each product model of a
// sweep row: the unburned charge on the row's own charge data, exactly as the
// isentropic compression of its ideal cycle holds it, and the burned gas in
// the row's product model, as its combustion and expansion evaluate it.
//
//   complete  the six-species charge (pass/pass.h: PROPS, productEntropy)
//             and complete-combustion products;
//   six       the same charge, the products in the six-species shifting
//             equilibrium (chemistry/six_species_gas.h);
//   full      the full model's frozen charge (equilibrium/compression.h, its
//             energy that of equilibrium::chargeOf, which the combustion
//             balances) and the eleven species' equilibrium at (T, V) on the
//             charge's elements.
//
// Both zones are the whole charge of the row's ideal pass, at its state 1
// (T1, V1, residual gas and EGR in it).
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "chemistry/chemistry.h"
#include "chemistry/six_species_gas.h"
#include "chemistry/species.h"
#include "cylinder/zones.h"
#include "equilibrium/combustion.h"
#include "equilibrium/compression.h"
#include "equilibrium/equilibrium.h"
#include "gas/charge.h"
#include "equilibrium/element_potentials.h"
#include "gas/gas_state.h"
#include "model/model.h"
#include "pass/pass.h"

namespace adiabat::zones {

// The product model of a row: the table's no, yes and full.
enum class Model { complete, six, full };

// The fuel as each model holds it: the six-species model's properties and
// table (with the fuel's HC row), the full model's formula.
struct FuelData {
  FuelProperties properties;
  SpeciesData species = kInitialSpeciesData;
  equilibrium::FuelFormula formula;
};

// The six-species model's unburned charge: the pass's fractions x_charge of
// n_charge kmol, frozen. U = n PROPS u, Cv = n PROPS cv, S = productEntropy
// (the fuel vapour's from its row), on the model's R. Its amount is that of
// its species, sum x_j n, whose pressures the entropy holds, so that P =
// amount R T / V is T (dS/dV) at fixed T: the fresh air's 0.21 O2 and 0.79
// N2, single-precision shares, sum to 1 + 1.5e-8, and so does the
// charge's amount over the pass's n_charge (V1 and P2 are the pass's of
// n_charge).
class SixSpeciesUnburned final : public cylinder::UnburnedCharge {
 public:
  SixSpeciesUnburned(const SpeciesData& species, const SpeciesVector& x, double n);
  double R() const override;
  double amount() const override { return amount_; }
  double U(double T) const override;
  double Cv(double T) const override;
  double S(double T, double V) const override;
  gas::Amounts amounts() const override;

 private:
  SpeciesData species_;
  SpeciesVector x_;
  double n_;       // kmol: the pass's n_charge
  double amount_;  // kmol: sum x_j n_
  void propsAt(double T) const;
  mutable double props_T_ = -1.0, props_u_ = 0.0, props_cv_ = 0.0;  // PROPS at the last T
};

// The full model's unburned charge: U that of equilibrium::chargeOf (the
// target of the combustion's balance), S and Cv chargeEntropy and chargeCv of
// the frozen charge (the compression's), on kR.
class FullUnburned final : public cylinder::UnburnedCharge {
 public:
  FullUnburned(const equilibrium::FuelFormula& formula, const gas::ChargeComposition& composition);
  double R() const override;
  double amount() const override { return n_; }
  double U(double T) const override;
  double Cv(double T) const override;
  double S(double T, double V) const override;
  gas::Amounts amounts() const override;

 private:
  equilibrium::FuelFormula formula_;
  gas::ChargeComposition composition_;
  equilibrium::FrozenCharge frozen_;
  double n_;
  // chargeOf's fuel, O2 and N2 (kmol) and its fuel energy's constant parts.
  double fuel_ = 0.0, o2_ = 0.0, n2_ = 0.0, fuel_base_ = 0.0, fuel_e298_ = 0.0;
};

// The six-species model's products of the whole charge (its fuel
// productsFuel of the charge): complete combustion, or the shifting
// equilibrium, at (T, V): SixSpeciesProducts' equilibriumState and shifting
// properties, Cv their Cv_shifting, dn/dT its amountSlope. No radicals.
class SixSpeciesBurned final : public cylinder::BurnedGas {
 public:
  SixSpeciesBurned(const FuelProperties& products_fuel, const SpeciesData& species, double phi, bool dissociation);
  double R() const override;
  bool radicals() const override { return false; }
  std::optional<cylinder::BurnedPoint> at(double T, double V) const override;

 private:
  SixSpeciesProducts model() const { return {&fuel_, &species_, phi_, dissociation_}; }
  FuelProperties fuel_;
  SpeciesData species_;
  double phi_;
  bool dissociation_;
};

// The full equilibrium of the charge's elements at (T, V) (equilibriumTV),
// each solution started from the last one found (its potentials moved to T
// and V along its slopes), else from complete combustion.
class FullBurned final : public cylinder::BurnedGas {
 public:
  explicit FullBurned(const equilibrium::ElementAmounts& b) : b_(b), problem_(equilibrium::problemOf(b)) {}
  double R() const override;
  bool radicals() const override { return true; }
  std::optional<cylinder::BurnedPoint> at(double T, double V) const override;

 private:
  equilibrium::ElementAmounts b_;
  equilibrium::Problem problem_;  // the elements' problem, made once
  mutable std::optional<equilibrium::Equilibrium> last_;
};

// A row's zones and what the cycle takes from its ideal pass. `inputs` are
// the row's (its phi, P1, T1, residual and EGR fractions, as the row's pass
// takes them; the fuel's n_fuel as the pass's, 1 kmol).
struct RowZones {
  std::unique_ptr<cylinder::UnburnedCharge> unburned;
  std::unique_ptr<cylinder::BurnedGas> burned;
  double T1 = 0.0;  // K
  double V1 = 0.0;  // m^3: the pass's, n_charge R T1 / P1 on the six-species charge, for every model
  double fuel_energy = 0.0;  // J: the fresh fuel's n_fuel M LCV 1000, the ideal cycle's Q
};
RowZones zonesOf(Model model, const FuelData& fuel, const CycleInputs& inputs);

// The same, one at a time.
std::unique_ptr<cylinder::UnburnedCharge> unburnedOf(Model model, const FuelData& fuel, const CycleInputs& inputs);
std::unique_ptr<cylinder::BurnedGas> burnedOf(Model model, const FuelData& fuel, const CycleInputs& inputs);

// The pass's charge of a row: its composition, amounts and V1 (prepareCharge).
CycleState chargeState(const FuelData& fuel, const CycleInputs& inputs);

// The fresh fuel's energy n_fuel M LCV 1000, J, as the ideal cycle's Q.
double fuelEnergy(const FuelProperties& fuel);

// kmol of C, H, O and N atoms (equilibrium::Element order) in amounts of the
// gas layer's species, the fuel vapour's of `fuel`'s atoms.
std::array<double, equilibrium::kElementCount> elementsOf(const gas::Amounts& n, const FuelProperties& fuel);

}  // namespace adiabat::zones
