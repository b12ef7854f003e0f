#include "sweep_run/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "console/console.h"
#include "console/signals.h"
#include "fuel/blend.h"
#include "fuel/plausible.h"
#include "plot/pv.h"
#include "plot/sweep_plot.h"
#include "plot/text.h"
#include "sweep/runner.h"
#include "table/csv.h"
#include "text/numbers.h"
#include "trace/trace.h"

namespace adiabat {

namespace {

// Signals held for the rest of the process: the hold is never ended, and
// stays reachable from here.
SignalsHeld* signals_held_for_good = nullptr;

[[noreturn]] void fail(const std::string& message, FailureKind kind = FailureKind::usage, int error = 0,
                       int status = kBadUsage) {
  throw RunFailure{status, message, kind, error};
}

// The console layer reports trouble with the fuel data file here: a file
// that cannot be opened, or records that cannot be read.
[[noreturn]] void fuelFileFailed(Diagnostic number, const char* text, int, const char* file) {
  const bool unopened = number == kFileNotFound;
  fail(std::string("fuel file '") + file + "': " + text, unopened ? FailureKind::file : FailureKind::usage,
       unopened ? ENOENT : 0);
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

}  // namespace

std::string knownFuelNames() {
  std::string blends;
  for (const NamedBlend& named : kNamedBlends) blends += (blends.empty() ? "" : ", ") + std::string(named.name);
  return sweepLibraryNames() + "; blends: " + blends;
}

SweepRun::SweepRun(const SweepOptions& options, StandardOutput standard) : options_(options), standard_(standard) {}

SweepRun::~SweepRun() {
  held_.reset();
  locks_.reset();
}

void SweepRun::writeFailed(const std::string& name, int error) {
  discard();
  fail("writing '" + name + "' failed: " + std::strerror(error), FailureKind::file, error, kWriteFailed);
}

void SweepRun::write(Output& output, const std::string& text) {
  if (!output.file.write(text.data(), text.size())) writeFailed(output.name(), output.file.error());
}

void SweepRun::discard() {
  for (Output& output : outputs_) output.file.discard();
}

void SweepRun::keepSignalsHeld() {
  // A later hold can end: the mask it restores holds the signals still.
  if (held_ && !signals_held_for_good) signals_held_for_good = held_.release();
}

std::string SweepRun::standardOutputText() const {
  for (const Output& output : outputs_)
    if (output.standard()) return output.file.memoryText();
  return "";
}

void SweepRun::resolveOutputs() {
  const SweepOptions& options = options_;
  csv().given = options.tableWritten() ? (options.csv.empty() ? kStandardOutputName : options.csv) : "";
  svg().given = options.svg;
  pv().given = options.pv;
  trace().given = options.trace_phi ? (options.trace_file.empty() ? kStandardOutputName : options.trace_file) : "";
  for (Output& output : outputs_) {
    if (!output.wanted()) continue;
    if (!output.standard())
      output.path = resolveOutputPath(output.given);
    else if (standard_ == StandardOutput::process)
      output.path = standardOutputPath();
  }
  // Two names of one file would write one output over another.
  for (Output& a : outputs_)
    for (Output& b : outputs_) {
      if (&a >= &b || !a.wanted() || !b.wanted() || !sameOutputFile(a.path, b.path)) continue;
      if (a.standard() || b.standard()) {
        const Output& named = a.standard() ? b : a;
        fail(std::string(named.option) + " '" + named.given + "' is the standard output " +
             (a.standard() ? a.what : b.what) + " goes to");
      }
      fail(std::string(a.option) + " '" + a.given + "' and " + b.option + " '" + b.given + "' are one file");
    }
  // Nor is an input written over.
  for (const SweepFuelName& fuel : options.fuels) {
    if (!fuel.file) continue;
    const OutputPath input = resolveOutputPath(fuel.name);
    for (Output& output : outputs_)
      if (output.wanted() && sameOutputFile(output.path, input))
        fail(std::string(output.option) + " '" + output.name() + "' is the fuel data file --fuel-file '" +
             fuel.name + "'");
  }
}

void SweepRun::loadFuels() {
  RunHandlers handlers;
  handlers.failed = fuelFileFailed;
  setRunHandlers(handlers);
  fuels_.assign(options_.fuels.size(), Fuel{});
  for (std::size_t i = 0; i < fuels_.size(); ++i) {
    const SweepFuelName& fuel = options_.fuels[i];
    if (fuel.file) {
      readFuelFile(fuel.name, fuels_[i]);
      // Free-form numbers read by the file's fixed columns give something else.
      const std::string why = implausibleFuel(fuels_[i]);
      if (!why.empty())
        fail("fuel file '" + fuel.name + "': cannot describe a real fuel (" + why + "): read " +
             fuelFileValues(fuels_[i]) + "; the fields are in fixed columns, see adiabat-sweep(1)");
    } else if (!fuel.blend.empty()) {
      takeBlend(fuel.blend, fuel.name, fuels_[i]);
      fuels_[i].name = blendDisplayName(fuel.blend);
    } else if (!takeSweepFuel(fuel.name, fuels_[i])) {
      fail("--fuel '" + fuel.name + "': unknown fuel (library: " + knownFuelNames() +
           "; --fuel-file reads any other)");
    }
  }
  table_ = csvTable(options_, fuels_);
}

void SweepRun::openOutputs() {
  for (Output& output : outputs_) {
    if (!output.wanted()) continue;
    if (output.standard() && standard_ == StandardOutput::process) {
      output.file.openStandardOutput();
    } else if (output.standard()) {
      if (int failure = output.file.openMemory()) {
        discard();
        fail("out of memory", FailureKind::memory, failure, kOutOfMemory);
      }
    } else if (int failure = output.file.open(output.path)) {
      discard();
      fail(std::string(output.option) + " '" + output.given + "': " + outputFailureText(failure), FailureKind::file,
           failure > 0 ? failure : 0);
    }
  }
}

// Takes the rows as they come: the table goes out in chunks, the plots keep
// what they draw, the watcher sees each.
class SweepRun::Sink final : public StudySink {
 public:
  Sink(SweepRun& run, RowWatcher* watcher)
      : run_(run), watcher_(watcher), csv_(run.csv().wanted()), svg_(run.svg().wanted()), pv_(run.pv().wanted()) {
    if (svg_) run_.drawn_.rows.reserve(static_cast<std::size_t>(run.options_.rows()));
    csv_text_ = sweepCsvHeader(run_.table_);
    csv_text_.reserve(kCsvChunk + 4096);
  }

  void row(SweepRow&& row) override {
    if (csv_) {
      appendCsvRow(csv_text_, row, run_.table_);
      if (csv_text_.size() >= kCsvChunk) {
        run_.write(run_.csv(), csv_text_);
        csv_text_.clear();
      }
    }
    if (watcher_) watcher_->row(row);
    if (svg_) run_.drawn_.rows.push_back(std::move(row));
  }
  bool takesPvCycles() const override { return pv_; }
  void pvCycle(PvCycle&& cycle) override { run_.drawn_.pv_cycles.push_back(std::move(cycle)); }

  // The rest of the table written.
  void finish() {
    if (csv_) run_.write(run_.csv(), csv_text_);
  }

 private:
  static constexpr std::size_t kCsvChunk = 1 << 16;
  SweepRun& run_;
  RowWatcher* watcher_;
  const bool csv_, svg_, pv_;
  std::string csv_text_;
};

void SweepRun::runRows(RowWatcher* watcher) {
  Sink sink(*this, watcher);
  runStudy(options_, fuels_, sink);
  sink.finish();
}

void SweepRun::writeTrace() {
  if (!options_.trace_phi) return;
  std::string text;
  forEachTracedRow(options_, fuels_.size(), [&](const RowSpec& spec) {
    if (!text.empty()) text += "\n";
    text += tracePass(fuels_[static_cast<std::size_t>(spec.fuel)], spec);
  });
  write(trace(), text);
}

void SweepRun::writePlots() {
  const SweepOptions& options = options_;
  const std::vector<std::string> names = plotNames(options, fuels_);
  if (Output& svg = this->svg(); svg.wanted()) {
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
    svg.file.fail(writeSweepSvg(drawn_.rows, info, svg.file.stream()));
  }
  if (Output& pv = this->pv(); pv.wanted()) {
    PvPlotInfo info;
    info.log_axes = options.pv_log;
    info.fuels = names;
    info.title = "P-V diagram of the ideal fuel-air cycle: " + fuelNames(names);
    info.subtitle = conditionsText(options) + "; " + expansionText(options);
    pv.file.fail(writePvSvg(drawn_.pv_cycles, info, pv.file.stream()));
  }
}

void SweepRun::commit() {
  // Said at once, so that a run held by another process (any that can read
  // the folder can lock it) is not a silent hang.
  const auto waiting = [](const std::string& folder) {
    std::fprintf(stderr, "adiabat-sweep: waiting for another run to put its files in '%s'\n", folder.c_str());
  };
  // The folders are locked first: another run's renames may take a while on
  // a slow file system, and are waited for before the signals are held.
  std::vector<std::string> folders;
  for (Output& output : outputs_)
    if (std::string folder = output.file.renameFolder(); !folder.empty()) folders.push_back(folder);
  locks_ = std::make_unique<FolderLocks>(folders, waiting);
  held_ = std::make_unique<SignalsHeld>(SignalScope::kEvery);
  for (Output& output : outputs_)
    if (output.wanted() && output.file.close() != 0) writeFailed(output.name(), output.file.error());
  for (Output& output : outputs_)
    if (int failure = output.file.commit()) writeFailed(output.name(), failure);
  held_.reset();
  locks_.reset();
}

}  // namespace adiabat
