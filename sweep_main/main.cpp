// adiabat-sweep: the end of combustion, and if asked the whole ideal cycle,
// over a range of equivalence ratios: a CSV table, and an SVG plot, a P-V
// diagram and a step-by-step trace when asked.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/signals.h"
#include "fuel/blend.h"
#include "fuel/plausible.h"
#include "table/csv.h"
#include "sweep/options.h"
#include "sweep/output.h"
#include "plot/pv.h"
#include "plot/text.h"
#include "plot/sweep_plot.h"
#include "sweep/runner.h"
#include "sweep/sweep.h"
#include "trace/trace.h"
#include "text/numbers.h"

namespace {

using namespace adiabat;

constexpr int kBadUsage = 2;
constexpr int kWriteFailed = 1;
constexpr int kOutOfMemory = 1;

// An output of the run: its option, its name as given, where it goes, and
// the file being written, whose temporary file goes when the run fails.
struct Output {
  const char* option;
  const char* what;
  std::string given;  // "" when not asked for; "-" for standard output
  OutputPath path;
  OutputFile file;

  bool wanted() const { return !given.empty(); }
  bool standard() const { return given == kStandardOutputName; }
  std::string name() const { return standard() ? "standard output" : given; }
};

// The run's outputs, in the order they are checked, written and committed.
struct Outputs {
  Output list[4] = {{"--csv", "the table", "", {}, {}},
                    {"--svg", "the plot", "", {}, {}},
                    {"--pv", "the P-V diagram", "", {}, {}},
                    {"--trace-file", "the trace", "", {}, {}}};
  Output& csv() { return list[0]; }
  Output& svg() { return list[1]; }
  Output& pv() { return list[2]; }
  Output& trace() { return list[3]; }
};

// Ends the run: the outputs' temporary files removed, if any, and the message.
[[noreturn]] void fail(int status, const std::string& message, Outputs* outputs = nullptr) {
  if (outputs)
    for (Output& output : outputs->list) output.file.discard();
  std::fprintf(stderr, "adiabat-sweep: %s\n", message.c_str());
  std::exit(status);
}

// The console layer reports trouble with the fuel data file here; no output
// is open yet.
[[noreturn]] void fuelFileFailed(Diagnostic, const char* text, int, const char* file) {
  fail(kBadUsage, std::string("fuel file '") + file + "': " + text);
}

[[noreturn]] void writeFailed(const std::string& name, int error, Outputs* outputs) {
  fail(kWriteFailed, "writing '" + name + "' failed: " + std::strerror(error), outputs);
}

void write(Outputs& outputs, Output& output, const std::string& text) {
  if (!output.file.write(text.data(), text.size())) writeFailed(output.name(), output.file.error(), &outputs);
}

// The names --fuel knows, as "METHANE, ...; blends: E10, ...".
std::string knownNames() {
  std::string blends;
  for (const NamedBlend& named : kNamedBlends) blends += (blends.empty() ? "" : ", ") + std::string(named.name);
  return sweepLibraryNames() + "; blends: " + blends;
}

// A blend as titles and legends name it: "PETROL 90% + ETHANOL 10%".
std::string blendDisplayName(const std::vector<BlendShare>& shares) {
  std::string name;
  for (const BlendShare& share : shares)
    name += (name.empty() ? "" : " + ") + share.fuel + " " + shortNumber(share.percent) + "%";
  return name;
}

// The fuels as the plots name them: a file's by its base name and formula.
std::vector<std::string> plotNames(const SweepOptions& options, const std::vector<Fuel>& fuels) {
  std::vector<FuelNaming> naming;
  for (std::size_t i = 0; i < fuels.size(); ++i)
    naming.push_back({fuels[i].name, options.fuels[i].file ? fuels[i].label : std::string(),
                      fuels[i].properties.carbon_atoms, fuels[i].properties.hydrogen_atoms,
                      fuels[i].properties.oxygen_atoms});
  return fuelDisplayNames(naming);
}

// "PETROL", "PETROL and METHANE", "A, B and C".
std::string fuelNames(const std::vector<std::string>& plot_names) {
  std::string names;
  for (std::size_t i = 0; i < plot_names.size(); ++i)
    names += (i == 0 ? "" : i + 1 == plot_names.size() ? " and " : ", ") + plot_names[i];
  return names;
}

// An input's values for a title: "8", "6 to 12 by 1", "6, 8, 10", "1.3, isentropic",
// "6, 8, ..., 20 (9 values)".
std::string valuesText(const ValueList& values, int input) {
  const std::size_t n = values.size();
  if (n == 1) return inputValueText(input, values[0]);
  if (values.isRange())
    return shortNumber(values[0]) + " to " + shortNumber(values[n - 1]) + " by " + shortNumber(values.step());
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (n > 4 && i == 2) {
      text += ", ...";
      i = n - 1;
    }
    text += (i == 0 ? "" : ", ") + inputValueText(input, values[i]);
  }
  return n > 4 ? text + " (" + std::to_string(n) + " values)" : text;
}

std::string conditionsText(const SweepOptions& options) {
  const auto& in = options.inputs;
  return valuesText(in[kInputPressure], kInputPressure) + " bar, " +
         valuesText(in[kInputTemperature], kInputTemperature) + " K, compression ratio " +
         valuesText(in[kInputCompressionRatio], kInputCompressionRatio) + ", index " +
         valuesText(in[kInputIndex], kInputIndex) + ", constant " +
         (options.conditions.constant_pressure ? "pressure" : "volume");
}

std::string expansionText(const SweepOptions& options) {
  std::string text = options.given[kInputExpansionIndex]
                         ? "polytropic expansion, index " +
                               valuesText(options.inputs[kInputExpansionIndex], kInputExpansionIndex)
                         : std::string("isentropic expansion");
  return text + (options.cycle.expansion.frozen ? ", frozen composition" : "");
}

// Parses the arguments; --help and --version are answered here.
SweepOptions parseArguments(int argc, char** argv) {
  SweepOptions options;
  const std::string error = parseSweepOptions(argc, argv, options);
  if (!error.empty()) fail(kBadUsage, error);
  if (options.help || options.version) {
    const std::string text = options.help ? sweepUsage() : std::string("adiabat-sweep ") + ADIABAT_VERSION + "\n";
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) writeFailed("standard output", errno, nullptr);
    std::exit(0);
  }
  return options;
}

// Where each output goes. Two names of one file would write one output over
// another.
void resolveOutputs(const SweepOptions& options, Outputs& outputs) {
  outputs.csv().given = options.tableWritten() ? (options.csv.empty() ? kStandardOutputName : options.csv) : "";
  outputs.svg().given = options.svg;
  outputs.pv().given = options.pv;
  outputs.trace().given =
      options.trace_phi ? (options.trace_file.empty() ? kStandardOutputName : options.trace_file) : "";
  for (Output& output : outputs.list)
    if (output.wanted()) output.path = output.standard() ? standardOutputPath() : resolveOutputPath(output.given);
  for (Output& a : outputs.list)
    for (Output& b : outputs.list) {
      if (&a >= &b || !a.wanted() || !b.wanted() || !sameOutputFile(a.path, b.path)) continue;
      if (a.standard() || b.standard()) {
        const Output& named = a.standard() ? b : a;
        fail(kBadUsage, std::string(named.option) + " '" + named.given + "' is the standard output " +
                            (a.standard() ? a.what : b.what) + " goes to");
      }
      fail(kBadUsage, std::string(a.option) + " '" + a.given + "' and " + b.option + " '" + b.given +
                          "' are one file");
    }
  // Nor is an input written over.
  for (const SweepFuelName& fuel : options.fuels) {
    if (!fuel.file) continue;
    const OutputPath input = resolveOutputPath(fuel.name);
    for (Output& output : outputs.list)
      if (output.wanted() && sameOutputFile(output.path, input))
        fail(kBadUsage, std::string(output.option) + " '" + output.name() + "' is the fuel data file --fuel-file '" +
                            fuel.name + "'");
  }
}

std::vector<Fuel> loadFuels(const SweepOptions& options) {
  RunHandlers handlers;
  handlers.failed = fuelFileFailed;
  setRunHandlers(handlers);
  std::vector<Fuel> fuels(options.fuels.size());
  for (std::size_t i = 0; i < fuels.size(); ++i) {
    const SweepFuelName& fuel = options.fuels[i];
    if (fuel.file) {
      readFuelFile(fuel.name, fuels[i]);
      // Free-form numbers read by the file's fixed columns give something else.
      const std::string why = implausibleFuel(fuels[i]);
      if (!why.empty())
        fail(kBadUsage, "fuel file '" + fuel.name + "': cannot describe a real fuel (" + why + "): read " +
                            fuelFileValues(fuels[i]) + "; the fields are in fixed columns, see adiabat-sweep(1)");
    } else if (!fuel.blend.empty()) {
      takeBlend(fuel.blend, fuel.name, fuels[i]);
      fuels[i].name = blendDisplayName(fuel.blend);
    } else if (!takeSweepFuel(fuel.name, fuels[i])) {
      fail(kBadUsage, "--fuel '" + fuel.name + "': unknown fuel (library: " + knownNames() +
                          "; --fuel-file reads any other)");
    }
  }
  return fuels;
}

// Each file is written under a temporary name beside it and takes its
// place only when all are complete.
void openOutputs(Outputs& outputs) {
  removeTemporariesOnSignals();
  for (Output& output : outputs.list) {
    if (!output.wanted()) continue;
    if (output.standard()) {
      output.file.openStandardOutput();
    } else if (int failure = output.file.open(output.path)) {
      fail(kBadUsage, std::string(output.option) + " '" + output.given + "': " + outputFailureText(failure), &outputs);
    }
  }
}

// What the plots draw: the rows (kept only for the sweep's plot) and the
// P-V diagram's cycles.
struct Drawn {
  std::vector<SweepRow> rows;
  std::vector<PvCycle> pv_cycles;
};

// The table's columns that describe the run: the fuels' names and data, the mode, the cycle.
CsvTable csvTable(const SweepOptions& options, const std::vector<Fuel>& fuels) {
  CsvTable table;
  for (const Fuel& fuel : fuels) {
    table.fuels.push_back(fuel.label);
    const FuelProperties& data = fuel.properties;
    table.fuel_data.push_back(
        {data.carbon_atoms, data.hydrogen_atoms, data.oxygen_atoms, data.lcv, stoichiometricAirFuelRatio(data)});
  }
  table.constant_pressure = options.conditions.constant_pressure;
  table.cycle = options.cycle.on;
  return table;
}

// Takes the rows as they come: the table goes out in chunks, the plots keep
// what they draw.
class RunSink final : public StudySink {
 public:
  RunSink(const SweepOptions& options, const std::vector<Fuel>& fuels, Outputs& outputs)
      : outputs_(outputs), table_(csvTable(options, fuels)), csv_(outputs.csv().wanted()),
        svg_(outputs.svg().wanted()), pv_(outputs.pv().wanted()) {
    if (svg_) drawn_.rows.reserve(static_cast<std::size_t>(options.rows()));
    csv_text_ = sweepCsvHeader(table_);
    csv_text_.reserve(kCsvChunk + 4096);
  }

  void row(SweepRow&& row) override {
    if (csv_) {
      appendCsvRow(csv_text_, row, table_);
      if (csv_text_.size() >= kCsvChunk) {
        write(outputs_, outputs_.csv(), csv_text_);
        csv_text_.clear();
      }
    }
    if (svg_) drawn_.rows.push_back(std::move(row));
  }
  bool takesPvCycles() const override { return pv_; }
  void pvCycle(PvCycle&& cycle) override { drawn_.pv_cycles.push_back(std::move(cycle)); }

  // The rest of the table written; what the plots draw.
  Drawn finish() {
    if (csv_) write(outputs_, outputs_.csv(), csv_text_);
    return std::move(drawn_);
  }

 private:
  static constexpr std::size_t kCsvChunk = 1 << 16;
  Outputs& outputs_;
  const CsvTable table_;
  const bool csv_, svg_, pv_;
  std::string csv_text_;
  Drawn drawn_;
};

// Every row; the table goes out as its rows come, the plots need them all.
Drawn runRows(const SweepOptions& options, std::vector<Fuel>& fuels, Outputs& outputs) {
  RunSink sink(options, fuels, outputs);
  runStudy(options, fuels, sink);
  return sink.finish();
}

// The traced passes, each run again with every step watched.
void writeTrace(const SweepOptions& options, std::vector<Fuel>& fuels, Outputs& outputs) {
  if (!options.trace_phi) return;
  std::string text;
  forEachTracedRow(options, fuels.size(), [&](const RowSpec& spec) {
    if (!text.empty()) text += "\n";
    text += tracePass(fuels[static_cast<std::size_t>(spec.fuel)], spec);
  });
  write(outputs, outputs.trace(), text);
}

void writePlots(const SweepOptions& options, const std::vector<Fuel>& fuels, const Drawn& drawn,
                Outputs& outputs) {
  const std::vector<std::string> names = plotNames(options, fuels);
  if (Output& svg = outputs.svg(); svg.wanted()) {
    SweepPlotInfo info;
    info.constant_pressure = options.conditions.constant_pressure;
    info.cycle = options.cycle.on;
    info.fuels = names;
    info.x = plotAxis(options);
    info.lambda = options.lambda;
    for (int i = 0; i < kStudyInputCount; ++i)
      if (i != info.x && options.inputs[i].varies()) info.series.push_back({i, options.inputs[i].distinct()});
    info.title = fuelNames(names) + ": " + conditionsText(options) +
                 (options.cycle.on ? "; " + expansionText(options) : "");
    svg.file.fail(writeSweepSvg(drawn.rows, info, svg.file.stream()));
  }
  if (Output& pv = outputs.pv(); pv.wanted()) {
    PvPlotInfo info;
    info.log_axes = options.pv_log;
    info.fuels = names;
    info.title = "P-V diagram of the ideal fuel-air cycle: " + fuelNames(names);
    info.subtitle = conditionsText(options) + "; " + expansionText(options);
    pv.file.fail(writePvSvg(drawn.pv_cycles, info, pv.file.stream()));
  }
}

// Every output written out and closed, then each file put in its place, with
// the handled signals held so that the files of one run go in together, and
// their folders locked so that another run's files do not go in among them
// (waited for before the signals are held: another run's renames may take a
// while on a slow file system).
void commit(Outputs& outputs) {
  // Said at once, so that a run held by another process (any that can read
  // the folder can lock it) is not a silent hang.
  const auto waiting = [](const std::string& folder) {
    std::fprintf(stderr, "adiabat-sweep: waiting for another run to put its files in '%s'\n", folder.c_str());
  };
  std::vector<std::string> folders;
  for (Output& output : outputs.list)
    if (std::string folder = output.file.renameFolder(); !folder.empty()) folders.push_back(folder);
  const FolderLocks locks(folders, waiting);
  SignalsHeld held(SignalScope::kEvery);
  for (Output& output : outputs.list)
    if (output.wanted() && output.file.close() != 0) writeFailed(output.name(), output.file.error(), &outputs);
  for (Output& output : outputs.list)
    if (int failure = output.file.commit()) writeFailed(output.name(), failure, &outputs);
}

}  // namespace

int main(int argc, char** argv) {
  reserveStandardDescriptors();
  Outputs outputs;
  try {
    const SweepOptions options = parseArguments(argc, argv);
    resolveOutputs(options, outputs);
    std::vector<Fuel> fuels = loadFuels(options);
    openOutputs(outputs);
    const Drawn drawn = runRows(options, fuels, outputs);
    writeTrace(options, fuels, outputs);
    writePlots(options, fuels, drawn, outputs);
    commit(outputs);
  } catch (const std::bad_alloc&) {
    fail(kOutOfMemory, "out of memory", &outputs);
  }
  return 0;
}
