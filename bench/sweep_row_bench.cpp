// Timings of the sweep's own row function, sweepPass, side by side: a row with
// the six-species dissociation (yes, combustion only), one with the full
// equilibrium (full), and the full one with the cycle (its shifting-equilibrium
// expansion). CR 8, 1 bar, 300 K, index 1.3, the ratio going through 0.6 to
// 1.4 by 0.01 as a sweep runs it, each row from its own start.
#include <benchmark/benchmark.h>

#include "sweep/sweep.h"

namespace adiabat {
namespace {

void BM_SweepRow(benchmark::State& bench, const char* name, bool constant_pressure, Products products,
                 bool cycle_on) {
  Fuel fuel;
  takeLibraryFuel(name, fuel);
  CycleInputs conditions;
  conditions.P1 = pascalsFromBar(1.0);
  conditions.T1 = 300.0;
  conditions.compression_ratio = 8.0;
  conditions.compression_index = 1.3;
  conditions.constant_pressure = constant_pressure;
  SweepCycle cycle;
  cycle.on = cycle_on;
  int i = 0;
  for (auto _ : bench) {
    const SweepRow row = sweepPass(fuel, rowSpec(conditions, 0.6 + 0.01 * i, products, cycle));
    benchmark::DoNotOptimize(row.T3);
    benchmark::DoNotOptimize(row.efficiency);
    i = i == 80 ? 0 : i + 1;
  }
}
BENCHMARK_CAPTURE(BM_SweepRow, methane_volume_yes, "METHANE", false, Products::six, false);
BENCHMARK_CAPTURE(BM_SweepRow, methane_volume_full, "METHANE", false, Products::full, false);
BENCHMARK_CAPTURE(BM_SweepRow, methane_volume_full_cycle, "METHANE", false, Products::full, true);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_volume_yes, "PETROL", false, Products::six, false);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_volume_full, "PETROL", false, Products::full, false);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_volume_full_cycle, "PETROL", false, Products::full, true);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_pressure_yes, "PETROL", true, Products::six, false);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_pressure_full, "PETROL", true, Products::full, false);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_pressure_full_cycle, "PETROL", true, Products::full, true);

}  // namespace
}  // namespace adiabat
