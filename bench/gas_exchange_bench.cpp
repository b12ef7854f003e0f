// Timings of rows with the gas exchange (--residual auto) beside the same
// rows with the residual fraction given: each given row takes the fraction
// and T1 its gas exchange converged to, so it is the exchange's last cycle
// alone. PETROL, CR 10, 300 K intake, exhaust at 1 bar, index 1.3, with the
// cycle; the row going through P1 0.3 to 1 bar by 0.1 and phi 0.8, 1 and 1.2,
// each row from its own start.
#include <benchmark/benchmark.h>

#include <vector>

#include "sweep/sweep.h"

namespace adiabat {
namespace {

struct ExchangePoint {
  RowSpec automatic;
  RowSpec given;
};

std::vector<ExchangePoint> exchangePoints(const Fuel& fuel, Products products, bool constant_pressure) {
  std::vector<ExchangePoint> points;
  for (int p = 3; p <= 10; ++p) {
    for (double phi : {0.8, 1.0, 1.2}) {
      CycleInputs conditions;
      conditions.P1 = pascalsFromBar(0.1 * p);
      conditions.T1 = 300.0;
      conditions.compression_ratio = 10.0;
      conditions.compression_index = 1.3;
      conditions.constant_pressure = constant_pressure;
      SweepCycle cycle;
      cycle.on = true;
      cycle.exhaust_pressure = pascalsFromBar(1.0);
      cycle.gas_exchange = true;
      ExchangePoint point;
      point.automatic = rowSpec(conditions, phi, products, cycle);
      const SweepRow row = sweepPass(fuel, point.automatic);
      conditions.residual_fraction = row.residual;
      conditions.T1 = row.T1;
      cycle.gas_exchange = false;
      point.given = rowSpec(conditions, phi, products, cycle);
      points.push_back(point);
    }
  }
  return points;
}

void BM_ExchangeRow(benchmark::State& bench, Products products, bool constant_pressure, bool automatic) {
  Fuel fuel;
  takeLibraryFuel("PETROL", fuel);
  const std::vector<ExchangePoint> points = exchangePoints(fuel, products, constant_pressure);
  std::size_t i = 0;
  for (auto _ : bench) {
    const ExchangePoint& point = points[i];
    const SweepRow row = sweepPass(fuel, automatic ? point.automatic : point.given);
    benchmark::DoNotOptimize(row.efficiency);
    i = i + 1 == points.size() ? 0 : i + 1;
  }
}
BENCHMARK_CAPTURE(BM_ExchangeRow, no_volume_given, Products::complete, false, false);
BENCHMARK_CAPTURE(BM_ExchangeRow, no_volume_auto, Products::complete, false, true);
BENCHMARK_CAPTURE(BM_ExchangeRow, yes_volume_given, Products::six, false, false);
BENCHMARK_CAPTURE(BM_ExchangeRow, yes_volume_auto, Products::six, false, true);
BENCHMARK_CAPTURE(BM_ExchangeRow, full_volume_given, Products::full, false, false);
BENCHMARK_CAPTURE(BM_ExchangeRow, full_volume_auto, Products::full, false, true);
BENCHMARK_CAPTURE(BM_ExchangeRow, yes_pressure_given, Products::six, true, false);
BENCHMARK_CAPTURE(BM_ExchangeRow, yes_pressure_auto, Products::six, true, true);

}  // namespace
}  // namespace adiabat
