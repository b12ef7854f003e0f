// The full equilibrium: the data against published anchors, equilibria by
// their element balances and equilibrium constants, heat capacities against
// finite differences, the flame temperature of methane, the expansion's
// entropy and work, and convergence over the states a sweep reaches.
#include "equilibrium/combustion.h"
#include "equilibrium/equilibrium.h"
#include "equilibrium/expansion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/reactions.h"

namespace adiabat::equilibrium {
namespace {

// Fuels as formulas: calorific value, molar mass and vapour polynomial as
// the program's library holds them (ethanol and hydrogen: typical values).
FuelFormula methane() { return {1, 4, 0, 50144, 16, {7780, 41.3, -0.0103, 1.35e-6}}; }
FuelFormula petrol() { return {8, 17, 0, 44300, 113, {-10800, 354, -0.132, 2.12e-5}}; }
FuelFormula hydrogen() { return {0, 2, 0, 120000, 2, {20000, 0, 0, 0}}; }
FuelFormula ethanol() { return {2, 6, 1, 26800, 46, {5000, 100, -0.03, 0}}; }

double richest(const FuelFormula& f) { return f.carbon > 0.0 ? 2.0 * f.stoichO2() / f.carbon : 5.0; }

std::string describe(const char* what, double T, double x, double phi) {
  return std::string(what) + " T=" + std::to_string(T) + " x=" + std::to_string(x) + " phi=" + std::to_string(phi);
}

TEST(SpeciesData, StandardEnthalpiesAndEntropiesMatchPublishedValues) {
  struct Case {
    int species;
    double h298;  // MJ/kmol
    double s298;  // kJ/(kmol K)
  };
  // Standard enthalpies of formation and entropies at 298.15 K, 1 atm (JANAF;
  // NO's enthalpy from the Active Thermochemical Tables).
  const Case cases[] = {{kCO2, -393.52, 213.79}, {kCO, -110.53, 197.66}, {kH2O, -241.83, 188.84},
                        {kH2, 0.0, 130.68},      {kO2, 0.0, 205.15},    {kN2, 0.0, 191.61},
                        {kH, 218.0, 114.72},     {kO, 249.18, 161.06},  {kN, 472.68, 153.30},
                        {kNO, 91.1, 210.76},    {kOH, 39.0, 183.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(kSpeciesTable[c.species].name);
    EXPECT_NEAR(enthalpy(c.species, 298.15) / 1e6, c.h298, 0.35);
    EXPECT_NEAR(entropy(c.species, 298.15) / 1e3, c.s298, 0.3);
  }
}

TEST(SpeciesData, TheTwoRangesMeetAtTheirCommonTemperature) {
  const double below = std::nextafter(kTmid, 0.0);
  for (int j = 0; j < kSpeciesCount; ++j) {
    SCOPED_TRACE(kSpeciesTable[j].name);
    const SpeciesProperties lo = speciesProperties(j, below), hi = speciesProperties(j, kTmid);
    EXPECT_NEAR(lo.cp, hi.cp, 2e-3 * hi.cp);
    EXPECT_NEAR(lo.h, hi.h, 2e-4 * std::fabs(hi.h) + 2e3);
    EXPECT_NEAR(lo.s, hi.s, 2e-4 * hi.s);
  }
}

TEST(SpeciesData, HeatCapacitiesAreTheDerivativesOfEnergyAndEnthalpy) {
  for (int j = 0; j < kSpeciesCount; ++j) {
    for (double T : {250.0, 700.0, 1500.0, 3000.0}) {
      SCOPED_TRACE(describe(kSpeciesTable[j].name, T, 0, 0));
      const double dT = 1e-2;
      EXPECT_NEAR(cp(j, T), (enthalpy(j, T + dT) - enthalpy(j, T - dT)) / (2 * dT), 1e-6 * cp(j, T));
      EXPECT_NEAR(cv(j, T), (internalEnergy(j, T + dT) - internalEnergy(j, T - dT)) / (2 * dT), 1e-6 * cv(j, T));
      EXPECT_NEAR(cp(j, T) / T, (entropy(j, T + dT) - entropy(j, T - dT)) / (2 * dT), 1e-6 * cp(j, T) / T);
    }
  }
}

// Checks an equilibrium by its invariants: the element balances and every
// reaction whose species are present.
void expectEquilibrium(const Equilibrium& eq, const ElementAmounts& b) {
  ASSERT_TRUE(eq.ok()) << statusText(eq.status);
  const ElementAmounts held = elementAmounts(eq.n);
  for (int e = 0; e < kElementCount; ++e) {
    if (b[e] == 0.0)
      EXPECT_EQ(held[e], 0.0);
    else
      EXPECT_NEAR(held[e], b[e], 1e-12 * b[e]) << "element " << e;
  }
  for (const adiabat_test::Reaction& r : adiabat_test::reactions()) {
    const double off = adiabat_test::lnQuotientOverK(r, eq.n, eq.T, eq.V);
    if (!std::isnan(off)) {
      EXPECT_NEAR(off, 0.0, 1e-10) << r.name;
    }
  }
}

struct Mixture {
  const char* name;
  FuelFormula fuel;
};
std::vector<Mixture> mixtures() {
  return {{"methane", methane()}, {"petrol", petrol()}, {"hydrogen", hydrogen()}, {"ethanol", ethanol()}};
}

std::vector<double> ratios(const FuelFormula& fuel) {
  std::vector<double> phis = {0.3, 0.7, 1.0, 1.3, 2.0};
  const double top = richest(fuel);
  phis.push_back(top * (1.0 - 1e-6));
  phis.push_back(top);
  return phis;
}

// Every state of the grid converges from a cold start and is an equilibrium:
// T 250 to 3500 K, 0.1 to 300 bar, lean to the richest ratio, with and without
// carbon, with oxygen in the fuel, at (T, P) and at the (T, V) of the same state.
TEST(Equilibrium, ConvergesToTheEquilibriumOverTheGrid) {
  for (const Mixture& m : mixtures()) {
    for (double phi : ratios(m.fuel)) {
      const ElementAmounts b = chargeOf(m.fuel, phi, 300.0).b;
      for (double T : {250.0, 600.0, 999.0, 1000.0, 1500.0, 2200.0, 2900.0, 3500.0}) {
        for (double bar : {0.1, 1.0, 30.0, 300.0}) {
          SCOPED_TRACE(describe(m.name, T, bar, phi));
          const Equilibrium tp = equilibriumTP(b, T, bar * 1e5);
          expectEquilibrium(tp, b);
          EXPECT_NEAR(tp.P * tp.V, tp.n_total * kR * T, 1e-12 * tp.P * tp.V);
          const Equilibrium tv = equilibriumTV(b, T, tp.V);
          expectEquilibrium(tv, b);
          // A start far from the solution is abandoned for a cold start.
          const Potentials wrong{{150.0, -120.0, 60.0, -300.0}, 8.0, true};
          expectEquilibrium(equilibriumTP(b, T, bar * 1e5, &wrong), b);
          expectEquilibrium(equilibriumTV(b, T, tp.V, &wrong), b);
          for (int j = 0; j < kSpeciesCount; ++j) EXPECT_NEAR(tv.n[j], tp.n[j], 1e-9 * tp.n_total);
          if (m.fuel.carbon == 0.0) {
            EXPECT_EQ(tv.n[kCO2] + tv.n[kCO], 0.0);
          }
        }
      }
    }
  }
}

// Solutions that start from their neighbour's potentials, up and down in T,
// reach the same equilibrium in a few iterations.
TEST(Equilibrium, WarmStartsFromANeighbourConvergeQuickly) {
  const ElementAmounts b = chargeOf(petrol(), 1.1, 300.0).b;
  for (bool pressure : {false, true}) {
    for (double step : {25.0, -25.0}) {
      Equilibrium eq = pressure ? equilibriumTP(b, step > 0 ? 300.0 : 3500.0, 40e5)
                                : equilibriumTV(b, step > 0 ? 300.0 : 3500.0, 0.05);
      ASSERT_TRUE(eq.ok());
      for (int i = 0; i < 120; ++i) {
        const double T = eq.T + step;
        const Potentials p = predictedPotentials(eq, T);
        eq = pressure ? equilibriumTP(b, T, 40e5, &p) : equilibriumTV(b, T, 0.05, &p);
        SCOPED_TRACE(describe(pressure ? "TP" : "TV", T, step, 1.1));
        expectEquilibrium(eq, b);
        EXPECT_LE(eq.iterations, 6);
      }
    }
  }
}

TEST(Equilibrium, FailsLoudlyOutsideItsDomain) {
  const ElementAmounts b = chargeOf(methane(), 1.0, 300.0).b;
  EXPECT_EQ(equilibriumTV(b, 3600.0, 1.0).status, Status::aboveData);
  EXPECT_EQ(equilibriumTV(b, 150.0, 1.0).status, Status::belowData);
  EXPECT_EQ(equilibriumTV(b, NAN, 1.0).status, Status::noSolution);
  EXPECT_EQ(equilibriumTV(b, 2000.0, -1.0).status, Status::noSolution);
  EXPECT_EQ(equilibriumTV(chargeOf(methane(), 4.01, 300.0).b, 2000.0, 1.0).status, Status::noSolution);
  EXPECT_EQ(equilibriumTP(ElementAmounts{}, 2000.0, 1e5).status, Status::noSolution);
  EXPECT_STRNE(statusText(Status::notConverged), "");
  EXPECT_STREQ(statusText(Status::converged), "");
}

// The reacting mixture's heat capacities against finite differences of U at
// constant V and of H at constant P.
TEST(Equilibrium, HeatCapacitiesOfTheReactingMixtureAreDerivatives) {
  for (const Mixture& m : mixtures()) {
    for (double phi : {0.5, 1.0, 1.6}) {
      const ElementAmounts b = chargeOf(m.fuel, phi, 300.0).b;
      for (double T : {400.0, 1200.0, 2000.0, 2600.0, 3200.0}) {
        SCOPED_TRACE(describe(m.name, T, 0, phi));
        const double dT = 1e-2;
        const Equilibrium tv = equilibriumTV(b, T, 0.1);
        const double dU = equilibriumTV(b, T + dT, 0.1).U - equilibriumTV(b, T - dT, 0.1).U;
        EXPECT_NEAR(tv.Cv, dU / (2 * dT), 1e-6 * tv.Cv);
        const Equilibrium tp = equilibriumTP(b, T, 20e5);
        const double dH = equilibriumTP(b, T + dT, 20e5).H - equilibriumTP(b, T - dT, 20e5).H;
        EXPECT_NEAR(tp.Cp, dH / (2 * dT), 1e-6 * tp.Cp);
        EXPECT_GE(tv.Cv, frozenCv(tv.n, T) * (1.0 - 1e-12));
      }
    }
  }
}

// The shifts of a (T, V) solution with T and ln V keep its elements: sum_j
// a_je dn_j/dT = 0 and sum_j a_je n_j (1 + a_j . dpi/dln V) = 0, with the
// reacting Cv = dU/dT (central differences) and at least the frozen one.
void expectShiftsKeepTheElements(const Equilibrium& eq, const ElementAmounts& b) {
  ASSERT_TRUE(eq.dpotentials_dT.set);
  ASSERT_TRUE(eq.dpotentials_dlnV_set);
  ElementAmounts by_T{}, by_V{};
  for (int j = 0; j < kSpeciesCount; ++j) {
    ASSERT_TRUE(std::isfinite(eq.dn_dT[j])) << kSpeciesTable[j].name;
    double shift = 1.0;
    for (int e = 0; e < kElementCount; ++e) shift += kSpeciesTable[j].atoms[e] * eq.dpotentials_dlnV[e];
    for (int e = 0; e < kElementCount; ++e) {
      by_T[e] += kSpeciesTable[j].atoms[e] * eq.dn_dT[j];
      by_V[e] += kSpeciesTable[j].atoms[e] * eq.n[j] * shift;
    }
  }
  for (int e = 0; e < kElementCount; ++e) {
    EXPECT_LE(std::fabs(by_T[e]), 1e-12 * b[e] / eq.T) << "element " << e << " with T";
    EXPECT_LE(std::fabs(by_V[e]), 1e-12 * b[e]) << "element " << e << " with ln V";
  }
  const double dT = 1e-2;
  const double dU = equilibriumTV(b, eq.T + dT, eq.V, &eq.potentials).U - equilibriumTV(b, eq.T - dT, eq.V, &eq.potentials).U;
  EXPECT_NEAR(eq.Cv, dU / (2 * dT), 1e-6 * eq.Cv);
  EXPECT_GE(eq.Cv, frozenCv(eq.n, eq.T) * (1.0 - 1e-12));
}

// Cold stoichiometric products, where the oxygen beyond CO2 and H2O rests on
// H2, O2 and CO at 1e-16 kmol and below (the Jacobian's condition past 1e17),
// followed down in T from 700 K to 300 K as an expansion's states are, each
// started from the last: every solution is an equilibrium whose shifts with
// T and ln V keep its elements, at the volumes of an expansion stroke of
// compression ratio 1000 (0.26 to 262 m^3 for 10.5 kmol).
TEST(Equilibrium, ColdStoichiometricSolutionsShiftWithTemperatureAndVolumeKeepingTheirElements) {
  for (const Mixture& m : mixtures()) {
    const ElementAmounts b = chargeOf(m.fuel, 1.0, 300.0).b;
    for (double V : {0.26, 20.0, 262.0}) {
      Equilibrium eq = equilibriumTV(b, 700.0, V);
      for (double T = 700.0; T >= 300.0; T *= 0.97) {
        SCOPED_TRACE(describe(m.name, T, V, 1.0));
        const Potentials start = predictedPotentials(eq, T);
        eq = equilibriumTV(b, T, V, &start);
        expectEquilibrium(eq, b);
        expectShiftsKeepTheElements(eq, b);
      }
    }
  }
}

// Methane and air (O2 + 3.76 N2) at phi 1, 298.15 K and 1 atm burnt at
// constant pressure, the fuel's enthalpy from the same data set (CH4 of
// GRI-Mech 3.0): 2224.6 K.
TEST(Combustion, MethaneAirFlameTemperature) {
  const std::array<double, 7> ch4 = {5.14987613, -0.0136709788, 4.91800599e-05, -4.84743026e-08,
                                     1.66693956e-11, -1.02466476e+04, -4.64130376};
  const double T = 298.15;
  const double h_ch4 =
      kR * (ch4[5] + T * (ch4[0] + T * (ch4[1] / 2 + T * (ch4[2] / 3 + T * (ch4[3] / 4 + T * ch4[4] / 5)))));
  Charge charge;
  charge.b = {1.0, 4.0, 4.0, 2.0 * 2.0 * 3.76};
  charge.n = 1.0 + 2.0 * 4.76;
  const double H = h_ch4 + 2.0 * (enthalpy(kO2, T) + 3.76 * enthalpy(kN2, T));
  charge.U = H - charge.n * kR * T;
  const Combustion c = burnConstantPressure(charge, T, 101325.0);
  ASSERT_EQ(c.status, Status::converged);
  EXPECT_NEAR(c.products.T, 2224.6, 0.5);
  EXPECT_NEAR(c.products.H, H, 1e-9 * std::fabs(H) + 1e-3);
  expectEquilibrium(c.products, charge.b);
}

// State 2 of a cycle from 1 bar and 300 K compressed with index 1.3.
struct State2 {
  double T2, P2, V2, V1;
};
State2 compressed(const Charge& charge, double r) {
  const double P1 = 1e5, T1 = 300.0;
  const double V1 = charge.n * kR * T1 / P1;
  return {T1 * std::pow(r, 0.3), P1 * std::pow(r, 1.3), V1 / r, V1};
}

// Every combustion over the fuels, ratios and compression ratios converges,
// meets its energy balance and is an equilibrium, and its shifting expansion
// ends on S3 with an efficiency below the air-standard cycle's; the charge's
// energy ties to the calorific value.
TEST(Combustion, ConvergesAndExpandsOverFuelsRatiosAndCompressionRatios) {
  for (const Mixture& m : mixtures()) {
    const FuelFormula& f = m.fuel;
    // The heat released at 298.15 K at constant pressure, the water as
    // vapour, is M LCV: the fuel vapour's enthalpy is its internal energy
    // and R T.
    Amounts products{};
    products[kCO2] = f.carbon;
    products[kH2O] = f.hydrogen / 2;
    Amounts o2{};
    o2[kO2] = f.stoichO2();
    const double h_fuel = fuelInternalEnergy(f, 298.15) + kR * 298.15;
    const double released = h_fuel + mixtureEnthalpy(o2, 298.15) - mixtureEnthalpy(products, 298.15);
    EXPECT_NEAR(released, f.molar_mass * f.lcv * 1000.0, 1e-9 * released);
    // At constant volume it is more by R T for each kmol the reaction adds
    // (C + H/2 - 1 - s): nothing for methane, R T for propane.
    const double released_at_volume = fuelInternalEnergy(f, 298.15) + mixtureInternalEnergy(o2, 298.15) -
                                       mixtureInternalEnergy(products, 298.15);
    const double added = ((f.carbon + f.hydrogen / 2) - 1.0) - f.stoichO2();
    EXPECT_NEAR(released_at_volume - released, added * kR * 298.15, 1e-9 * released);
    for (bool pressure : {false, true}) {
      Combustion last;
      for (double phi = 0.3; phi <= richest(f) + 1e-9; phi += 0.1) {
        for (double r : {6.0, 8.0, 12.0}) {
          SCOPED_TRACE(describe(m.name, r, pressure, phi));
          const Charge charge = chargeOf(f, phi, 300.0);
          const State2 s = compressed(charge, r);
          const Charge hot = chargeOf(f, phi, s.T2);
          const Combustion c = pressure ? burnConstantPressure(hot, s.T2, s.P2, &last)
                                        : burnConstantVolume(hot, s.V2, &last);
          ASSERT_EQ(c.status, Status::converged) << statusText(c.status);
          const double target = pressure ? hot.U + hot.n * kR * s.T2 : hot.U;
          EXPECT_NEAR(pressure ? c.products.H : c.products.U, target, 1e-9 * std::fabs(target) + 1e-2);
          expectEquilibrium(c.products, hot.b);
          EXPECT_GT(c.products.T, s.T2);
          last = c;
          // The expansion to V1 and the cycle's efficiency, between 0 and the air-standard cycle's.
          const ExpansionPath path = expansionPath(c.products, s.V1, gas::Composition::shifting);
          const ExpansionEnd end = expansionEnd(path);
          ASSERT_EQ(end.state4.status, Status::converged) << statusText(end.state4.status);
          EXPECT_NEAR(end.state4.S, path.S3, 1e-12 * path.S3);
          EXPECT_LT(end.state4.T, c.products.T);
          const double W12 = (s.P2 * s.V2 - 1e5 * s.V1) / 0.3;
          const double W23 = pressure ? c.products.P * (c.products.V - s.V2) : 0.0;
          const double efficiency = (end.W34 + W23 - W12) / (f.molar_mass * f.lcv * 1000.0);
          EXPECT_GT(efficiency, 0.0);
          EXPECT_LT(efficiency, 1.0 - std::pow(r, -0.4));
        }
      }
    }
  }
}

// A charge diluted with burned gas holds that gas's elements, amount and
// energy beside the fresh charge's, and burns cooler (the same heat in more
// gas), its products holding every element of both.
TEST(Combustion, BurnedGasInTheChargeDilutesIt) {
  const FuelFormula f = petrol();
  const double T2 = 650.0, V2 = 30.0;
  const gas::ChargeComposition fresh{1.0, 1.0, {}};
  gas::ChargeComposition diluted = fresh;
  diluted.burned = {1.6, 0.0, 1.7, 0.0, 0.0, 9.2};  // a fifth of its own products
  const Charge a = chargeOf(f, fresh, T2), b = chargeOf(f, diluted, T2);
  Amounts burned{};
  for (int j = 0; j < gas::kBurnedSpeciesCount; ++j) burned[j] = diluted.burned[j];
  const ElementAmounts extra = elementAmounts(burned);
  for (int e = 0; e < kElementCount; ++e) EXPECT_NEAR(b.b[e], a.b[e] + extra[e], 1e-14 * b.b[e]) << e;
  EXPECT_NEAR(b.n, a.n + totalAmount(burned), 1e-14 * b.n);
  EXPECT_NEAR(b.U, a.U + mixtureInternalEnergy(burned, T2), 1e-12 * std::fabs(b.U));
  const Charge same = chargeOf(f, 1.0, T2);
  EXPECT_EQ(same.U, a.U);
  EXPECT_EQ(same.n, a.n);
  const Combustion hot = burnConstantVolume(a, V2), cool = burnConstantVolume(b, V2);
  ASSERT_TRUE(hot.products.ok() && cool.products.ok());
  EXPECT_LT(cool.products.T, hot.products.T - 100.0);
  expectEquilibrium(cool.products, b.b);
}

// From the complete-combustion start the search ends on the same state as
// from the flame guess and a cold start, over the fuels (hydrogen and
// ethanol too), the ratios to the richest and both modes, in fewer
// temperature steps and solver iterations on the whole; the start lies
// between T2 and the data's top.
TEST(Combustion, TheCompleteCombustionStartEndsOnTheSameState) {
  struct Work : EquilibriumObserver {
    int iterations = 0;
    void solved(const Equilibrium& s) override { iterations += s.iterations; }
  } from_guess, from_start;
  int steps_guess = 0, steps_start = 0;
  for (const Mixture& m : mixtures())
    for (bool pressure : {false, true})
      for (double phi : ratios(m.fuel))
        for (double r : {6.0, 12.0}) {
          SCOPED_TRACE(describe(m.name, r, pressure ? 1 : 0, phi));
          const State2 s = compressed(chargeOf(m.fuel, phi, 300.0), r);
          const Charge hot = chargeOf(m.fuel, phi, s.T2);
          const CombustionStart start = combustionStart(hot, s.T2, pressure ? s.P2 : s.V2, pressure);
          ASSERT_TRUE(start.potentials.set);
          EXPECT_GT(start.T, s.T2);
          EXPECT_LE(start.T, kTmax);
          const Combustion a = pressure ? burnConstantPressure(hot, s.T2, s.P2, nullptr, &from_guess)
                                        : burnConstantVolume(hot, s.V2, nullptr, &from_guess);
          const Combustion b = pressure ? burnConstantPressure(hot, s.T2, s.P2, start, &from_start)
                                        : burnConstantVolume(hot, s.V2, start, &from_start);
          ASSERT_EQ(b.status, Status::converged) << statusText(b.status);
          EXPECT_NEAR(b.products.T, a.products.T, 1e-9 * a.products.T);
          for (int j = 0; j < kSpeciesCount; ++j)
            EXPECT_NEAR(b.products.n[j], a.products.n[j], 1e-8 * a.products.n_total) << kSpeciesTable[j].name;
          expectEquilibrium(b.products, hot.b);
          steps_guess += a.steps;
          steps_start += b.steps;
        }
  EXPECT_LT(steps_start, steps_guess);
  EXPECT_LT(from_start.iterations, from_guess.iterations);
  std::printf("temperature steps %d against %d, iterations %d against %d\n", steps_start, steps_guess,
              from_start.iterations, from_guess.iterations);
}

TEST(Combustion, AChargeBeyondTheDataFailsLoudly) {
  Charge charge = chargeOf(methane(), 1.0, 300.0);
  charge.U += 1e9;
  EXPECT_EQ(burnConstantVolume(charge, 0.1).status, Status::aboveData);
  charge.U -= 3e9;
  EXPECT_EQ(burnConstantVolume(charge, 0.1).status, Status::belowData);
  EXPECT_EQ(burnConstantVolume(chargeOf(methane(), 4.2, 300.0), 0.1).status, Status::noSolution);
}

// Petrol at CR 8 and phi 1 from 1 bar and 300 K, constant volume: state 3.
Combustion petrolState3(State2& s) {
  const Charge cold = chargeOf(petrol(), 1.0, 300.0);
  s = compressed(cold, 8.0);
  return burnConstantVolume(chargeOf(petrol(), 1.0, s.T2), s.V2);
}

// The state at V on the path (the one search, gas/path.h), started from
// `near` (none: from state 3).
Equilibrium stateOnPath(const ExpansionPath& path, double V, const Equilibrium* near = nullptr) {
  FullProducts::Chain chain;
  if (near) {
    chain.has_near = true;
    chain.near = *near;
  }
  return gas::stateOnPath(path, V, chain).value();
}

// The shifting isentrope keeps S3; its work U3 - U4 is the integral of P dV
// along it (Simpson's rule in ln V).
TEST(Expansion, ShiftingIsentropeKeepsEntropyAndItsWorkIsTheIntegralOfPdV) {
  State2 s;
  const Combustion c = petrolState3(s);
  ASSERT_EQ(c.status, Status::converged);
  const ExpansionPath path = expansionPath(c.products, s.V1, gas::Composition::shifting);
  const ExpansionEnd end = expansionEnd(path);
  ASSERT_EQ(end.state4.status, Status::converged);
  EXPECT_NEAR(end.state4.S, path.S3, 1e-12 * path.S3);
  EXPECT_NEAR(mixtureEntropy(end.state4.n, end.state4.T, s.V1), path.S3, 1e-12 * path.S3);
  expectEquilibrium(end.state4, elementAmounts(c.products.n));
  ASSERT_GT(end.state4.T, kTmid);  // one polynomial range all the way

  const int intervals = 400;
  const double a = std::log(c.products.V), h = (std::log(s.V1) - a) / intervals;
  double sum = 0.0;
  Equilibrium near = c.products;
  for (int i = 0; i <= intervals; ++i) {
    const Equilibrium st = stateOnPath(path, std::exp(a + i * h), i == 0 ? nullptr : &near);
    ASSERT_TRUE(st.ok());
    const double w = (i == 0 || i == intervals) ? 1.0 : (i % 2 ? 4.0 : 2.0);
    sum += w * st.P * st.V;
    near = st;
  }
  const double integral = sum * h / 3.0;
  EXPECT_NEAR(end.W34, integral, 1e-9 * integral);
}

// Frozen and shifting expansions start from the same state 3; the shifting
// one, recombining as it cools, keeps its pressure up better.
TEST(Expansion, FrozenAndShiftingAgreeAtTheFirstStep) {
  State2 s;
  const Combustion c = petrolState3(s);
  const ExpansionPath shifting = expansionPath(c.products, s.V1, gas::Composition::shifting);
  const ExpansionPath frozen = expansionPath(c.products, s.V1, gas::Composition::frozen);
  const double V3 = c.products.V;
  for (const ExpansionPath* path : {&shifting, &frozen}) {
    const Equilibrium at3 = stateOnPath(*path, V3);
    ASSERT_TRUE(at3.ok());
    EXPECT_NEAR(at3.T, c.products.T, 1e-9 * c.products.T);
    EXPECT_NEAR(at3.P, c.products.P, 1e-9 * c.products.P);
  }
  const double V = V3 * 1.001;
  const Equilibrium fs = stateOnPath(shifting, V), ff = stateOnPath(frozen, V);
  EXPECT_GT(fs.P, ff.P);
  EXPECT_NEAR(fs.P, ff.P, 1e-4 * ff.P);
  const ExpansionEnd es = expansionEnd(shifting), ef = expansionEnd(frozen);
  EXPECT_NEAR(ef.state4.S, frozen.S3, 1e-12 * frozen.S3);
  EXPECT_GT(es.W34, ef.W34);
  for (int j = 0; j < kSpeciesCount; ++j) EXPECT_EQ(ef.state4.n[j], c.products.n[j]);
}

// A polytropic expansion ends on P V^m = P3 V3^m with its work in closed form.
TEST(Expansion, PolytropicEndsOnItsLaw) {
  State2 s;
  const Combustion c = petrolState3(s);
  for (gas::Composition law : {gas::Composition::shifting, gas::Composition::frozen}) {
    for (double m : {1.0, 1.3}) {
      const ExpansionPath path = expansionPath(c.products, s.V1, law, m);
      const ExpansionEnd end = expansionEnd(path);
      ASSERT_EQ(end.state4.status, Status::converged);
      const double P4 = c.products.P * std::pow(c.products.V / s.V1, m);
      EXPECT_NEAR(end.state4.P, P4, 1e-12 * P4);
      EXPECT_NEAR(end.state4.n_total * kR * end.state4.T, P4 * s.V1, 1e-9 * P4 * s.V1);
    }
  }
}

class Counting : public EquilibriumObserver {
 public:
  int starts = 0, iterations = 0, solutions = 0, temperature_steps = 0;
  EquilibriumIteration last;
  void start(const ElementAmounts&, double, double, bool) override { ++starts; }
  void iteration(const EquilibriumIteration& it) override {
    ++iterations;
    last = it;
  }
  void solved(const Equilibrium&) override { ++solutions; }
  void temperatureStep(const TemperatureStep&) override { ++temperature_steps; }
};

TEST(Observer, SeesEverySolutionItsIterationsAndTheTemperatureSteps) {
  Counting seen;
  const Charge charge = chargeOf(methane(), 1.0, 600.0);
  const Combustion c = burnConstantVolume(charge, 0.05, nullptr, &seen);
  ASSERT_EQ(c.status, Status::converged);
  EXPECT_EQ(seen.starts, seen.solutions);
  EXPECT_EQ(seen.temperature_steps + 1, seen.solutions);  // the last step's state is solved too
  EXPECT_GE(seen.iterations, seen.solutions);
  EXPECT_EQ(seen.last.count, 4);
  for (int i = 0; i < seen.last.count; ++i)
    EXPECT_LE(std::fabs(seen.last.residual[i]), 1e-12 * charge.b[seen.last.element[i]]);
}

}  // namespace
}  // namespace adiabat::equilibrium
