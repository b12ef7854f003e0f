// Timings of a whole pass in each mode, the chemistry routines, the list
// output of a double and a scripted run of many passes.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "console/console.h"
#include "driver/cycle.h"
#include "fuel/fuel.h"

namespace adiabat {
namespace {

struct QuietReport final : CombustionReport {
  void outOfRange(double) override {}
  double rejectedRoot(const RejectedRoot& rejected) override { return rejected.nC * 0.99; }
  void notConverged() override {}
  void notPhysical() override {}
};

struct Methane {
  FuelProperties fuel;
  FuelChoice choice{};
  SpeciesData species = kInitialSpeciesData;
  Methane() {
    takeLibraryFuel(*findLibraryFuel("METHANE "), fuel, choice);
    deriveFuel(fuel, choice, species);
  }
};

// One pass: charge, compression, charge energy and the combustion solution.
void BM_Pass(benchmark::State& bench, bool constant_pressure, bool dissociation) {
  Methane methane;
  QuietReport report;
  CycleState state;
  state.P1 = 100000.0;
  state.T1 = 300.0;
  state.compression_ratio = 8.0;
  state.compression_index = single(1.3f);
  state.constant_pressure = constant_pressure;
  state.dissociation = dissociation;
  state.phi = 1.0;
  for (auto _ : bench) {
    prepareCharge(state, methane.fuel);
    compressCharge(state);
    chargeEnergy(state, methane.species);
    benchmark::DoNotOptimize(solveCombustion(state, methane.fuel, methane.species, report));
    benchmark::DoNotOptimize(state.T3);
  }
}
BENCHMARK_CAPTURE(BM_Pass, constant_volume, false, false);
BENCHMARK_CAPTURE(BM_Pass, constant_volume_dissociation, false, true);
BENCHMARK_CAPTURE(BM_Pass, constant_pressure, true, false);
BENCHMARK_CAPTURE(BM_Pass, constant_pressure_dissociation, true, true);

void BM_PAREQ6(benchmark::State& bench) {
  Methane methane;
  methane.fuel.n_fuel = 1.0;
  QuietReport report;
  SpeciesVector products{};
  double nprod = 0.0;
  double T = 2800.0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(T);
    PAREQ6(methane.fuel, T, 33.0, 1.0, report, products, nprod);
    benchmark::DoNotOptimize(nprod);
  }
}
BENCHMARK(BM_PAREQ6);

void BM_PROPS(benchmark::State& bench) {
  Methane methane;
  SpeciesVector x = {0.09, 0.01, 0.18, 0.005, 0.01, 0.705, 0.0};
  double T = 2800.0, cv = 0.0, u = 0.0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(T);
    PROPS(methane.species, x, T, cv, u);
    benchmark::DoNotOptimize(u);
  }
}
BENCHMARK(BM_PROPS);

std::FILE* devNull() {
  static std::FILE* out = std::fopen("/dev/null", "w");
  return out;
}

// A record of a text and one double, written to /dev/null.
void BM_ListOutputDouble(benchmark::State& bench) {
  setConsoleStreams(nullptr, devNull());
  double value = 2841.123456789012;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(value);
    listWrite({"Temperature  =", value});
  }
  setConsoleStreams(nullptr, nullptr);
}
BENCHMARK(BM_ListOutputDouble);

void BM_FormatListNumber(benchmark::State& bench) {
  char field[kListNumberWidth];
  double value = 2841.123456789012;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(value);
    formatListNumber(value, field);
    benchmark::DoNotOptimize(field);
  }
}
BENCHMARK(BM_FormatListNumber);

struct RunEnded {};
void ended() { throw RunEnded{}; }
void failed(Diagnostic, const char*, int, const char*) { throw RunEnded{}; }

// The whole program on a script of 10,000 passes (with dissociation), output to /dev/null.
void BM_ScriptedRun10000Passes(benchmark::State& bench) {
  std::string script = "METHANE\n1\n300\n8\n1.3\nV\n";
  for (int i = 0; i < 10000; ++i) script += "1.0\ny\n";
  script += "0\n";
  RunHandlers handlers;
  handlers.ended = ended;
  handlers.failed = failed;
  setRunHandlers(handlers);
  for (auto _ : bench) {
    std::FILE* in = fmemopen(&script[0], script.size(), "r");
    setConsoleStreams(in, devNull());
    try {
      runCycle();
    } catch (const RunEnded&) {
    }
    setConsoleStreams(nullptr, nullptr);
    std::fclose(in);
  }
  setRunHandlers(RunHandlers{});
}
BENCHMARK(BM_ScriptedRun10000Passes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace adiabat

BENCHMARK_MAIN();
