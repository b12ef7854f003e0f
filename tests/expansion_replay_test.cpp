// The quick searches for a state on an expansion against the plain one, to
// the bit, on every law and composition; and the facts they stand on: the
// residual rises with T where they skip its evaluation.
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "chemistry/expansion_replay.h"
#include "tests/expansion_pass.h"

namespace adiabat {
namespace {

using namespace expansion_test;

// An observer that sees the tries, which makes the search take the plain way.
struct IgnoringObserver final : ExpansionObserver {
  void tried(double, double, double) override {}
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Uniform {
 public:
  explicit Uniform(unsigned seed) : engine_(seed) {}
  double operator()() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }
  double between(double lo, double hi) { return lo + (hi - lo) * (*this)(); }

 private:
  std::mt19937_64 engine_;
};

// The paths a state 3 starts: every composition with every law.
struct PathKind {
  const char* name;
  bool dissociation;
  gas::Composition composition;
  bool polytropic;
};

constexpr PathKind kPathKinds[] = {
    {"shifting isentrope", true, gas::Composition::shifting, false},
    {"shifting polytrope", true, gas::Composition::shifting, true},
    {"frozen isentrope", true, gas::Composition::frozen, false},
    {"frozen polytrope", true, gas::Composition::frozen, true},
    {"complete combustion, isentrope", false, gas::Composition::shifting, false},
    {"complete combustion, polytrope", false, gas::Composition::shifting, true},
};

// A random state 3: a pass of a library fuel (both modes, ratios up to the
// richest, compression ratios and starts far beyond an engine's, some above
// the Kp tables), or the products of a fuel of any formula at a random T3
// and V3, in shifting equilibrium or of complete combustion.
struct RandomStart {
  FuelProperties fuel;
  SpeciesData species = kInitialSpeciesData;
  SixSpeciesPath path;
  bool had = false;
};

void randomStart(Uniform& u, int i, const PathKind& kind, RandomStart& r) {
  const char* const names[] = {"METHANE", "PROPANE", "OCTANE", "PETROL", "BENZENE", "ETHANOL", "METHANOL"};
  Fuel library;
  takeLibraryFuel(names[i % 7], library);
  r.fuel = library.properties;
  r.species = library.species;
  r.had = false;
  ExpansionOptions options;
  options.frozen = kind.composition == gas::Composition::frozen;
  if (kind.polytropic) options.polytropic_index = u() < 0.1 ? 1.0 : u.between(1.0, 1.67);
  if (i % 3 != 2) {
    const double richest = 2.0 * r.fuel.stoich_o2 / (r.fuel.carbon_atoms - r.fuel.oxygen_atoms);
    CycleInputs inputs;
    inputs.phi = u() < 0.1 ? richest * (1.0 - std::pow(10.0, -u.between(1.0, 11.0))) : u.between(0.2, richest);
    inputs.P1 = std::exp(u.between(std::log(5e3), std::log(4e6)));
    inputs.T1 = u.between(150.0, 850.0);
    inputs.compression_ratio = u.between(1.2, 31.0);
    inputs.compression_index = u.between(1.0, 1.67);
    inputs.constant_pressure = u() < 0.5;
    inputs.dissociation = kind.dissociation;
    adiabat_test::CountingReport report;
    CycleState state;
    runPass(inputs, r.fuel, r.species, report, state);
    r.path = expansionPath(state, r.fuel, r.species, options);
  } else {
    const double nC = std::floor(u.between(1.0, 13.0));
    r.fuel.carbon_atoms = nC;
    r.fuel.hydrogen_atoms = u() < 0.1 ? u.between(0.0, 1e-3) : u.between(0.0, 4.0 * nC);
    r.fuel.oxygen_atoms = u() < 0.3 ? u.between(0.0, 0.5 * nC) : 0.0;
    r.fuel.stoich_o2 = (nC + 0.25 * r.fuel.hydrogen_atoms) - 0.5 * r.fuel.oxygen_atoms;
    r.fuel.n_fuel = 1.0;
    const double richest = 2.0 * r.fuel.stoich_o2 / (nC - r.fuel.oxygen_atoms);
    SixSpeciesProducts products{&r.fuel, &r.species, 0.0, kind.dissociation};
    products.phi = u() < 0.15 ? richest * (1.0 - std::pow(10.0, -u.between(1.0, 11.0)))
                              : u.between(0.2, std::min(richest, 6.0));
    ProductState s3;
    s3.T = u.between(800.0, 4300.0);
    s3.V = std::exp(u.between(std::log(0.05), std::log(500.0)));
    const std::optional<Mixture> products3 = SixSpeciesProducts::productsAt(products, s3.T, s3.V);
    if (!products3) return;
    s3.products = *products3;
    s3.P = ((products3->n * R) * s3.T) / s3.V;
    r.path = gas::expansionPath(products, s3, s3.V * u.between(1.01, 31.0), kind.composition,
                                options.polytropic_index);
  }
  r.had = true;
}

// Untraced, the state on a path is found by a replay of the plain search;
// traced, by the search itself. They must agree to the bit, or both find
// nothing: over random states 3 (randomStart), at V4, at a volume between and
// at V3, for every kind of path. Most states beyond V3 are had by the replay
// itself (the rest lie where it cannot vouch: above the Kp tables, next to the
// richest ratio, with next to no hydrogen).
TEST(ExpansionReplay, UntracedSearchIsTheTracedOneToTheBit) {
  for (const PathKind& kind : kPathKinds) {
    SCOPED_TRACE(kind.name);
    Uniform u(17);
    int compared = 0, found = 0, found_beyond_v3 = 0, replayed = 0;
    RandomStart r;
    for (int i = 0; i < 1200; ++i) {
      randomStart(u, i, kind, r);
      if (!r.had) continue;
      const SixSpeciesPath& path = r.path;
      ASSERT_EQ(path.products.dissociation, kind.dissociation);
      ASSERT_EQ(path.polytropic_index.has_value(), kind.polytropic);
      for (const double V : {path.V4, u.between(path.state3.V, path.V4), path.state3.V}) {
        IgnoringObserver observer;
        const std::optional<ProductState> plain = stateAt(path, V, &observer);
        const std::optional<ProductState> fast = stateAt(path, V);
        SixSpeciesProducts::Chain chain;
        // At V3 the root is T3, where the search starts: the replay leaves it to the search.
        if (V != path.state3.V && SixSpeciesProducts::quickState(path, gas::lawAt(path, V), V, chain, nullptr))
          ++replayed;
        ++compared;
        ASSERT_EQ(fast.has_value(), plain.has_value()) << "case " << i << " V " << V;
        if (!plain) continue;
        ++found;
        if (V != path.state3.V) ++found_beyond_v3;
        ASSERT_TRUE(sameBits(fast->T, plain->T)) << "case " << i << " V " << V << ": " << fast->T << " against "
                                                << plain->T;
        ASSERT_TRUE(sameBits(fast->P, plain->P)) << "case " << i;
        ASSERT_TRUE(sameBits(fast->products.n, plain->products.n)) << "case " << i;
        for (int s = 0; s < kSpeciesCount; ++s) ASSERT_TRUE(sameBits(fast->products.x[s], plain->products.x[s]));
      }
    }
    EXPECT_GT(compared, 3000);
    EXPECT_GT(found, compared * 7 / 10);
    EXPECT_GT(replayed, found_beyond_v3 / 2);
  }
}

// The fixed composition's replay skips temperatures below
// kFixedEntropyRisesBelow on the grounds that S rises with T there: every
// product species' cv = cp - R on the table is positive from 1 K up to it
// (the mixture's is their weighted sum), and not far above it (the bound is
// where the table's cubics still hold it).
TEST(ExpansionReplay, ProductHeatCapacitiesArePositiveBelowTheBound) {
  for (int j = 0; j < kHC; ++j) {
    SpeciesVector pure{};
    pure[j] = 1.0;
    for (double T = 1.0; T <= kFixedEntropyRisesBelow; T += 1.0) {
      double cv, u;
      PROPS(kInitialSpeciesData, pure, T, cv, u);
      ASSERT_GT(cv, 0.1 * R) << kSpeciesNames[j] << " at " << T << " K";
    }
  }
  SpeciesVector water{};
  water[kH2O] = 1.0;
  double cv, u;
  PROPS(kInitialSpeciesData, water, 6000.0, cv, u);
  EXPECT_LT(cv, 0.0) << "the bound is no longer the tightest the table allows";
}

// The shifting polytrope's replay skips temperatures on the grounds that
// n R T rises with T at fixed V: d(n T)/dT = n + T dn/dT, and the amount
// (nC + nH/2 + N2 + O2) moves only with the O2 the dissociation frees, which
// grows with T within the Kp tables and falls slowly below them, where the
// constants are held. Over random fuels of any formula, 300 K to the top of
// the tables by 1 K, n T rises by nearly n each kelvin.
TEST(ExpansionReplay, ShiftingAmountTimesTemperatureRisesWithTemperature) {
  Uniform u(23);
  for (int i = 0; i < 200; ++i) {
    FuelProperties fuel{};
    const double nC = std::floor(u.between(1.0, 13.0));
    fuel.carbon_atoms = nC;
    fuel.hydrogen_atoms = u.between(0.01 * nC, 4.0 * nC);
    fuel.oxygen_atoms = u() < 0.3 ? u.between(0.0, 0.5 * nC) : 0.0;
    fuel.stoich_o2 = (nC + 0.25 * fuel.hydrogen_atoms) - 0.5 * fuel.oxygen_atoms;
    fuel.n_fuel = 1.0;
    const double richest = 2.0 * fuel.stoich_o2 / (nC - fuel.oxygen_atoms);
    const double phi = u.between(0.2, std::min(0.999 * richest, 6.0));
    const double V = std::exp(u.between(std::log(0.01), std::log(1e5)));
    std::optional<Mixture> before = shiftingEquilibrium(fuel, 300.0, V, phi);
    ASSERT_TRUE(before.has_value());
    for (double T = 301.0; T <= kpTableHighestT(); T += 1.0) {
      const std::optional<Mixture> here = shiftingEquilibrium(fuel, T, V, phi);
      ASSERT_TRUE(here.has_value());
      ASSERT_GE(here->n * T - before->n * (T - 1.0), 0.99 * here->n)
          << "C" << nC << " H" << fuel.hydrogen_atoms << " O" << fuel.oxygen_atoms << " phi " << phi << " V " << V
          << " T " << T;
      before = here;
    }
  }
}

}  // namespace
}  // namespace adiabat
