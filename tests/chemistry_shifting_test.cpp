// Unit tests of the combustion chemistry: the shifting equilibrium, the
// entropy, fuels with oxygen atoms and the bisection replayed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "numeric/bisection.h"
#include "chemistry/chemistry.h"
#include "chemistry/dissociation.h"
#include "tests/chemistry_cases.h"
#include "tests/element_balances.h"

namespace adiabat {
namespace {

using namespace chemistry_cases;

// ---------------------------------------------------------------- shifting equilibrium

const FuelProperties kPropane = makeFuel(3.0, 8.0, 5.0);

// Lean to rich, below and across the tables: the CO amount bracketed by the
// balance keeps every element balance and both equilibria to rounding.
TEST(ShiftingEquilibrium, BalancesAndEquilibriaHold) {
  for (const FuelProperties& fuel : {kMethane, kPropane, kOctane, kPetrol, kBenzene}) {
    for (double phi : {0.5, 0.8, 1.0, 1.2, 1.5}) {
      for (double T = 600.0; T <= 4000.0; T += 200.0) {
        for (double V : {5.0, 50.0, 500.0}) {
          SCOPED_TRACE(testing::Message() << "nC " << fuel.carbon_atoms << " phi " << phi << " T " << T << " V "
                                          << V);
          const std::optional<Mixture> m = shiftingEquilibrium(fuel, T, V, phi);
          ASSERT_TRUE(m.has_value());
          const SpeciesVector a = amountsOf(m->x, m->n);
          for (int i = 0; i < 6; ++i) ASSERT_GE(a[i], 0.0) << kSpeciesLabels[i];
          EXPECT_EQ(m->x[kHC], 0.0);
          expectElementBalances(fuel, phi, a);
          expectEquilibria({"", fuel, phi, T, V}, a, 1e-12);
        }
      }
    }
  }
}

// Where PAREQ6 takes the bracketed CO amount, it and the shifting equilibrium
// give the same products to the bit.
TEST(ShiftingEquilibrium, IsPareq6sBracketedBranch) {
  int bracketed = 0;
  for (const FuelProperties& fuel : {kMethane, kPropane, kOctane, kPetrol, kBenzene}) {
    for (int i = 0;; ++i) {
      const double phi = 0.3 + i * 0.05;
      if (phi * fuel.carbon_atoms > 2.0 * fuel.stoich_o2) break;
      for (double T = 1100.0; T <= 4000.0; T += 100.0) {
        for (double V : {0.5, 5.0, 50.0, 500.0}) {
          Dissociated d({"", fuel, phi, T, V});
          if (d.rule != RootRule::bracketedOutside && d.rule != RootRule::bracketedUnbalanced) continue;
          ++bracketed;
          const std::optional<Mixture> m = shiftingEquilibrium(fuel, T, V, phi);
          ASSERT_TRUE(m.has_value());
          ASSERT_EQ(m->n, d.nprod);
          for (int s = 0; s < kSpeciesCount; ++s) ASSERT_EQ(m->x[s], d.x[s]) << kSpeciesLabels[s];
        }
      }
    }
  }
  EXPECT_GT(bracketed, 100);
}

// QUART's tolerance makes PAREQ6's products step as T moves (its entropy
// falls at 184 of these 2000 steps at phi 1.0 and 250 m3); the bisection's CO
// amount moves with T alone, so the entropy rises at every step.
TEST(ShiftingEquilibrium, EntropyRisesSmoothlyWithTemperature) {
  struct Case {
    double phi, V, T;
  };
  for (const Case& c : {Case{1.0, 250.0, 1200.0}, Case{1.0, 30.0, 1200.0}, Case{0.6, 30.0, 1800.0}}) {
    double previous = -kInf;
    for (int i = 0; i <= 2000; ++i) {
      const double T = c.T + 0.001 * i;
      const std::optional<Mixture> m = shiftingEquilibrium(kPetrol, T, c.V, c.phi);
      ASSERT_TRUE(m.has_value());
      const double S = productEntropy(kInitialSpeciesData, m->x, m->n, T, c.V);
      ASSERT_GT(S, previous) << "phi " << c.phi << " V " << c.V << " T " << T;
      previous = S;
    }
  }
}

TEST(ShiftingEquilibrium, RichestRatioBurnsAllCarbonToCarbonMonoxide) {
  // PAREQ6 rejects QUART's root here and brackets nothing: the balance is 0 at y = nC.
  const std::optional<Mixture> m = shiftingEquilibrium(kMethane, 2500.0, 500.0, 4.0);
  ASSERT_TRUE(m.has_value());
  const SpeciesVector a = amountsOf(m->x, m->n);
  expectElementBalances(kMethane, 4.0, a);
  EXPECT_EQ(a[kCO2], 0.0);
  EXPECT_EQ(a[kO2], 0.0);
  EXPECT_NEAR(a[kCO], 1.0, 1e-15);
  EXPECT_NEAR(a[kH2], 2.0, 1e-15);
  EXPECT_NEAR(a[kH2O], 0.0, 1e-15);
  for (const FuelProperties& fuel : {kPropane, kOctane, kPetrol, kBenzene}) {
    const double richest = 2.0 * fuel.stoich_o2 / fuel.carbon_atoms;
    const std::optional<Mixture> r = shiftingEquilibrium(fuel, 2000.0, 50.0, richest);
    ASSERT_TRUE(r.has_value()) << fuel.carbon_atoms;
    expectElementBalances(fuel, richest, amountsOf(r->x, r->n));
  }
}

TEST(ShiftingEquilibrium, NothingWhereNoCarbonMonoxideAmountIsBracketed) {
  EXPECT_FALSE(shiftingEquilibrium(kMethane, 2500.0, 50.0, 4.5).has_value());  // too rich
  EXPECT_FALSE(shiftingEquilibrium(kOctane, kNaN, 50.0, 1.0).has_value());
  EXPECT_FALSE(shiftingEquilibrium(kOctane, 2500.0, kNaN, 1.0).has_value());
  EXPECT_FALSE(shiftingEquilibrium(kOctane, -2500.0, 50.0, 1.0).has_value());
  EXPECT_FALSE(shiftingEquilibrium(kOctane, 2500.0, 0.0, 1.0).has_value());
}

TEST(ShiftingEquilibrium, CarbonFreeFuelTakesPareq6sWaterEquilibrium) {
  for (double phi : {0.6, 1.0, 1.25, 2.0}) {
    for (double T : {900.0, 1500.0, 2500.0, 3600.0}) {
      RecordingReport report;
      SpeciesVector x;
      double nprod = 0.0;
      PAREQ6(kHydrogen, T, 100.0, phi, report, x, nprod);
      const std::optional<Mixture> m = shiftingEquilibrium(kHydrogen, T, 100.0, phi);
      ASSERT_TRUE(m.has_value());
      EXPECT_EQ(m->n, nprod);
      for (int s = 0; s < kSpeciesCount; ++s) EXPECT_EQ(m->x[s], x[s]) << kSpeciesLabels[s];
    }
  }
}

// ---------------------------------------------------------------- entropy

SpeciesVector pure(int j) {
  SpeciesVector x{};
  x[j] = 1.0;
  return x;
}

TEST(Entropy, PureSpeciesAtTheReferenceStateHasItsStandardEntropy) {
  const double T = 298.15, n = 2.5;
  const double V = n * R * T / kStandardPressure;
  for (int j = 0; j < kHC; ++j) {
    expectRelative(speciesEntropy(kInitialSpeciesData, j, T), kStandardEntropy[j], 1e-15, kSpeciesLabels[j]);
    expectRelative(productEntropy(kInitialSpeciesData, pure(j), n, T, V), n * kStandardEntropy[j], 1e-12,
                   kSpeciesLabels[j]);
  }
}

// Mixing gases each at the mixture's pressure adds -R sum n_j ln x_j;
// doubling the volume adds n R ln 2.
TEST(Entropy, MixingAndVolumeTerms) {
  const SpeciesVector x = {0.12, 0.01, 0.13, 0.004, 0.006, 0.73, 0.0};
  const double n = 60.0, T = 2200.0, V = 40.0;
  const double S = productEntropy(kInitialSpeciesData, x, n, T, V);
  double separate = 0.0, mixing = 0.0;
  for (int j = 0; j < kHC; ++j) {
    separate += productEntropy(kInitialSpeciesData, pure(j), x[j] * n, T, V * x[j]);
    mixing += -R * (x[j] * n) * std::log(x[j]);
  }
  expectRelative(S - separate, mixing, 1e-9, "mixing");
  expectRelative(productEntropy(kInitialSpeciesData, x, n, T, 2.0 * V) - S, n * R * std::log(2.0), 1e-9,
                 "volume");
}

// At constant volume dS/dT = n cv / T, with the cv PROPS gives from the same table.
TEST(Entropy, RisesWithTemperatureByTheHeatCapacity) {
  const SpeciesVector x = {0.1, 0.02, 0.12, 0.01, 0.03, 0.72, 0.0};
  const double n = 55.0, V = 25.0, h = 1e-3;
  for (double T : {300.0, 1000.0, 2000.0, 3000.0}) {
    const double slope = (productEntropy(kInitialSpeciesData, x, n, T + h, V) -
                          productEntropy(kInitialSpeciesData, x, n, T - h, V)) /
                         (2.0 * h);
    double cv, u;
    PROPS(kInitialSpeciesData, x, T, cv, u);
    expectRelative(slope, n * cv / T, 1e-7, "dS/dT");
  }
}

// A species without an amount adds nothing (its data are not even read); a
// charge's fuel vapour adds its own term, from its row's heat capacity and
// kFuelReferenceEntropy at 298.15 K, as any species does.
TEST(Entropy, AbsentSpeciesContributeNothingAndTheFuelVapourItsOwnTerm) {
  const SpeciesVector x = {0.125, 0.0, 0.14, 0.0, 0.005, 0.73, 0.0};
  const double n = 50.0, T = 1800.0, V = 30.0;
  const double S = productEntropy(kInitialSpeciesData, x, n, T, V);
  ASSERT_TRUE(std::isfinite(S));
  SpeciesData poisoned = kInitialSpeciesData;
  for (int k = 0; k < kColumnCount; ++k) poisoned.row[kCO][k] = poisoned.row[kH2][k] = poisoned.row[kHC][k] = kNaN;
  EXPECT_EQ(productEntropy(poisoned, x, n, T, V), S);
  // A vapour of constant cp = 4 R: s_HC(T) = 4 R ln(T / 298.15 K).
  SpeciesData with_fuel = kInitialSpeciesData;
  with_fuel.row[kHC][kA] = 4.0;
  SpeciesVector with_vapour = x;
  with_vapour[kHC] = 0.02;
  const double n_fuel = 0.02 * n;
  const double vapour = n_fuel * (4.0 * R * std::log(T / 298.15) - R * std::log(n_fuel * R * T / (V * kStandardPressure)));
  EXPECT_NEAR(productEntropy(with_fuel, with_vapour, n, T, V) - S, vapour, 1e-9 * S);
}

// With the table's enthalpies, the entropies give -dG/RT close to the tabulated
// ln KP1 and ln KP2 (CO and H2 were set for that).
TEST(Entropy, AgreesWithTheEquilibriumConstantTables) {
  auto g = [](int j, double T) {
    const double* c = kInitialSpeciesData.row[j];
    const double h = c[kE] + R * T * (c[kA] + T * (c[kB] + T * (c[kC] + T * c[kD])));
    return h - T * speciesEntropy(kInitialSpeciesData, j, T);
  };
  double sum1 = 0.0, sum2 = 0.0;
  for (int i = 0; i < kKpPoints; ++i) {
    const double T = kKpTables.temperature[i];
    const double dg1 = (g(kCO2, T) + g(kH2, T)) - (g(kCO, T) + g(kH2O, T));
    const double dg2 = g(kCO2, T) - (g(kCO, T) + 0.5 * g(kO2, T));
    sum1 += std::fabs(kKpTables.ln_kp1[i] + dg1 / (R * T));
    sum2 += std::fabs(kKpTables.ln_kp2[i] + dg2 / (R * T));
  }
  EXPECT_LT(sum1 / kKpPoints, 0.002);
  EXPECT_LT(sum2 / kKpPoints, 0.005);
}

}  // namespace
}  // namespace adiabat

// ------------------------------------------------ fuels with oxygen atoms

namespace adiabat {
namespace {

using namespace chemistry_cases;

FuelProperties oxygenatedFuel(double nC, double nH, double nO) {
  FuelProperties fuel = makeFuel(nC, nH, (nH * 0.25 + nC) - nO * 0.5);
  fuel.oxygen_atoms = nO;
  return fuel;
}

// Ethanol, methanol and a fuel with half an oxygen atom: complete and
// dissociated products keep every element balance, the fuel's own oxygen
// counted, from phi 0.5 to 1.5 and 1100 K to 3500 K. The fuel test holds the
// sweep's library and blends to the same balances.
TEST(OxygenatedFuels, ElementBalancesHold) {
  for (const FuelProperties& fuel :
       {oxygenatedFuel(2.0, 6.0, 1.0), oxygenatedFuel(1.0, 4.0, 1.0), oxygenatedFuel(1.0, 3.0, 0.5)})
    adiabat_test::expectElementBalancesHold(fuel);
}

// Stoichiometric ethanol burns completely to CO2 and water: no oxygen left,
// no CO; and a ratio is too rich only when the air and the fuel's own oxygen
// cannot turn all its carbon into CO.
TEST(OxygenatedFuels, StoichiometricEthanolLeavesNeitherOxygenNorFuel) {
  const FuelProperties ethanol = oxygenatedFuel(2.0, 6.0, 1.0);
  SpeciesVector x;
  double nprod = 0.0;
  PRDCTS(ethanol, 1.0, x, nprod);
  const SpeciesVector a = amountsOf(x, nprod);
  EXPECT_EQ(a[kO2], 0.0);
  EXPECT_EQ(a[kCO], 0.0);
  EXPECT_DOUBLE_EQ(a[kCO2], 2.0);
  EXPECT_DOUBLE_EQ(a[kH2O], 3.0);
  // 2 s / phi + nO = nC: phi = 6 / (2 - 1) = 6 is the richest.
  const double richest = 2.0 * ethanol.stoich_o2 / (ethanol.carbon_atoms - ethanol.oxygen_atoms);
  EXPECT_EQ(richest, 6.0);
  PRDCTS(ethanol, richest, x, nprod);
  const SpeciesVector b = amountsOf(x, nprod);
  EXPECT_NEAR(b[kCO], 2.0, 1e-12);
  EXPECT_NEAR(b[kCO2], 0.0, 1e-12);
}

// ------------------------------------------------- the bisection replayed

// Uniform numbers in [0, 1) from a fixed seed, the same on every platform.
class Uniform {
 public:
  explicit Uniform(unsigned seed) : engine_(seed) {}
  double operator()() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }
  double between(double lo, double hi) { return lo + (hi - lo) * (*this)(); }

 private:
  std::mt19937_64 engine_;
};

// A rising function whose evaluation is rounded like a real one: x - root,
// plus a deterministic wobble of up to `noise` drawn from the bits of x.
struct NoisyLine {
  double root;
  double noise;
  double operator()(double x) const {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits ^= bits >> 29;
    bits *= 0xbf58476d1ce4e5b9u;
    bits ^= bits >> 32;
    const double wobble = (static_cast<double>(bits >> 11) * 0x1p-53 - 0.5) * 2.0 * noise;
    return (x - root) + wobble;
  }
};

// With a window holding every point where the wobble can decide the sign,
// the replay gives the bisection's result to the bit; it evaluates only
// inside the window and at the two points that vouch for the sides.
TEST(BisectNear, IsTheBisectionWhereTheWindowHoldsTheRoot) {
  Uniform u(7);
  int replayed = 0;
  for (int i = 0; i < 4000; ++i) {
    const double a = u.between(-10.0, 10.0);
    const double b = a + std::ldexp(1.0 + u(), static_cast<int>(u.between(-20.0, 10.0)));
    const double root = u.between(a, b);
    const double noise = std::ldexp(std::fabs(root) + 1.0, -static_cast<int>(u.between(30.0, 52.0)));
    const NoisyLine f{root, noise};
    const double expected = bisect(f, a, b);
    int evaluations = 0;
    auto counted = [&](double x) {
      ++evaluations;
      return f(x);
    };
    const double margin = 2.0 * noise;
    const double half_width = 2.0 * margin + 4.0 * std::fabs(root) * 0x1p-52;
    const std::optional<double> got =
        bisectNear(counted, {a, f(a), true}, {b, f(b), true}, root - half_width, root + half_width, margin);
    if (!got) continue;
    ++replayed;
    ASSERT_EQ(*got, expected) << "root " << root << " noise " << noise << " on [" << a << ", " << b << "]";
    EXPECT_LE(evaluations, 2 + std::ilogb(2.0 * half_width / (std::nextafter(std::fabs(root), kInf) - std::fabs(root))) + 4);
  }
  EXPECT_GT(replayed, 3900);
}

// A window that misses the root leaves a skipped point with the wrong sign
// next to it: the replay says it cannot vouch, never gives another result.
TEST(BisectNear, WindowAwayFromTheRootGivesNothing) {
  Uniform u(11);
  for (int i = 0; i < 1000; ++i) {
    const double root = u.between(0.1, 0.9);
    const NoisyLine f{root, 1e-14};
    const double offset = u.between(1e-9, 0.05) * (u() < 0.5 ? -1.0 : 1.0);
    const double centre = root + offset;
    const double half_width = 1e-12;
    EXPECT_FALSE(bisectNear(f, {0.0, f(0.0), true}, {1.0, f(1.0), true}, centre - half_width, centre + half_width,
                            2e-14)
                     .has_value())
        << "root " << root << " window at " << centre;
  }
}

// A fuel of random formula (some with next to no hydrogen, some with oxygen)
// at a random ratio (some next to the richest), temperature and volume.
struct RandomBalance {
  FuelProperties fuel;
  double phi, T, V;
};

RandomBalance randomBalance(Uniform& u) {
  RandomBalance r;
  const double nC = std::floor(u.between(1.0, 13.0));
  const double nH = u() < 0.1 ? u.between(0.0, 1e-3) : u.between(0.0, 4.0 * nC);
  const double nO = u() < 0.3 ? u.between(0.0, 0.5 * nC) : 0.0;
  r.fuel = oxygenatedFuel(nC, nH, nO);
  const double richest = 2.0 * r.fuel.stoich_o2 / (nC - nO);
  r.phi = u() < 0.15 ? richest * (1.0 - std::pow(10.0, -u.between(1.0, 11.0))) : u.between(0.2, richest);
  r.T = u.between(300.0, 4300.0);
  r.V = std::exp(u.between(std::log(0.01), std::log(1e5)));
  return r;
}

// The CO amount found from a trail, and from a fresh one at each
// temperature, is the bisection's to the bit, along searches that move the
// temperature by shrinking steps as a bisection does.
TEST(CarbonMonoxideTrail, GivesTheBisectionsAmount) {
  Uniform u(3);
  int solved = 0;
  for (int search = 0; search < 400; ++search) {
    const RandomBalance r = randomBalance(u);
    CarbonMonoxideTrail trail;
    double T = r.T;
    double step = 500.0;
    for (int i = 0; i < 20; ++i) {
      const CarbonMonoxideBalance balance = dissociationAt(r.fuel, T, r.V, r.phi).balance;
      const std::optional<double> expected = bisectedCarbonMonoxide(balance);
      const std::optional<double> got = bracketedCarbonMonoxide(balance, trail);
      const std::optional<double> fresh = bracketedCarbonMonoxide(balance);
      ASSERT_EQ(got.has_value(), expected.has_value());
      ASSERT_EQ(fresh.has_value(), expected.has_value());
      if (expected) {
        ++solved;
        ASSERT_EQ(*got, *expected) << "C" << r.fuel.carbon_atoms << " H" << r.fuel.hydrogen_atoms << " O"
                                   << r.fuel.oxygen_atoms << " phi " << r.phi << " T " << T << " V " << r.V;
        ASSERT_EQ(*fresh, *expected) << "fresh, C" << r.fuel.carbon_atoms << " H" << r.fuel.hydrogen_atoms << " O"
                                     << r.fuel.oxygen_atoms << " phi " << r.phi << " T " << T << " V " << r.V;
      }
      step *= 0.5;
      T += u() < 0.5 ? -step : step;
    }
  }
  EXPECT_GT(solved, 7000);
}

// The exact entropy is productEntropy's of shiftingEquilibrium's products to
// the bit; the Newton step's is near it, its slope that of the exact entropy
// by central differences.
TEST(ShiftingEntropy, ExactIsProductEntropyAndTheSlopeIsItsDerivative) {
  Uniform u(5);
  for (int i = 0; i < 2000; ++i) {
    RandomBalance r = randomBalance(u);
    r.T = u.between(600.0, 3900.0);
    const std::optional<Mixture> products = shiftingEquilibrium(r.fuel, r.T, r.V, r.phi);
    CarbonMonoxideTrail trail;
    const std::optional<ShiftingEntropy> exact =
        shiftingEntropy(r.fuel, kInitialSpeciesData, r.T, r.V, r.phi, trail, ShiftingPurpose::exact);
    ASSERT_EQ(exact.has_value(), products.has_value());
    if (!products) continue;
    ASSERT_EQ(exact->S, productEntropy(kInitialSpeciesData, products->x, products->n, r.T, r.V));
    ASSERT_EQ(exact->products.n, products->n);
    for (int s = 0; s < kSpeciesCount; ++s) ASSERT_EQ(exact->products.x[s], products->x[s]);

    CarbonMonoxideTrail fresh;
    const std::optional<ShiftingEntropy> newton =
        shiftingEntropy(r.fuel, kInitialSpeciesData, r.T, r.V, r.phi, fresh, ShiftingPurpose::newtonStep);
    ASSERT_TRUE(newton.has_value());
    expectRelative(newton->S, exact->S, 1e-12, "S of the Newton step");
    // Away from the knots of the Kp tables, where the slope jumps.
    const double h = 1e-3;
    const double knot = std::round(r.T / 100.0) * 100.0;
    if (std::fabs(r.T - knot) < 2.0 * h || r.fuel.carbon_atoms * (1.0 - 1e-6) > 2.0 * r.fuel.stoich_o2 / r.phi)
      continue;
    const std::optional<Mixture> up = shiftingEquilibrium(r.fuel, r.T + h, r.V, r.phi);
    const std::optional<Mixture> down = shiftingEquilibrium(r.fuel, r.T - h, r.V, r.phi);
    if (!up || !down) continue;
    const double difference = (productEntropy(kInitialSpeciesData, up->x, up->n, r.T + h, r.V) -
                               productEntropy(kInitialSpeciesData, down->x, down->n, r.T - h, r.V)) /
                              (2.0 * h);
    expectRelative(newton->dS_dT, difference, 1e-5, "dS/dT");
  }
}

}  // namespace
}  // namespace adiabat
