// Rows with burned gas in the charge and with the gas exchange: the limit of
// no burned gas, the physics over a grid of fuels, ratios, compression
// ratios and intake pressures, the pumping loop, and whole runs whose table
// is today's with the options at nothing.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chemistry/chemistry.h"
#include "equilibrium/compression.h"
#include "exchange/gases.h"
#include "fuel/blend.h"
#include "sweep/sweep.h"
#include "tests/sweep_run.h"

namespace adiabat {
namespace {

namespace ex = exchange;
namespace eq = equilibrium;

Fuel sweepFuel(const char* name) {
  Fuel fuel;
  EXPECT_TRUE(takeSweepFuel(name, fuel)) << name;
  return fuel;
}

// The five built-in fuels and two blends.
const char* const kGridFuels[] = {"METHANE", "PROPANE", "OCTANE", "PETROL", "BENZENE", "E10", "M15"};

CycleInputs conditionsAt(double P1_bar, double T1, double r) {
  CycleInputs c;
  c.P1 = pascalsFromBar(P1_bar);
  c.T1 = T1;
  c.compression_ratio = r;
  c.compression_index = 1.3;
  return c;
}

SweepCycle cycleWith(bool gas_exchange, double P_exhaust_bar = 1.0) {
  SweepCycle cycle;
  cycle.on = true;
  cycle.exhaust_pressure = pascalsFromBar(P_exhaust_bar);
  cycle.gas_exchange = gas_exchange;
  return cycle;
}

// Bits of every figure a row had before burned gas could be in its charge.
void expectSameRow(const SweepRow& a, const SweepRow& b) {
  EXPECT_EQ(a.valid, b.valid);
  EXPECT_EQ(a.newton_steps, b.newton_steps);
  for (double SweepRow::*f : {&SweepRow::T2, &SweepRow::P2_bar, &SweepRow::T3, &SweepRow::P3_bar, &SweepRow::V2,
                              &SweepRow::V3, &SweepRow::n_charge, &SweepRow::n_products, &SweepRow::T4, &SweepRow::P4_bar,
                              &SweepRow::W_net, &SweepRow::efficiency, &SweepRow::imep_bar, &SweepRow::NO_ppm,
                              &SweepRow::NO_exhaust_ppm, &SweepRow::NOx_g_per_kWh, &SweepRow::NO_freeze_deg}) {
    const double x = a.*f, y = b.*f;
    EXPECT_TRUE(x == y || (std::isnan(x) && std::isnan(y))) << x << " " << y;
  }
  EXPECT_EQ(a.x_products, b.x_products);
  EXPECT_EQ(a.notes, b.notes);
}

// No residual and no EGR give the fresh charge's rows to the bit, every
// model, mode and expansion.
TEST(ChargeRows, WithoutBurnedGasAreTheFreshChargesToTheBit) {
  const Fuel fuel = sweepFuel("PETROL");
  for (bool constant_pressure : {false, true}) {
    for (int expansion = 0; expansion < 3; ++expansion) {
      for (Products products : kEveryProducts) {
        for (double phi : {0.8, 1.0, 1.2}) {
          CycleInputs conditions = conditionsAt(1.0, 320.0, 9.0);
          conditions.constant_pressure = constant_pressure;
          SweepCycle cycle = cycleWith(false);
          cycle.expansion.frozen = expansion == 1;
          if (expansion == 2) cycle.expansion.polytropic_index = 1.25;
          const SweepRow plain = sweepPass(fuel, rowSpec(conditions, phi, products, cycle));
          conditions.residual_fraction = 0.0;
          conditions.egr_fraction = 0.0;
          const SweepRow zero = sweepPass(fuel, rowSpec(conditions, phi, products, cycle));
          SCOPED_TRACE(std::string(productsWord(products)) + " phi " + std::to_string(phi));
          expectSameRow(plain, zero);
          EXPECT_EQ(zero.x_burned_charge, 0.0);
          EXPECT_EQ(zero.residual, 0.0);
        }
      }
    }
  }
}

// At a given P1 and T1 of the trapped mixture, more burned gas (residual or
// EGR) burns cooler and makes less NO, at state 3 and down the stroke.
TEST(ChargeRows, BurnedGasCoolsTheFlameAndCutsTheNo) {
  for (const char* name : kGridFuels) {
    const Fuel fuel = sweepFuel(name);
    for (double phi : {0.7, 1.0, 1.3}) {
      for (double r : {6.0, 10.0, 14.0}) {
        for (double P1 : {0.3, 1.0}) {
          for (Products products : kEveryProducts) {
            for (bool egr : {false, true}) {
              SCOPED_TRACE(std::string(name) + " phi " + std::to_string(phi) + " r " + std::to_string(r) + " P1 " +
                           std::to_string(P1) + " " + productsWord(products) + (egr ? " EGR" : " residual"));
              double T3 = INFINITY, NO = INFINITY, NO_exhaust = INFINITY;
              for (double F : {0.0, 0.05, 0.1, 0.2, 0.3}) {
                CycleInputs conditions = conditionsAt(P1, 320.0, r);
                (egr ? conditions.egr_fraction : conditions.residual_fraction) = F;
                const SweepRow row = sweepPass(fuel, rowSpec(conditions, phi, products, cycleWith(false)));
                ASSERT_TRUE(row.valid) << row.notes;
                EXPECT_LT(row.T3, T3) << F;
                T3 = row.T3;
                if (products != Products::full) continue;
                EXPECT_LT(row.NO_ppm, NO) << F;
                EXPECT_LT(row.NO_exhaust_ppm, NO_exhaust) << F;
                NO = row.NO_ppm;
                NO_exhaust = row.NO_exhaust_ppm;
              }
            }
          }
        }
      }
    }
  }
}

// The gas exchange over the grid: five built-in fuels and two blends, phi
// 0.7 to 1.3, CR 6 to 14, P1 0.3 to 1 bar, the exhaust at 1 bar, every
// model. Each row converges (or says why), its products hold the elements
// of the whole charge to 1e-12, its T1 is its intake's mixture to 1e-9 of
// the fuel's M LCV, its figures net of pumping are its gross ones
// less pmep; along each throttle line the residual rises as P1 falls, and
// with it T1.
TEST(GasExchange, ConvergesOverTheGridWithTheTextbooksTrends) {
  int rows = 0, noted = 0;
  for (const char* name : kGridFuels) {
    const Fuel fuel = sweepFuel(name);
    const FuelProperties& f = fuel.properties;
    const double MLCV = f.molar_mass * f.lcv * 1000.0;
    for (int i = 0; i <= 6; ++i) {
      const double phi = 0.7 + 0.1 * i;
      for (double r = 6.0; r <= 14.0; r += 2.0) {
        for (Products products : kEveryProducts) {
          double residual = 0.0, T1 = INFINITY;
          for (int p = 10; p >= 3; --p) {
            const double P1 = 0.1 * p;
            const CycleInputs conditions = conditionsAt(P1, 300.0, r);
            const SweepCycle cycle = cycleWith(true);
            const SweepRow row = sweepPass(fuel, rowSpec(conditions, phi, products, cycle));
            SCOPED_TRACE(std::string(name) + " phi " + std::to_string(phi) + " r " + std::to_string(r) + " P1 " +
                         std::to_string(P1) + " " + productsWord(products) + ": " + row.notes);
            ++rows;
            if (row.notes.find("gas exchange") != std::string::npos) {
              ++noted;
              EXPECT_FALSE(row.valid);
              continue;
            }
            ASSERT_FALSE(std::isnan(row.residual));
            EXPECT_GT(row.residual, residual);
            EXPECT_GT(row.T1, 300.0);
            if (T1 != INFINITY) {
              EXPECT_GT(row.T1, T1);
            }
            residual = row.residual;
            T1 = row.T1;
            EXPECT_LE(row.exchange_cycles, 10);
            // The products hold the whole charge's elements: (1 + b) times the fresh mixture's.
            const double whole = 1.0 + gas::burnedEquivalents(row.residual, 0.0);
            const double n = row.n_products;
            const SpeciesVector& x = row.x_products;
            const MinorFractions m = products == Products::full ? row.x_minor : MinorFractions{};
            const double C = n * (x[kCO2] + x[kCO]);
            const double H = n * ((2.0 * x[kH2O] + 2.0 * x[kH2]) + (m[0] + m[1]));
            const double O = n * ((2.0 * x[kCO2] + x[kCO] + x[kH2O] + 2.0 * x[kO2]) + (m[0] + m[2] + m[3]));
            const double N = n * (2.0 * x[kN2] + (m[3] + m[4]));
            EXPECT_NEAR(C, whole * f.carbon_atoms, 1e-12 * C);
            EXPECT_NEAR(H, whole * f.hydrogen_atoms, 1e-12 * H);
            EXPECT_NEAR(O, whole * (2.0 * f.stoich_o2 / phi + f.oxygen_atoms), 1e-12 * O);
            EXPECT_NEAR(N, whole * (2.0 * single(3.76f) * f.stoich_o2 / phi), 1e-12 * N);
            // The intake's mixing at the row's residual, its exhaust's temperature and T1.
            const ex::Setting setting = exchangeSetting(conditions, cycle);
            const double balance =
                products == Products::full
                    ? ex::FullGas(f, fuelFormula(fuel), phi, setting).mixingBalance(row.residual, row.T_exhaust, row.T1)
                    : ex::SixSpeciesGas(f, fuel.species, phi, setting).mixingBalance(row.residual, row.T_exhaust,
                                                                                     row.T1);
            EXPECT_LE(std::fabs(balance), 1e-9 * MLCV);
            // The pumping loop: imep_net = imep - pmep to rounding; a throttled
            // intake loses work.
            EXPECT_NEAR(row.imep_net_bar, row.imep_bar - row.pmep_bar, 1e-13 * row.imep_bar);
            EXPECT_NEAR(row.pmep_bar, 1.0 - P1, 1e-7);
            if (P1 < 1.0) {
              EXPECT_LT(row.efficiency_net, row.efficiency);
            } else {
              EXPECT_EQ(row.efficiency_net, row.efficiency);
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(rows, 7 * 7 * 5 * 3 * 8);
  EXPECT_EQ(noted, 0);
}

// A row of the gas exchange is the row of its residual fraction and T1
// given, to the bit: its last cycle is a whole one.
TEST(GasExchange, ARowIsTheRowOfItsResidualAndT1Given) {
  for (const char* name : {"PETROL", "E10"}) {
    const Fuel fuel = sweepFuel(name);
    for (bool constant_pressure : {false, true}) {
      for (Products products : kEveryProducts) {
        for (double phi : {0.8, 1.2}) {
          CycleInputs conditions = conditionsAt(0.4, 300.0, 10.0);
          conditions.constant_pressure = constant_pressure;
          conditions.egr_fraction = 0.1;
          const SweepRow exchanged = sweepPass(fuel, rowSpec(conditions, phi, products, cycleWith(true)));
          ASSERT_TRUE(exchanged.valid) << exchanged.notes;
          conditions.residual_fraction = exchanged.residual;
          conditions.T1 = exchanged.T1;
          const SweepRow given = sweepPass(fuel, rowSpec(conditions, phi, products, cycleWith(false)));
          SCOPED_TRACE(std::string(name) + " " + productsWord(products) + " phi " + std::to_string(phi));
          expectSameRow(exchanged, given);
          EXPECT_EQ(exchanged.x_burned_charge, given.x_burned_charge);
          EXPECT_EQ(exchanged.imep_net_bar, given.imep_net_bar);
          EXPECT_EQ(exchanged.efficiency_net, given.efficiency_net);
        }
      }
    }
  }
}

// The gas exchange and given fractions with --index isentropic and --lambda:
// each model's exchange converges and its intake mixing balances, the row is
// that of its residual and T1 given, and its state 2 is on the isentrope of
// the whole charge, burned gas and all, on the row's own data (six-species
// table or full data); lambda 1.25 is phi 0.8's row.
TEST(GasExchange, TakesTheIsentropeAndLambda) {
  const Fuel fuel = sweepFuel("PETROL");
  const FuelProperties& f = fuel.properties;
  const double MLCV = f.molar_mass * f.lcv * 1000.0;
  const eq::FuelFormula formula = fuelFormula(fuel);
  for (Products products : kEveryProducts) {
    for (double P1_bar : {0.4, 1.0}) {
      SCOPED_TRACE(std::string(productsWord(products)) + " P1 " + std::to_string(P1_bar));
      CycleInputs conditions = conditionsAt(P1_bar, 300.0, 10.0);
      conditions.isentropic_compression = true;
      conditions.egr_fraction = 0.1;
      RowSpec spec = rowSpec(conditions, 0.8, products, cycleWith(true));
      setRatio(spec, 1.25, true);
      const SweepRow row = sweepPass(fuel, spec);
      ASSERT_TRUE(row.valid) << row.notes;
      EXPECT_EQ(row.lambda, 1.25);
      EXPECT_GT(row.residual, 0.0);
      EXPECT_GT(row.T1, 300.0);
      expectSameRow(row, sweepPass(fuel, rowSpec(conditions, 0.8, products, cycleWith(true))));
      const ex::Setting setting = exchangeSetting(conditions, cycleWith(true));
      const double balance =
          products == Products::full
              ? ex::FullGas(f, formula, 0.8, setting).mixingBalance(row.residual, row.T_exhaust, row.T1)
              : ex::SixSpeciesGas(f, fuel.species, 0.8, setting).mixingBalance(row.residual, row.T_exhaust, row.T1);
      EXPECT_LE(std::fabs(balance), 1e-9 * MLCV);

      // The row of its residual and T1 given, to the bit.
      conditions.residual_fraction = row.residual;
      conditions.T1 = row.T1;
      RowSpec given_spec = rowSpec(conditions, 0.8, products, cycleWith(false));
      setRatio(given_spec, 1.25, true);
      expectSameRow(row, sweepPass(fuel, given_spec));

      // State 2 on the whole charge's isentrope.
      CycleState s;
      static_cast<CycleInputs&>(s) = conditions;
      s.phi = 0.8;
      prepareCharge(s, f);
      ASSERT_GT(s.x_charge[kCO2], 0.0);
      const double V2 = s.V1 / 10.0;
      EXPECT_EQ(row.V2, V2);
      if (products == Products::full) {
        const eq::FrozenCharge charge = eq::frozenCharge(formula, s.charge);
        const double S1 = eq::chargeEntropy(formula, charge, s.T1, s.V1);
        EXPECT_NEAR(eq::chargeEntropy(formula, charge, row.T2, V2), S1, 1e-12 * std::fabs(S1));
      } else {
        const double S1 = productEntropy(fuel.species, s.x_charge, s.n_charge, s.T1, s.V1);
        EXPECT_NEAR(productEntropy(fuel.species, s.x_charge, s.n_charge, row.T2, V2), S1, 1e-12 * std::fabs(S1));
      }
    }
  }
}

// With a frozen or a polytropic expansion the exhaust is blown down from
// that expansion's state 4: the row's T_exhaust is its own T4 and P4's.
TEST(GasExchange, BlowsDownFromTheRowsOwnStateFour) {
  const Fuel fuel = sweepFuel("PETROL");
  for (int expansion = 0; expansion < 3; ++expansion) {
    for (Products products : kEveryProducts) {
      const CycleInputs conditions = conditionsAt(0.5, 300.0, 9.0);
      SweepCycle cycle = cycleWith(true);
      cycle.expansion.frozen = expansion == 1;
      if (expansion == 2) cycle.expansion.polytropic_index = 1.28;
      const SweepRow row = sweepPass(fuel, rowSpec(conditions, 0.9, products, cycle));
      SCOPED_TRACE(std::string(productsWord(products)) + " expansion " + std::to_string(expansion));
      ASSERT_TRUE(row.valid) << row.notes;
      const ex::StateFour four{row.T4, row.P4_bar / single(1.0e-5f)};
      const ex::Setting setting = exchangeSetting(conditions, cycle);
      const std::optional<double> T_e =
          products == Products::full ? ex::FullGas(fuel.properties, fuelFormula(fuel), 0.9, setting).exhaustTemperature(four)
                                     : ex::SixSpeciesGas(fuel.properties, fuel.species, 0.9, setting).exhaustTemperature(four);
      ASSERT_TRUE(T_e);
      EXPECT_NEAR(*T_e, row.T_exhaust, 1e-6);
    }
  }
}

// A whole run with the charge's options at nothing writes today's table in
// every column it had, cell for cell, beside the charge's own columns.
TEST(ChargeRuns, TheOptionsAtNothingKeepTodaysColumns) {
  using namespace sweep_run;
  WorkDir dir;
  const std::vector<std::string> plain = {"--fuel",          "PETROL,METHANE", "--phi",         "0.6:1.6:0.2",
                                          "--dissociation", "all",            "--cycle",       "--compression-ratio",
                                          "8,10",           "--mode",         "volume"};
  std::vector<std::string> zero = plain;
  for (const char* arg : {"--residual", "0", "--egr", "0"}) zero.push_back(arg);
  const RunResult a = run(ADIABAT_SWEEP_PROGRAM, plain, dir.path());
  const RunResult b = run(ADIABAT_SWEEP_PROGRAM, zero, dir.path());
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(a.err + b.err, "");
  const auto today = csvRows(a.out), with = csvRows(b.out);
  ASSERT_EQ(today.size(), with.size());
  for (std::size_t i = 0; i < today.size(); ++i) {
    for (const auto& [column, cell] : today[i]) EXPECT_EQ(with[i].at(column), cell) << "row " << i << " " << column;
    EXPECT_EQ(with[i].size(), today[i].size() + 7);  // residual, egr, P_exhaust_bar, x_burned_charge, the pumping three
    EXPECT_EQ(with[i].at("residual"), "0");
    EXPECT_EQ(with[i].at("egr"), "0");
  }
}

}  // namespace
}  // namespace adiabat
