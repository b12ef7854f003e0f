// The engine cycle by crank angle against the ideal cycle it stands beside:
// a full row with the cycle and NO (its crank path at the default speed),
// an engine row with NO, knock and Woschni's heat loss on each product model,
// and the search for the burn start of the most work. PETROL, CR 10, 1 bar,
// 330 K, isentropic compression, the ratio going through 0.7 to 1.3 by 0.01.
#include <benchmark/benchmark.h>

#include "cylinder/cycle.h"
#include "fuel/blend.h"
#include "sweep/sweep.h"
#include "zones/zones.h"

namespace adiabat {
namespace {

CycleInputs conditionsAt(double phi, bool dissociation) {
  CycleInputs c;
  c.P1 = pascalsFromBar(1.0);
  c.T1 = 330.0;
  c.compression_ratio = 10.0;
  c.isentropic_compression = true;
  c.phi = phi;
  c.dissociation = dissociation;
  return c;
}

double ratioAt(int i) { return 0.7 + 0.01 * i; }

void BM_IdealFullRowWithNo(benchmark::State& bench) {
  Fuel fuel;
  takeSweepFuel("PETROL", fuel);
  SweepCycle cycle;
  cycle.on = true;
  int i = 0;
  for (auto _ : bench) {
    const SweepRow row = sweepPass(fuel, rowSpec(conditionsAt(ratioAt(i), false), ratioAt(i), Products::full, cycle));
    benchmark::DoNotOptimize(row.NO_exhaust_ppm);
    i = i == 60 ? 0 : i + 1;
  }
}
BENCHMARK(BM_IdealFullRowWithNo);

void BM_EngineRow(benchmark::State& bench, zones::Model model, bool best_start) {
  Fuel fuel;
  takeSweepFuel("PETROL", fuel);
  const zones::FuelData data{fuel.properties, fuel.species, fuelFormula(fuel)};
  int i = 0;
  long evaluations = 0, burned = 0, rows = 0;
  for (auto _ : bench) {
    const zones::RowZones z = zones::zonesOf(model, data, conditionsAt(ratioAt(i), model == zones::Model::six));
    cylinder::Settings s;
    s.compression_ratio = 10.0;
    s.T1 = z.T1;
    s.V1 = z.V1;
    s.fuel_energy = z.fuel_energy;
    if (best_start) {
      const cylinder::BestStart best = cylinder::bestBurnStart(*z.unburned, *z.burned, s);
      benchmark::DoNotOptimize(best.burn_start);
    } else {
      const cylinder::Figures f = cylinder::engineCycle(*z.unburned, *z.burned, s);
      benchmark::DoNotOptimize(f.NO_ppm);
      evaluations += f.evaluations;
      burned += f.burned_states;
    }
    ++rows;
    i = i == 60 ? 0 : i + 1;
  }
  if (!best_start) {
    bench.counters["evaluations"] = static_cast<double>(evaluations) / static_cast<double>(rows);
    bench.counters["burned_states"] = static_cast<double>(burned) / static_cast<double>(rows);
  }
}
BENCHMARK_CAPTURE(BM_EngineRow, no, zones::Model::complete, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineRow, yes, zones::Model::six, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineRow, full, zones::Model::full, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EngineRow, full_mbt, zones::Model::full, true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace adiabat
