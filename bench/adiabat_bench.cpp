// Timings of a whole pass in each mode, a sweep's row with and without the
// rest of the cycle, the chemistry routines, the list output of a double and
// scripted runs of many passes: in this process, and as whole programs
// writing to /dev/null, a file and a pipe, timed by the program's own CPU
// time (user and system, from wait4). Set ADIABAT_BASELINE to another build
// of the program to time it beside this one on the same script.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "console/console.h"
#include "dialogue/dialogue.h"
#include "fuel/fuel.h"
#include "sweep/sweep.h"
#include "tests/support.h"

namespace adiabat {
namespace {

using adiabat_test::CountingReport;

struct Methane {
  FuelProperties fuel;
  SpeciesData species;
  Methane() {
    Fuel library;
    takeLibraryFuel("METHANE", library);
    fuel = library.properties;
    species = library.species;
  }
};

// One pass: charge, compression, charge energy and the combustion solution.
void BM_Pass(benchmark::State& bench, bool constant_pressure, bool dissociation) {
  Methane methane;
  CountingReport report;
  CycleInputs inputs;
  inputs.P1 = pascalsFromBar(1.0);
  inputs.T1 = 300.0;
  inputs.compression_ratio = 8.0;
  inputs.compression_index = single(1.3f);
  inputs.constant_pressure = constant_pressure;
  inputs.dissociation = dissociation;
  inputs.phi = 1.0;
  CycleState state;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(runPass(inputs, methane.fuel, methane.species, report, state));
    benchmark::DoNotOptimize(state.T3);
  }
}
BENCHMARK_CAPTURE(BM_Pass, constant_volume, false, false);
BENCHMARK_CAPTURE(BM_Pass, constant_volume_dissociation, false, true);
BENCHMARK_CAPTURE(BM_Pass, constant_pressure, true, false);
BENCHMARK_CAPTURE(BM_Pass, constant_pressure_dissociation, true, true);

// One row of the sweep, as `adiabat-sweep` computes it: METHANE at its
// presets (1 bar, 300 K, compression ratio 8, index 1.3), the ratio going
// round 0.8, 0.9, ..., 1.2, with or without dissociation and the rest of the
// cycle. The ratio of a cycle row to a combustion-only one is the cost of the
// expansion.
void BM_SweepRow(benchmark::State& bench, bool constant_pressure, bool dissociation, bool cycle_on) {
  Fuel fuel;
  takeLibraryFuel("METHANE", fuel);
  CycleInputs conditions;
  conditions.P1 = pascalsFromBar(1.0);
  conditions.T1 = 300.0;
  conditions.compression_ratio = 8.0;
  conditions.compression_index = 1.3;
  conditions.constant_pressure = constant_pressure;
  SweepCycle cycle;
  cycle.on = cycle_on;
  const double ratios[] = {0.8, 0.9, 1.0, 1.1, 1.2};
  int next = 0;
  for (auto _ : bench) {
    const SweepRow row = sweepPass(fuel, rowSpec(conditions, ratios[next], sixSpecies(dissociation), cycle));
    benchmark::DoNotOptimize(row.T4);
    next = next == 4 ? 0 : next + 1;
  }
}
BENCHMARK_CAPTURE(BM_SweepRow, constant_volume_yes, false, true, false);
BENCHMARK_CAPTURE(BM_SweepRow, constant_volume_yes_cycle, false, true, true);
BENCHMARK_CAPTURE(BM_SweepRow, constant_pressure_yes, true, true, false);
BENCHMARK_CAPTURE(BM_SweepRow, constant_pressure_yes_cycle, true, true, true);
BENCHMARK_CAPTURE(BM_SweepRow, constant_volume_no_cycle, false, false, true);

void BM_PAREQ6(benchmark::State& bench) {
  Methane methane;
  methane.fuel.n_fuel = 1.0;
  CountingReport report;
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

int devNull() {
  static int fd = open("/dev/null", O_WRONLY);
  return fd;
}

// Console output to /dev/null, console input from `text` (kept by the caller).
void consoleOnText(const std::string& text) {
  ConsoleStreams streams;
  streams.text = text.data();
  streams.text_size = text.size();
  streams.output = devNull();
  setConsoleStreams(streams);
}

// A record of a text and one double, written to /dev/null.
void BM_ListOutputDouble(benchmark::State& bench) {
  consoleOnText("");
  double value = 2841.123456789012;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(value);
    listWrite({"Temperature  =", value});
  }
  setConsoleStreams(ConsoleStreams{});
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

void BM_FormatGasComposition(benchmark::State& bench) {
  char field[11];
  double value = 0.12345678901234;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(value);
    formatExponent(value, 11, 4, field);
    benchmark::DoNotOptimize(field);
  }
}
BENCHMARK(BM_FormatGasComposition);

constexpr int kScriptPasses = 10000;

// PETROL, 1 bar, 350 K, compression ratio 10, constant volume, then 10,000
// passes with dissociation, the ratio going round 0.7, 0.8, ..., 1.2.
const std::string& script() {
  static const std::string text = [] {
    std::string s = "PETROL\n1\n350\n10\n1.3\nV\n";
    const char* const ratios[] = {"0.7", "0.8", "0.9", "1", "1.1", "1.2"};
    for (int i = 0; i < kScriptPasses; ++i) s += std::string(ratios[i % 6]) + "\ny\n";
    return s + "0\n";
  }();
  return text;
}

void perPass(benchmark::State& bench) {
  bench.counters["per_pass"] = benchmark::Counter(kScriptPasses, benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}

using adiabat_test::RunEnded;

// The dialogue in this process on the script, output to /dev/null.
void BM_ScriptedRun(benchmark::State& bench) {
  adiabat_test::installThrowingHandlers();
  for (auto _ : bench) {
    consoleOnText(script());
    try {
      runCycle();
    } catch (const RunEnded&) {
    }
  }
  setConsoleStreams(ConsoleStreams{});
  setRunHandlers(RunHandlers{});
  perPass(bench);
}
BENCHMARK(BM_ScriptedRun)->Unit(benchmark::kMillisecond);

enum class Sink { dev_null, file, pipe };

const char* scriptFile() {
  static std::string path = [] {
    char name[] = "/tmp/adiabat-bench-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0 || write(fd, script().data(), script().size()) != static_cast<ssize_t>(script().size())) std::abort();
    close(fd);
    return std::string(name);
  }();
  return path.c_str();
}

// One whole run of `program` on the script file, its output to `sink`: the
// program's CPU time, s.
double runProgram(const char* program, Sink sink) {
  static const std::string out_path = std::string(scriptFile()) + ".out";
  int channel[2] = {-1, -1};
  int out = -1;
  if (sink == Sink::pipe) {
    if (pipe(channel) != 0) std::abort();
    out = channel[1];
  } else {
    out = sink == Sink::file ? open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : devNull();
  }
  pid_t child = fork();
  if (child == 0) {
    int in = open(scriptFile(), O_RDONLY);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(devNull(), STDERR_FILENO);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (sink == Sink::pipe) {
    close(channel[1]);
    static char drain[1 << 16];
    while (read(channel[0], drain, sizeof drain) > 0) {
    }
    close(channel[0]);
  } else if (sink == Sink::file) {
    close(out);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

void BM_Program(benchmark::State& bench, const char* program, Sink sink) {
  for (auto _ : bench) bench.SetIterationTime(runProgram(program, sink));
  perPass(bench);
}

void registerPrograms() {
  struct Program {
    const char* name;
    const char* path;
  } programs[] = {{"this", ADIABAT_PROGRAM}, {"baseline", std::getenv("ADIABAT_BASELINE")}};
  const std::pair<const char*, Sink> sinks[] = {
      {"dev_null", Sink::dev_null}, {"file", Sink::file}, {"pipe", Sink::pipe}};
  for (const auto& [sink_name, sink] : sinks)
    for (const Program& program : programs) {
      if (!program.path || !*program.path) continue;
      std::string name = std::string("BM_Program/") + sink_name + "/" + program.name;
      benchmark::RegisterBenchmark(name.c_str(), BM_Program, program.path, sink)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime();
    }
}

}  // namespace
}  // namespace adiabat

int main(int argc, char** argv) {
  adiabat::registerPrograms();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(adiabat::scriptFile());
  std::remove((std::string(adiabat::scriptFile()) + ".out").c_str());
  return 0;
}
