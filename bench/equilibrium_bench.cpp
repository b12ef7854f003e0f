// Timings of the full equilibrium: one combustion at constant volume or
// pressure (methane, CR 8, 1 bar, 300 K, index 1.3, as the pass timings),
// alone and with the shifting expansion, as a sweep runs them: the ratio
// going through 0.5 to 1.5 by 0.01, each row from its own start
// (combustionStart), never from another row's solution.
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

void BM_FullCombustion(benchmark::State& bench, bool constant_pressure, bool expansion) {
  Row rows[101];
  for (int i = 0; i <= 100; ++i) rows[i] = rowAt(0.5 + 0.01 * i);
  int i = 0;
  for (auto _ : bench) {
    const Row& row = rows[i];
    i = i == 100 ? 0 : i + 1;
    const CombustionStart start =
        combustionStart(row.charge, row.T2, constant_pressure ? row.P2 : row.V2, constant_pressure);
    const Combustion c = constant_pressure ? burnConstantPressure(row.charge, row.T2, row.P2, start)
                                           : burnConstantVolume(row.charge, row.V2, start);
    benchmark::DoNotOptimize(c.products.T);
    if (expansion) {
      const ExpansionEnd end = expansionEnd(expansionPath(c.products, row.V1, gas::Composition::shifting));
      benchmark::DoNotOptimize(end.W34);
    }
  }
}
BENCHMARK_CAPTURE(BM_FullCombustion, constant_volume, false, false);
BENCHMARK_CAPTURE(BM_FullCombustion, constant_volume_shifting_expansion, false, true);
BENCHMARK_CAPTURE(BM_FullCombustion, constant_pressure, true, false);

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
