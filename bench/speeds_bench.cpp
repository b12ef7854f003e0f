// A point's further engine speeds, in CPU time: 4,001 full rows with the
// cycle and NO at one speed, and at three with what the first speed keeps
// for the others (their whole rows, NO's cells only, or nothing: each row
// its own pass), each row's line of the table made as the program makes it.
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "fuel/fuel.h"
#include "sweep/options.h"
#include "sweep/runner.h"
#include "table/csv.h"

namespace adiabat {
namespace {

// The rows' lines of the table, counted.
struct TableSink final : StudySink {
  CsvTable table;
  std::size_t bytes = 0;
  void rowText(const SweepRow& row, std::string& text) const override { appendCsvRow(text, row, table); }
  void row(SweepRow&&, std::string_view text) override { bytes += text.size(); }
};

// range(0): 1 speed or 3; range(1): 0 whole rows kept, 1 NO's cells only, 2 nothing.
void BM_FurtherSpeeds(benchmark::State& bench) {
  std::vector<const char*> args = {"adiabat-sweep", "--fuel", "PETROL", "--phi", "0.6:1.4:0.0002", "--dissociation",
                                   "full", "--cycle", "--jobs", "1"};
  if (bench.range(0) == 3) args.insert(args.end(), {"--rpm", "2000,3000,4000"});
  SweepOptions options;
  if (!parseSweepOptions(static_cast<int>(args.size()), args.data(), options).empty()) std::abort();
  std::vector<Fuel> fuels(1);
  takeSweepFuel("PETROL", fuels[0]);
  SpeedReuseBytes bytes;
  if (bench.range(1) >= 1) bytes.rows = 0;
  if (bench.range(1) == 2) bytes.cells = 0;
  for (auto _ : bench) {
    TableSink sink;
    sink.table.fuels = {"PETROL"};
    sink.table.cycle = true;
    runStudy(options, fuels, sink, bytes);
    benchmark::DoNotOptimize(sink.bytes);
  }
  bench.counters["per_row"] = benchmark::Counter(options.rows(), benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_FurtherSpeeds)
    ->Args({1, 0})
    ->Args({3, 0})
    ->Args({3, 1})
    ->Args({3, 2})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
}  // namespace adiabat
