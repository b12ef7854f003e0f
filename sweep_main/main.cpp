// adiabat-sweep: the end of combustion, and if asked the whole ideal cycle,
// over a range of equivalence ratios: a CSV table, and an SVG plot, a P-V
// diagram and a step-by-step trace when asked.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "table/csv.h"
#include "sweep/options.h"
#include "sweep/output.h"
#include "plot/pv.h"
#include "plot/sweep_plot.h"
#include "sweep/sweep.h"
#include "trace/trace.h"

namespace {

constexpr int kBadUsage = 2;
constexpr int kWriteFailed = 1;

// An output of the run: its option, its name as given, where it goes, and
// the file being written, whose temporary file goes when the run fails.
struct Output {
  const char* option;
  const char* what;
  std::string given;  // "" when not asked for; "-" for standard output
  adiabat::OutputPath path;
  adiabat::OutputFile file;

  bool wanted() const { return !given.empty(); }
  bool standard() const { return given == adiabat::kStandardOutputName; }
  std::string name() const { return standard() ? "standard output" : given; }
};

Output outputs[4] = {{"--csv", "the table", "", {}, {}},
                     {"--svg", "the plot", "", {}, {}},
                     {"--pv", "the P-V diagram", "", {}, {}},
                     {"--trace-file", "the trace", "", {}, {}}};
Output& csv_output = outputs[0];
Output& svg_output = outputs[1];
Output& pv_output = outputs[2];
Output& trace_output = outputs[3];

[[noreturn]] void fail(int status, const std::string& message) {
  for (Output& output : outputs) output.file.discard();
  std::fprintf(stderr, "adiabat-sweep: %s\n", message.c_str());
  std::exit(status);
}

// The console layer reports trouble with the fuel data file here.
[[noreturn]] void fuelFileFailed(adiabat::Diagnostic, const char* text, int, const char* file) {
  fail(kBadUsage, std::string("fuel file '") + file + "': " + text);
}

[[noreturn]] void writeFailed(const std::string& name, int error) {
  fail(kWriteFailed, "writing '" + name + "' failed: " + std::strerror(error));
}

void write(Output& output, const std::string& text) {
  if (!output.file.write(text.data(), text.size())) writeFailed(output.name(), output.file.error());
}

// The library's names, trimmed, as "METHANE, PROPANE, ...".
std::string libraryNames() {
  std::string names;
  for (const adiabat::FuelEntry& entry : adiabat::kFuelLibrary) {
    std::string name(entry.name, adiabat::kFuelNameLength);
    name.erase(name.find_last_not_of(' ') + 1);
    names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

// "PETROL", "PETROL and METHANE", "A, B and C".
std::string fuelNames(const std::vector<adiabat::SweepFuel>& fuels) {
  std::string names;
  for (std::size_t i = 0; i < fuels.size(); ++i)
    names += (i == 0 ? "" : i + 1 == fuels.size() ? " and " : ", ") + fuels[i].name;
  return names;
}

std::string conditionsText(const adiabat::SweepOptions& options) {
  using adiabat::shortNumber;
  const adiabat::CycleInputs& c = options.conditions;
  return shortNumber(options.pressure_bar) + " bar, " + shortNumber(c.T1) + " K, compression ratio " +
         shortNumber(c.compression_ratio) + ", index " + shortNumber(c.compression_index) + ", constant " +
         (c.constant_pressure ? "pressure" : "volume");
}

std::string expansionText(const adiabat::SweepCycle& cycle) {
  std::string text = cycle.expansion.polytropic_index
                         ? "polytropic expansion, index " + adiabat::shortNumber(*cycle.expansion.polytropic_index)
                         : std::string("isentropic expansion");
  return text + (cycle.expansion.frozen ? ", frozen composition" : "");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace adiabat;
  reserveStandardDescriptors();
  SweepOptions options;
  std::string error = parseSweepOptions(argc, argv, options);
  if (!error.empty()) fail(kBadUsage, error);
  if (options.help || options.version) {
    const std::string text = options.help ? sweepUsage() : std::string("adiabat-sweep ") + ADIABAT_VERSION + "\n";
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) writeFailed("standard output", errno);
    return 0;
  }

  // Where each output goes. Two names of one file would write one output over
  // another.
  csv_output.given = options.tableWritten() ? (options.csv.empty() ? kStandardOutputName : options.csv) : "";
  svg_output.given = options.svg;
  pv_output.given = options.pv;
  trace_output.given = options.trace_phi ? (options.trace_file.empty() ? kStandardOutputName : options.trace_file) : "";
  for (Output& output : outputs)
    if (output.wanted()) output.path = output.standard() ? standardOutputPath() : resolveOutputPath(output.given);
  for (Output& a : outputs)
    for (Output& b : outputs) {
      if (&a >= &b || !a.wanted() || !b.wanted() || !sameOutputFile(a.path, b.path)) continue;
      if (a.standard() || b.standard()) {
        const Output& named = a.standard() ? b : a;
        fail(kBadUsage, std::string(named.option) + " '" + named.given + "' is the standard output " +
                            (a.standard() ? a.what : b.what) + " goes to");
      }
      fail(kBadUsage, std::string(a.option) + " '" + a.given + "' and " + b.option + " '" + b.given +
                          "' are one file");
    }

  RunHandlers handlers;
  handlers.failed = fuelFileFailed;
  setRunHandlers(handlers);

  std::vector<SweepFuel> fuels(options.fuels.size());
  for (std::size_t i = 0; i < fuels.size(); ++i) {
    const SweepFuelName& fuel = options.fuels[i];
    if (fuel.file) {
      readSweepFuelFile(fuel.name, fuels[i]);
    } else if (!takeSweepLibraryFuel(fuel.name, fuels[i])) {
      fail(kBadUsage, "--fuel '" + fuel.name + "': unknown fuel (library: " + libraryNames() +
                          "; --fuel-file reads any other)");
    }
  }

  // Each file is written under a temporary name beside it and takes its
  // place only when all are complete.
  removeTemporariesOnSignals();
  for (Output& output : outputs) {
    if (!output.wanted()) continue;
    if (output.standard()) {
      output.file.openStandardOutput();
    } else if (int failure = output.file.open(output.path)) {
      fail(kBadUsage, std::string(output.option) + " '" + output.given + "': " + std::strerror(failure));
    }
  }

  const CycleInputs& conditions = options.conditions;
  CsvTable table;
  for (const SweepFuel& fuel : fuels) table.fuels.push_back(fuel.label);
  table.P1_bar = options.pressure_bar;
  table.T1 = conditions.T1;
  table.compression_ratio = conditions.compression_ratio;
  table.compression_index = conditions.compression_index;
  table.constant_pressure = conditions.constant_pressure;
  table.cycle = options.cycle.on;

  // The table goes out as its rows come; the plot needs them all.
  const bool svg = svg_output.wanted();
  const bool both = options.dissociation == DissociationChoice::both;
  const std::vector<double> pv_phis = pv_output.wanted() ? pvRatios(options) : std::vector<double>{};
  std::vector<SweepRow> rows;
  if (svg) rows.reserve(fuels.size() * options.phis.size() * (both ? 2 : 1));
  std::vector<PvCycle> pv_cycles;
  constexpr std::size_t kCsvChunk = 1 << 16;
  std::string csv_text = sweepCsvHeader(table);
  csv_text.reserve(kCsvChunk + 4096);
  for (std::size_t f = 0; f < fuels.size(); ++f) {
    for (double phi : options.phis) {
      for (bool dissociation : {false, true}) {
        if (!options.runs(dissociation)) continue;
        // The P-V diagram's cycles: each chosen ratio once per fuel and setting.
        PvCycle* pv = nullptr;
        if (std::find(pv_phis.begin(), pv_phis.end(), phi) != pv_phis.end()) {
          const bool drawn = std::any_of(pv_cycles.begin(), pv_cycles.end(), [&](const PvCycle& c) {
            return c.phi == phi && c.dissociation == dissociation && c.fuel == fuels[f].name;
          });
          if (!drawn) pv = &pv_cycles.emplace_back();
        }
        SweepRow row = sweepPass(fuels[f], conditions, phi, dissociation, options.cycle, pv);
        row.fuel = static_cast<int>(f);
        if (csv_output.wanted()) {
          appendCsvRow(csv_text, row, table);
          if (csv_text.size() >= kCsvChunk) {
            write(csv_output, csv_text);
            csv_text.clear();
          }
        }
        if (svg) rows.push_back(std::move(row));
      }
    }
  }
  if (csv_output.wanted()) write(csv_output, csv_text);

  if (options.trace_phi) {
    // The passes at the traced ratio, each run again with every step watched.
    std::string text;
    for (SweepFuel& fuel : fuels)
      for (bool dissociation : {false, true}) {
        if (!options.runs(dissociation)) continue;
        if (!text.empty()) text += "\n";
        text += tracePass(fuel, conditions, *options.trace_phi, dissociation, options.cycle);
      }
    write(trace_output, text);
  }

  if (svg) {
    SweepPlotInfo info;
    info.constant_pressure = conditions.constant_pressure;
    info.cycle = options.cycle.on;
    for (const SweepFuel& fuel : fuels) info.fuels.push_back(fuel.name);
    info.title = fuelNames(fuels) + ": " + conditionsText(options) +
                 (options.cycle.on ? "; " + expansionText(options.cycle) : "");
    svg_output.file.fail(writeSweepSvg(rows, info, svg_output.file.stream()));
  }
  if (pv_output.wanted()) {
    PvPlotInfo info;
    info.log_axes = options.pv_log;
    info.title = "P-V diagram of the ideal fuel-air cycle: " + fuelNames(fuels);
    info.subtitle = conditionsText(options) + "; " + expansionText(options.cycle);
    pv_output.file.fail(writePvSvg(pv_cycles, info, pv_output.file.stream()));
  }
  for (Output& output : outputs)
    if (output.wanted() && output.file.close() != 0) writeFailed(output.name(), output.file.error());
  for (Output& output : outputs)
    if (int failure = output.file.commit()) writeFailed(output.name(), failure);
  return 0;
}
