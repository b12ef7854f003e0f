// Timings of the sweep's own row function, sweepPass, side by side: a row with
// the six-species dissociation (yes, combustion only), one with the full
// equilibrium (full), and the full one with the cycle (its shifting-equilibrium
// expansion); and the six-species rows and complete combustion's (no) with
// each expansion of the cycle: the shifting isentrope, the frozen one
// (--frozen) and the polytrope (--expansion-index 1.3). CR 8, 1 bar, 300 K,
// index 1.3, the ratio going through 0.6 to 1.4 by 0.01 as a sweep runs it,
// each row from its own start.
#include <benchmark/benchmark.h>

#include "sweep/sweep.h"

namespace adiabat {
namespace {

enum class Expansion { none, isentrope, frozen, polytrope };

void BM_SweepRow(benchmark::State& bench, const char* name, bool constant_pressure, Products products,
                 Expansion expansion) {
  Fuel fuel;
  takeLibraryFuel(name, fuel);
  CycleInputs conditions;
  conditions.P1 = pascalsFromBar(1.0);
  conditions.T1 = 300.0;
  conditions.compression_ratio = 8.0;
  conditions.compression_index = 1.3;
  conditions.constant_pressure = constant_pressure;
  SweepCycle cycle;
  cycle.on = expansion != Expansion::none;
  cycle.expansion.frozen = expansion == Expansion::frozen;
  if (expansion == Expansion::polytrope) cycle.expansion.polytropic_index = 1.3;
  int i = 0;
  for (auto _ : bench) {
    const SweepRow row = sweepPass(fuel, rowSpec(conditions, 0.6 + 0.01 * i, products, cycle));
    benchmark::DoNotOptimize(row.T3);
    benchmark::DoNotOptimize(row.efficiency);
    i = i == 80 ? 0 : i + 1;
  }
}
BENCHMARK_CAPTURE(BM_SweepRow, methane_volume_yes, "METHANE", false, Products::six, Expansion::none);
BENCHMARK_CAPTURE(BM_SweepRow, methane_volume_full, "METHANE", false, Products::full, Expansion::none);
BENCHMARK_CAPTURE(BM_SweepRow, methane_volume_full_cycle, "METHANE", false, Products::full, Expansion::isentrope);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_volume_yes, "PETROL", false, Products::six, Expansion::none);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_volume_full, "PETROL", false, Products::full, Expansion::none);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_volume_full_cycle, "PETROL", false, Products::full, Expansion::isentrope);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_pressure_yes, "PETROL", true, Products::six, Expansion::none);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_pressure_full, "PETROL", true, Products::full, Expansion::none);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_pressure_full_cycle, "PETROL", true, Products::full, Expansion::isentrope);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_volume_yes_cycle, "PETROL", false, Products::six, Expansion::isentrope);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_volume_yes_frozen, "PETROL", false, Products::six, Expansion::frozen);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_volume_yes_polytrope, "PETROL", false, Products::six, Expansion::polytrope);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_volume_no_cycle, "PETROL", false, Products::complete, Expansion::isentrope);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_volume_no_frozen, "PETROL", false, Products::complete, Expansion::frozen);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_volume_no_polytrope, "PETROL", false, Products::complete, Expansion::polytrope);
BENCHMARK_CAPTURE(BM_SweepRow, petrol_pressure_yes_polytrope, "PETROL", true, Products::six, Expansion::polytrope);

}  // namespace
}  // namespace adiabat
