// Timings of the full equilibrium: one combustion at constant volume or
// pressure (methane, CR 8, phi 1, 1 bar, 300 K, index 1.3, as the pass
// timings), alone and with the shifting expansion, from a cold start and as a
// sweep runs them, each row starting from the last row's solution.
#include <cmath>

#include <benchmark/benchmark.h>

#include "equilibrium/combustion.h"
#include "equilibrium/equilibrium.h"
#include "equilibrium/expansion.h"

namespace adiabat::equilibrium {
namespace {

const FuelFormula kMethane{1, 4, 0, 50144, 16, {7780, 41.3, -0.0103, 1.35e-6}};

struct Row {
  Charge charge;
  double T2, P2, V2, V1;
};

Row rowAt(double phi) {
  const double T1 = 300.0, P1 = 1e5, r = 8.0, k = 1.3;
  Row row;
  const Charge cold = chargeOf(kMethane, phi, T1);
  row.V1 = cold.n * kR * T1 / P1;
  row.V2 = row.V1 / r;
  row.T2 = T1 * std::pow(r, k - 1.0);
  row.P2 = P1 * std::pow(r, k);
  row.charge = chargeOf(kMethane, phi, row.T2);
  return row;
}

// warm: the ratio steps by 0.01 through 0.5 to 1.5 and each row starts from
// the last; otherwise every row is phi 1 from a cold start.
void BM_FullCombustion(benchmark::State& bench, bool constant_pressure, bool expansion, bool warm) {
  Row rows[101];
  for (int i = 0; i <= 100; ++i) rows[i] = rowAt(warm ? 0.5 + 0.01 * i : 1.0);
  Combustion last;
  int i = 0;
  for (auto _ : bench) {
    const Row& row = rows[i];
    i = i == 100 ? 0 : i + 1;
    const Combustion* previous = warm && last.products.ok() ? &last : nullptr;
    const Combustion c = constant_pressure ? burnConstantPressure(row.charge, row.T2, row.P2, previous)
                                           : burnConstantVolume(row.charge, row.V2, previous);
    benchmark::DoNotOptimize(c.products.T);
    if (expansion) {
      const ExpansionEnd end = expansionEnd(expansionPath(c.products, row.V1, gas::Composition::shifting));
      benchmark::DoNotOptimize(end.W34);
    }
    last = c;
  }
}
BENCHMARK_CAPTURE(BM_FullCombustion, constant_volume_cold, false, false, false);
BENCHMARK_CAPTURE(BM_FullCombustion, constant_volume_sweep, false, false, true);
BENCHMARK_CAPTURE(BM_FullCombustion, constant_volume_shifting_expansion_cold, false, true, false);
BENCHMARK_CAPTURE(BM_FullCombustion, constant_volume_shifting_expansion_sweep, false, true, true);
BENCHMARK_CAPTURE(BM_FullCombustion, constant_pressure_cold, true, false, false);
BENCHMARK_CAPTURE(BM_FullCombustion, constant_pressure_sweep, true, false, true);

// One equilibrium at (T, V) near state 3, cold and from the solution 10 K away.
void BM_EquilibriumTV(benchmark::State& bench, bool warm) {
  const Row row = rowAt(1.0);
  const Equilibrium near = equilibriumTV(row.charge.b, 2790.0, row.V2);
  const Potentials start = predictedPotentials(near, 2800.0);
  for (auto _ : bench) benchmark::DoNotOptimize(equilibriumTV(row.charge.b, 2800.0, row.V2, warm ? &start : nullptr).U);
}
BENCHMARK_CAPTURE(BM_EquilibriumTV, cold, false);
BENCHMARK_CAPTURE(BM_EquilibriumTV, from_a_neighbour, true);

}  // namespace
}  // namespace adiabat::equilibrium
