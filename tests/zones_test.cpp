// The engine cycle's zones on each product model, against the row's ideal
// cycle: the unburned charge on the isentrope of the ideal compression with
// its energy, the burned gas at the ideal state 3 with the charge's energy
// and the expansion's entropy, dU = T dS - P dV along small changes, and the
// elements carried from the charge to the products.
#include "zones/zones.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuel/blend.h"
#include "fuel/fuel.h"
#include "sweep/sweep.h"

namespace adiabat {
namespace {

namespace eq = equilibrium;
using zones::Model;

struct Case {
  const char* fuel;
  double phi;
  Model model;
  double residual;
  double egr;
};

std::string describe(const Case& c) {
  const char* model = c.model == Model::complete ? "no" : c.model == Model::six ? "yes" : "full";
  return std::string(c.fuel) + " phi " + std::to_string(c.phi) + " " + model + " residual " +
         std::to_string(c.residual) + " egr " + std::to_string(c.egr);
}

// Three fuels, a lean and a rich ratio, each model, a fresh charge, one with
// residual gas and one with residual gas and EGR.
std::vector<Case> cases() {
  std::vector<Case> all;
  for (const char* fuel : {"METHANE", "PETROL", "ETHANOL"})
    for (double phi : {0.8, 1.2})
      for (Model model : {Model::complete, Model::six, Model::full})
        for (const auto& burned : {std::pair{0.0, 0.0}, std::pair{0.1, 0.0}, std::pair{0.1, 0.1}})
          all.push_back({fuel, phi, model, burned.first, burned.second});
  return all;
}

Fuel sweepFuel(const char* name) {
  Fuel fuel;
  EXPECT_TRUE(takeSweepFuel(name, fuel)) << name;
  return fuel;
}

CycleInputs inputsOf(const Case& c) {
  CycleInputs inputs;
  inputs.P1 = 1e5;
  inputs.T1 = 330.0;
  inputs.compression_ratio = 10.0;
  inputs.isentropic_compression = true;
  inputs.phi = c.phi;
  inputs.dissociation = c.model == Model::six;
  inputs.residual_fraction = c.residual;
  inputs.egr_fraction = c.egr;
  return inputs;
}

// The row's ideal cycle as the sweep computes it, by the same routines: its
// states 1 to 3, the charge's energy the combustion balances, the gap its own
// stopping rule leaves (the last Newton correction below 0.1 K on the
// six-species model, below 1e-10 of T on the full one, times the products'
// dU/dT), and the expansion's S3.
struct Ideal {
  CycleState state;  // state 1 and 2, the six-species charge
  double T2 = 0.0, V2 = 0.0, T3 = 0.0, U_charge = 0.0, n_charge = 0.0;
  double S1 = 0.0, S3 = 0.0;
  double combustion_gap = 0.0;  // J: the largest |U_products - U_charge| its stopping rule leaves
};

Ideal idealRow(const Fuel& fuel, const Case& c) {
  Ideal ideal;
  const CycleInputs inputs = inputsOf(c);
  CycleState& state = ideal.state;
  if (c.model != Model::full) {
    NotingReport report;
    runPass(inputs, fuel.properties, fuel.species, report, state);
    EXPECT_TRUE(report.sound());
    ideal.T2 = state.T2;
    ideal.V2 = state.V2;
    ideal.T3 = state.T3;
    ideal.U_charge = state.U_charge;
    ideal.n_charge = state.n_charge;
    ideal.S1 = productEntropy(fuel.species, state.x_charge, state.n_charge, state.T1, state.V1);
    ideal.S3 = productEntropy(fuel.species, state.x_products, state.n_products, state.T3, state.V2);
    ideal.combustion_gap = 0.1 * (state.n_products * state.cv_products);
    return ideal;
  }
  // sweep/full_pass.cpp's fullCycle, at constant volume after an isentropic compression.
  static_cast<CycleInputs&>(state) = inputs;
  state.dissociation = false;
  prepareCharge(state, fuel.properties);
  const eq::FuelFormula formula = fuelFormula(fuel);
  state.V2 = state.V1 / state.compression_ratio;
  const eq::FrozenCharge frozen = eq::frozenCharge(formula, state.charge);
  const eq::Compression compression = eq::compressIsentropically(formula, frozen, state.T1, state.V1, state.V2);
  EXPECT_EQ(compression.status, eq::Status::converged);
  const eq::Charge charge = eq::chargeOf(formula, state.charge, compression.T2);
  const eq::CombustionStart start = eq::combustionStart(charge, compression.T2, state.V2, false);
  const eq::Combustion combustion = eq::burnConstantVolume(charge, state.V2, start);
  EXPECT_EQ(combustion.status, eq::Status::converged);
  ideal.T2 = compression.T2;
  ideal.V2 = state.V2;
  ideal.T3 = combustion.products.T;
  ideal.U_charge = charge.U;
  ideal.n_charge = charge.n;
  ideal.S1 = compression.S1;
  ideal.S3 = eq::FullProducts::entropy({}, combustion.products);
  // Its temperature Newton stops when the step is below 1e-10 of T.
  ideal.combustion_gap = 1e-10 * combustion.products.T * combustion.products.Cv;
  return ideal;
}

zones::FuelData fuelData(const Fuel& fuel) { return {fuel.properties, fuel.species, fuelFormula(fuel)}; }

// The ideal row above is the sweep's own: its T2 and T3 to the bit.
TEST(Zones, TheIdealRowIsTheSweeps) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(describe(c));
    const Fuel fuel = sweepFuel(c.fuel);
    const Ideal ideal = idealRow(fuel, c);
    const Products products = c.model == Model::complete ? Products::complete
                              : c.model == Model::six    ? Products::six
                                                         : Products::full;
    const SweepRow row = sweepPass(fuel, rowSpec(inputsOf(c), c.phi, products));
    EXPECT_TRUE(row.valid) << row.notes;
    EXPECT_EQ(row.T2, ideal.T2);
    EXPECT_EQ(row.T3, ideal.T3);
  }
}

// The unburned charge is the ideal compression's: state 1 the pass's, S at
// its T2 and V2 that at T1 and V1, U at T2 the energy its combustion
// balances, its amount that of its species (the full model's charge's; on
// the six-species model over the pass's n_charge by the fresh air's shares'
// excess), and the fuel's energy the cycle's Q.
TEST(Zones, TheUnburnedChargeIsTheIdealCompressions) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(describe(c));
    const Fuel fuel = sweepFuel(c.fuel);
    const Ideal ideal = idealRow(fuel, c);
    const zones::RowZones z = zones::zonesOf(c.model, fuelData(fuel), inputsOf(c));
    EXPECT_EQ(z.T1, ideal.state.T1);
    EXPECT_EQ(z.V1, ideal.state.V1);
    EXPECT_EQ(z.fuel_energy, cycleBeforeExpansion(ideal.state, fuel.properties, ideal.V2).Q);
    const cylinder::UnburnedCharge& u = *z.unburned;
    EXPECT_EQ(u.S(z.T1, z.V1), ideal.S1);
    EXPECT_NEAR(u.S(ideal.T2, ideal.V2), ideal.S1, 1e-12 * std::fabs(ideal.S1));
    EXPECT_EQ(u.U(ideal.T2), ideal.U_charge);
    EXPECT_EQ(u.R(), c.model == Model::full ? eq::kR : R);
    double sum = 0.0;
    for (double n : u.amounts()) sum += n;
    EXPECT_NEAR(u.amount(), sum, 1e-14 * sum);
    if (c.model == Model::full) {
      // The charge's energy as the full combustion balances it, at any T.
      for (double T : {250.0, 999.0, 1000.0, 1700.0, 3000.0})
        EXPECT_EQ(u.U(T), eq::chargeOf(fuelFormula(fuel), ideal.state.charge, T).U) << T;
      EXPECT_EQ(u.amount(), ideal.n_charge);
    } else {
      // The fresh air's single-precision shares 0.21 and 0.79 sum to 1 + 1.5e-8.
      const double excess = (single(0.21f) + single(0.79f)) - 1.0;
      const double air = ideal.state.n_air;
      EXPECT_NEAR(u.amount() - ideal.n_charge, air * excess, 1e-15 * ideal.n_charge);
    }
  }
}

// The burned gas at the ideal state 3 holds the charge's energy within the
// combustion's own stopping rule, and the expansion's S3: to the bit with
// complete combustion (the same products), within rounding on the full
// model, and within the gap between the combustion's root of the six-species
// balance (QUART) and the shifting equilibrium's (bisection) with
// dissociation. Its pressure is the gas law's on its own R.
TEST(Zones, TheBurnedGasAtStateThreeIsTheIdealCombustions) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(describe(c));
    const Fuel fuel = sweepFuel(c.fuel);
    const Ideal ideal = idealRow(fuel, c);
    const zones::RowZones z = zones::zonesOf(c.model, fuelData(fuel), inputsOf(c));
    EXPECT_EQ(z.burned->radicals(), c.model == Model::full);
    EXPECT_EQ(z.burned->R(), c.model == Model::full ? eq::kR : R);
    const std::optional<cylinder::BurnedPoint> p = z.burned->at(ideal.T3, ideal.V2);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->P * p->V, p->n_total * z.burned->R() * p->T, 1e-14 * p->P * p->V);
    EXPECT_LE(std::fabs(p->U - ideal.U_charge), ideal.combustion_gap);
    const double entropy_tolerance = c.model == Model::complete ? 0.0 : c.model == Model::six ? 1e-9 : 1e-13;
    EXPECT_LE(std::fabs(p->S - ideal.S3), entropy_tolerance * std::fabs(ideal.S3));
  }
}

// dU = T dS - P dV along small changes of T at fixed V and of V at fixed T
// (central differences, 1e-5 of each), at the ideal state 3 and down an
// expansion for the burned gas, at the ideal state 2 for the unburned
// charge; and Cv and dln n/dln T the slopes of U and ln n. The differences'
// own error stays below 4e-9. The six-species equilibrium takes its
// constants from tables (ln Kp interpolated in T) that are not its species
// data's, so its composition does not make the sum of mu_j dn_j vanish:
// dU - T dS reaches 8.6e-5 of dU along T near 2800 K and 9e-6 of T dS along
// V (lower as the gas cools and dissociates less); its bound is set just
// above that.
TEST(Zones, EachZoneIsThermodynamicallyConsistent) {
  constexpr double h = 1e-5;
  for (const Case& c : cases()) {
    SCOPED_TRACE(describe(c));
    const Fuel fuel = sweepFuel(c.fuel);
    const Ideal ideal = idealRow(fuel, c);
    const zones::RowZones z = zones::zonesOf(c.model, fuelData(fuel), inputsOf(c));
    const double burned_tolerance = c.model == Model::six ? 1.5e-4 : 1e-8;
    const cylinder::BurnedGas& b = *z.burned;
    const std::optional<cylinder::BurnedPoint> first = b.at(ideal.T3, ideal.V2);
    ASSERT_TRUE(first);
    for (const auto& [T, V] : {std::pair{ideal.T3, ideal.V2}, std::pair{0.6 * ideal.T3, 4.0 * ideal.V2}}) {
      SCOPED_TRACE("burned at " + std::to_string(T) + " K");
      const std::optional<cylinder::BurnedPoint> mid = b.at(T, V);
      const std::optional<cylinder::BurnedPoint> hot = b.at(T * (1.0 + h), V), cold = b.at(T * (1.0 - h), V);
      const std::optional<cylinder::BurnedPoint> wide = b.at(T, V * (1.0 + h)), narrow = b.at(T, V * (1.0 - h));
      ASSERT_TRUE(mid && hot && cold && wide && narrow);
      const double dU_T = hot->U - cold->U, TdS_T = T * (hot->S - cold->S);
      EXPECT_LE(std::fabs(dU_T - TdS_T), burned_tolerance * std::fabs(dU_T));
      const double dU_V = wide->U - narrow->U, TdS_V = T * (wide->S - narrow->S), PdV = mid->P * (2.0 * h * V);
      EXPECT_LE(std::fabs((dU_V - TdS_V) + PdV), burned_tolerance * (std::fabs(TdS_V) + std::fabs(PdV)));
      const double cv = dU_T / (2.0 * h * T);
      EXPECT_NEAR(mid->Cv, cv, 1e-8 * cv);
      const double dlnn = (std::log(hot->n_total) - std::log(cold->n_total)) / (2.0 * h);
      EXPECT_NEAR(mid->dlnn_dlnT, dlnn, 1e-8);
      if (c.model == Model::complete) {
        EXPECT_EQ(mid->dlnn_dlnT, 0.0);
      }
    }
    // Started from its last answers, the full equilibrium comes back to its
    // first; a fresh one asked the same in the same order answers the same.
    const cylinder::BurnedPoint again = *b.at(ideal.T3, ideal.V2);
    EXPECT_NEAR(again.U, first->U, 1e-12 * std::fabs(first->U));
    EXPECT_NEAR(again.S, first->S, 1e-12 * std::fabs(first->S));
    const zones::RowZones twin = zones::zonesOf(c.model, fuelData(fuel), inputsOf(c));
    EXPECT_EQ(twin.burned->at(ideal.T3, ideal.V2)->U, first->U);

    const cylinder::UnburnedCharge& u = *z.unburned;
    const double T = ideal.T2, V = ideal.V2;
    const double P = u.amount() * u.R() * T / V;
    const double dU_T = u.U(T * (1.0 + h)) - u.U(T * (1.0 - h));
    const double TdS_T = T * (u.S(T * (1.0 + h), V) - u.S(T * (1.0 - h), V));
    EXPECT_LE(std::fabs(dU_T - TdS_T), 1e-8 * std::fabs(dU_T));
    const double TdS_V = T * (u.S(T, V * (1.0 + h)) - u.S(T, V * (1.0 - h)));
    EXPECT_LE(std::fabs(TdS_V - P * (2.0 * h * V)), 1e-8 * std::fabs(TdS_V));
    const double cv = dU_T / (2.0 * h * T);
    EXPECT_NEAR(u.Cv(T), cv, 1e-8 * cv);
  }
}

// Atoms of C, H, O and N, to 1e-12 of each: the burned gas holds the
// charge's (the full model), or the products' of the model's charge (the
// fuel and the burned gas's fuel with their air at 3.76 N2 per O2, PRDCTS's
// and the equilibrium's); the six-species charge holds its fresh air as 4.76
// s / phi kmol split 0.21 and 0.79, 4e-4 of the air's oxygen short of the
// products' and 1e-4 of its nitrogen over.
TEST(Zones, TheBurnedGasCarriesTheChargesElements) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(describe(c));
    const Fuel fuel = sweepFuel(c.fuel);
    const Ideal ideal = idealRow(fuel, c);
    const zones::RowZones z = zones::zonesOf(c.model, fuelData(fuel), inputsOf(c));
    const FuelProperties& f = fuel.properties;
    std::array<double, eq::kElementCount> charge = zones::elementsOf(z.unburned->amounts(), f);
    if (c.model != Model::full) {
      const gas::ChargeComposition& composition = ideal.state.charge;
      const double air = ideal.state.n_air;
      const double o2 = composition.fuel * f.stoich_o2 / c.phi;
      charge[eq::kOxygen] += 2.0 * (o2 - air * single(0.21f));
      charge[eq::kNitrogen] -= 2.0 * (air * single(0.79f) - o2 * single(3.76f));
      const double n_fuel = composition.fuel + composition.burned_fuel;
      const std::array<double, eq::kElementCount> products = {
          n_fuel * f.carbon_atoms, n_fuel * f.hydrogen_atoms, n_fuel * (f.oxygen_atoms + 2.0 * f.stoich_o2 / c.phi),
          n_fuel * (2.0 * single(3.76f) * f.stoich_o2 / c.phi)};
      for (int e = 0; e < eq::kElementCount; ++e) EXPECT_NEAR(charge[e], products[e], 1e-12 * products[e]) << e;
    }
    for (const auto& [T, V] : {std::pair{ideal.T3, ideal.V2}, std::pair{0.6 * ideal.T3, 4.0 * ideal.V2}}) {
      const std::optional<cylinder::BurnedPoint> p = z.burned->at(T, V);
      ASSERT_TRUE(p);
      const std::array<double, eq::kElementCount> burned = zones::elementsOf(p->n, f);
      for (int e = 0; e < eq::kElementCount; ++e) EXPECT_NEAR(burned[e], charge[e], 1e-12 * charge[e]) << e;
      double sum = 0.0;
      for (double n : p->n) sum += n;
      EXPECT_NEAR(sum, p->n_total, 1e-14 * sum);
      EXPECT_EQ(p->n[gas::kFuel], 0.0);
    }
  }
}

}  // namespace
}  // namespace adiabat
