// Timings of engine-out NO against the full cycle of the same row (petrol,
// CR 10, phi 1, 1 bar, 300 K, index 1.3, constant volume): the combustion and
// the shifting expansion to V1, and beside it the crank path of that row with
// NO at one speed, and at three speeds on one path.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "equilibrium/combustion.h"
#include "equilibrium/equilibrium.h"
#include "equilibrium/expansion.h"
#include "engine/crank.h"
#include "engine/engine.h"
#include "engine/nox.h"

namespace adiabat::engine {
namespace {

using namespace equilibrium;

const FuelFormula kPetrol{8, 17, 0, 44300, 113, {-10800, 354, -0.132, 2.12e-5}};

struct Row {
  Charge charge;
  double T2, V2, V1;
  Combustion burnt;
};

Row row() {
  const double T1 = 300.0, P1 = 1e5, r = 10.0, k = 1.3;
  Row row;
  const Charge cold = chargeOf(kPetrol, 1.0, T1);
  row.V1 = cold.n * kR * T1 / P1;
  row.V2 = row.V1 / r;
  row.T2 = T1 * std::pow(r, k - 1.0);
  row.charge = chargeOf(kPetrol, 1.0, row.T2);
  row.burnt = burnConstantVolume(row.charge, row.V2, combustionStart(row.charge, row.T2, row.V2, false));
  return row;
}

// The full cycle: the combustion from its own start, as a row runs it, and
// the shifting expansion's end.
void BM_FullCycle(benchmark::State& bench) {
  const Row r = row();
  for (auto _ : bench) {
    const Combustion c = burnConstantVolume(r.charge, r.V2, combustionStart(r.charge, r.T2, r.V2, false));
    const ExpansionEnd end = expansionEnd(expansionPath(c.products, r.V1, gas::Composition::shifting));
    benchmark::DoNotOptimize(end.W34);
  }
}
BENCHMARK(BM_FullCycle);

// NO of the row given its state 3: the path, the rate at its nodes and the
// integration at each speed.
void BM_NitricOxide(benchmark::State& bench, int speeds) {
  const Row r = row();
  const Engine engine;
  const double rpm[] = {1500.0, 3000.0, 6000.0};
  for (auto _ : bench) {
    const CrankPath path =
        crankPath(expansionPath(r.burnt.products, r.V1, gas::Composition::shifting), r.V2, engine.rodRatio());
    const std::vector<kinetics::RateNode> rates = rateNodes(path);
    for (int i = 0; i < speeds; ++i)
      benchmark::DoNotOptimize(nitricOxideAlong(path, rates, speeds == 1 ? 3000.0 : rpm[i]).n_exhaust);
  }
}
BENCHMARK_CAPTURE(BM_NitricOxide, one_speed, 1);
BENCHMARK_CAPTURE(BM_NitricOxide, three_speeds, 3);

// The integration alone, on a path computed once.
void BM_NitricOxideIntegration(benchmark::State& bench) {
  const Row r = row();
  const CrankPath path =
      crankPath(expansionPath(r.burnt.products, r.V1, gas::Composition::shifting), r.V2, Engine().rodRatio());
  const std::vector<kinetics::RateNode> rates = rateNodes(path);
  for (auto _ : bench) benchmark::DoNotOptimize(nitricOxideAlong(path, rates, 3000.0).n_exhaust);
}
BENCHMARK(BM_NitricOxideIntegration);

}  // namespace
}  // namespace adiabat::engine
