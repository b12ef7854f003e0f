// Every product model through the gas layer's interface (gas/gas_state.h):
// complete combustion, the six-species dissociation and the full
// equilibrium, each on its own constants, checked by the same invariants:
// element balances and the gas law at their equilibria, and u, h, s, cv and
// cp that are one another's derivatives.
#include "gas/gas_state.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chemistry/six_species_gas.h"
#include "equilibrium/combustion.h"
#include "equilibrium/expansion.h"
#include "fuel/fuel.h"

namespace adiabat {
namespace {

namespace eq = equilibrium;

// The three models of one charge: PETROL at phi 0.9, 1 kmol of fuel.
struct Models {
  static constexpr double kPhi = 0.9;
  Fuel fuel;
  std::vector<std::unique_ptr<gas::Model>> all;
  std::vector<std::string> names = {"complete", "six-species", "full"};

  Models() {
    takeLibraryFuel("PETROL", fuel);
    const FuelProperties& p = fuel.properties;
    all.push_back(std::make_unique<gas::ModelOf<SixSpeciesProducts>>(
        SixSpeciesProducts{&p, &fuel.species, kPhi, false}));
    all.push_back(std::make_unique<gas::ModelOf<SixSpeciesProducts>>(
        SixSpeciesProducts{&p, &fuel.species, kPhi, true}));
    const eq::FuelFormula formula{p.carbon_atoms, p.hydrogen_atoms, p.oxygen_atoms, p.lcv, p.molar_mass,
                                  {fuel.e[0], fuel.e[1], fuel.e[2], fuel.e[3]}};
    all.push_back(std::make_unique<gas::ModelOf<eq::FullProducts>>(
        eq::FullProducts{eq::chargeOf(formula, kPhi, 300.0).b}));
  }
};

// kmol of an element's atoms in a state (C, H, O, N as the full equilibrium numbers them).
double atoms(const gas::State& s, int element) {
  double sum = 0.0;
  for (int j = 0; j < eq::kSpeciesCount; ++j) sum += eq::kSpeciesTable[j].atoms[element] * s.n[j];
  return sum;
}

TEST(GasState, EachModelKeepsItsOwnConstants) {
  const Models m;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(m.all[i]->constants().R, single(8314.3f));
    EXPECT_EQ(m.all[i]->constants().p0, 101300.0);
  }
  EXPECT_EQ(m.all[2]->constants().R, 8314.462618);
  EXPECT_EQ(m.all[2]->constants().p0, 101325.0);
}

// Every model's products hold the charge's carbon, hydrogen and oxygen (the
// fuel's atoms and 2 s / phi of oxygen) and keep P V = n R T on its own R.
TEST(GasState, EquilibriaHoldTheElementsAndTheGasLaw) {
  const Models m;
  const FuelProperties& f = m.fuel.properties;
  for (size_t i = 0; i < m.all.size(); ++i) {
    const gas::Model& model = *m.all[i];
    for (double T : {1200.0, 2000.0, 2800.0}) {
      for (double V : {20.0, 200.0}) {
        SCOPED_TRACE(m.names[i] + " T " + std::to_string(T) + " V " + std::to_string(V));
        const std::optional<gas::State> s = model.equilibrium(T, V);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->T, T);
        EXPECT_EQ(s->V, V);
        EXPECT_NEAR(s->P * V, s->n_total * model.constants().R * T, 1e-14 * s->P * V);
        double total = 0.0;
        for (double n : s->n) total += n;
        EXPECT_NEAR(total, s->n_total, 1e-14 * total);
        EXPECT_NEAR(atoms(*s, eq::kCarbon), f.carbon_atoms, 1e-12 * f.carbon_atoms);
        EXPECT_NEAR(atoms(*s, eq::kHydrogen), f.hydrogen_atoms, 1e-12 * f.hydrogen_atoms);
        const double oxygen = 2.0 * f.stoich_o2 / Models::kPhi + f.oxygen_atoms;
        EXPECT_NEAR(atoms(*s, eq::kOxygen), oxygen, 1e-12 * oxygen);
      }
    }
  }
}

// At a state's amounts: h - u = n R T, cp - cv = n R, du/dT = cv and
// T ds/dT = cv at fixed V, s rising by n R ln 2 when V doubles.
TEST(GasState, FrozenPropertiesAreOneAnothersDerivatives) {
  const Models m;
  for (size_t i = 0; i < m.all.size(); ++i) {
    const gas::Model& model = *m.all[i];
    const double R = model.constants().R;
    for (double T : {900.0, 2400.0}) {
      SCOPED_TRACE(m.names[i] + " T " + std::to_string(T));
      const gas::State s = *model.equilibrium(T, 50.0);
      const gas::Properties p = model.properties(s, gas::Composition::frozen);
      const double nRT = s.n_total * R * T;
      EXPECT_NEAR(p.H - p.U, nRT, 1e-9 * std::fabs(p.H) + 1e-12 * nRT);
      EXPECT_NEAR(p.Cp - p.Cv, s.n_total * R, 1e-12 * p.Cp);
      EXPECT_EQ(p.Cv_shifting, p.Cv);
      const double dT = 1e-3 * T;
      gas::State below = s, above = s;
      below.T = T - dT;
      above.T = T + dT;
      const gas::Properties pb = model.properties(below, gas::Composition::frozen);
      const gas::Properties pa = model.properties(above, gas::Composition::frozen);
      EXPECT_NEAR((pa.U - pb.U) / (2.0 * dT), p.Cv, 1e-6 * p.Cv);
      EXPECT_NEAR(T * (pa.S - pb.S) / (2.0 * dT), p.Cv, 1e-6 * p.Cv);
      gas::State wider = s;
      wider.V = 2.0 * s.V;
      EXPECT_NEAR(model.properties(wider, gas::Composition::frozen).S - p.S, s.n_total * R * std::log(2.0),
                  1e-9 * std::fabs(p.S));
    }
  }
}

// In equilibrium cv is the slope of u along the equilibrium at fixed V, above
// the frozen cv where the products dissociate; complete combustion does not.
TEST(GasState, TheShiftingHeatCapacityIsTheSlopeAlongTheEquilibrium) {
  const Models m;
  for (size_t i = 0; i < m.all.size(); ++i) {
    const gas::Model& model = *m.all[i];
    // Between two knots of the six-species Kp tables, where its slopes jump.
    const double T = 2650.0, V = 50.0, dT = 0.5;
    SCOPED_TRACE(m.names[i]);
    const gas::State s = *model.equilibrium(T, V);
    const gas::Properties p = model.properties(s, gas::Composition::shifting);
    gas::State below = s, above = s;
    below.T = T - dT;
    above.T = T + dT;
    const double slope = (model.properties(above, gas::Composition::shifting).U -
                          model.properties(below, gas::Composition::shifting).U) /
                         (2.0 * dT);
    EXPECT_NEAR(p.Cv_shifting, slope, 1e-4 * slope);
    if (i == 0)
      EXPECT_EQ(p.Cv_shifting, p.Cv);
    else
      EXPECT_GT(p.Cv_shifting, 1.05 * p.Cv);
  }
}

// A state with fuel vapour: the six-species table gives its energy but holds
// no entropy of the fuel; the full equilibrium's data hold nothing of it.
TEST(GasState, FuelVapourIsOnlyWhereTheDataHoldIt) {
  const Models m;
  gas::State charge;
  charge.n[gas::kFuel] = 1.0;
  charge.n[gas::kO2] = 10.0;
  charge.n[gas::kN2] = 37.6;
  charge.n_total = 48.6;
  charge.T = 600.0;
  charge.V = 100.0;
  const gas::Properties six = m.all[1]->properties(charge, gas::Composition::frozen);
  EXPECT_TRUE(std::isfinite(six.U) && std::isfinite(six.Cv));
  EXPECT_TRUE(std::isnan(six.S));
  const gas::Properties full = m.all[2]->properties(charge, gas::Composition::frozen);
  EXPECT_TRUE(std::isnan(full.U) && std::isnan(full.S) && std::isnan(full.Cv));
}

}  // namespace
}  // namespace adiabat
