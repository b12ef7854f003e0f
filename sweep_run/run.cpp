#include "sweep_run/run.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "console/console.h"
#include "console/signals.h"
#include "fuel/blend.h"
#include "fuel/plausible.h"
#include "plot/cairo_canvas.h"
#include "plot/crank_plot.h"
#include "plot/pv.h"
#include "plot/sweep_plot.h"
#include "plot/text.h"
#include "sweep/runner.h"
#include "sweep/ts_path.h"
#include "cylinder/ode.h"
#include "table/crank_csv.h"
#include "table/csv.h"
#include "text/numbers.h"

namespace adiabat {

namespace {

// The most the plot's series may hold: a plot of many series at many points each is refused.
constexpr double kMostPlotBytes = 1024.0 * 1048576.0;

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

// The charge's burned gas and the exhaust pressure, where given.
std::string chargeText(const SweepOptions& options) {
  if (!options.chargeColumns()) return "";
  const auto& in = options.inputs;
  std::string text = options.gasExchange() ? "; residual auto"
                                           : "; residual " + valuesText(in[kInputResidual], kInputResidual);
  text += ", EGR " + valuesText(in[kInputEgr], kInputEgr);
  if (options.cycle.on) text += ", exhaust at " + valuesText(in[kInputExhaustPressure], kInputExhaustPressure) + " bar";
  return text;
}

std::string conditionsText(const SweepOptions& options) {
  const auto& in = options.inputs;
  return valuesText(in[kInputPressure], kInputPressure) + " bar, " +
         valuesText(in[kInputTemperature], kInputTemperature) + " K, compression ratio " +
         valuesText(in[kInputCompressionRatio], kInputCompressionRatio) + ", index " +
         valuesText(in[kInputIndex], kInputIndex) + ", constant " +
         (options.conditions.constant_pressure ? "pressure" : "volume") + chargeText(options);
}

std::string expansionText(const SweepOptions& options) {
  std::string text = options.given[kInputExpansionIndex]
                         ? "polytropic expansion, index " +
                               valuesText(options.inputs[kInputExpansionIndex], kInputExpansionIndex)
                         : std::string("isentropic expansion");
  return text + (options.cycle.expansion.frozen ? ", frozen composition" : "");
}

// The plot's axis, its series and panels, its size and its title.
SweepPlotInfo plotInfo(const SweepOptions& options, const std::vector<std::string>& names) {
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
  info.panels = options.plot;
  info.figure = options.figure;
  // Every row of every group lies at one of the axis's values.
  const ValueList& along = options.inputs[info.x];
  info.x_low = INFINITY;
  info.x_high = -INFINITY;
  if (along.isRange()) {
    info.x_low = along[0];
    info.x_high = along[along.size() - 1];
  } else {
    for (std::size_t i = 0; i < along.size(); ++i) {
      info.x_low = std::min(info.x_low, along[i]);
      info.x_high = std::max(info.x_high, along[i]);
    }
  }
  return info;
}

// The groups of the plot: fuels times the combinations of the series' values.
double plotGroups(const SweepOptions& options, const SweepPlotInfo& info) {
  double groups = static_cast<double>(options.fuels.size());
  for (const SweepPlotSeries& series : info.series) groups *= static_cast<double>(series.values.size());
  return groups;
}

// The file --plot-each writes for a panel: DIR/NAME.svg, or .png or .pdf as --svg's name ends.
std::string panelFile(const SweepOptions& options, const std::string& panel) {
  const FigureFormat format = figureFormat(options.svg);
  const char* extension = format == FigureFormat::png ? ".png" : format == FigureFormat::pdf ? ".pdf" : ".svg";
  std::string folder = options.plot_each;
  if (folder.back() != '/') folder += '/';
  return folder + panel + extension;
}

// The conditions every drawn cycle shares, and what the diagram draws beside them.
std::string cyclesText(const SweepOptions& options) {
  const std::array<std::vector<double>, kStudyInputCount> choice = pvChoice(options);
  SweepOptions drawn = options;
  for (int i = 0; i < kInputPhi; ++i) drawn.inputs[i] = ValueList(choice[i]);
  return conditionsText(drawn) + "; " + expansionText(drawn);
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
  table.charge = options.chargeColumns();
  table.exchange = options.gasExchange();
  table.engine = options.engineRows();
  return table;
}

}  // namespace

std::string knownFuelNames() {
  std::string blends;
  for (const NamedBlend& named : kNamedBlends) blends += (blends.empty() ? "" : ", ") + std::string(named.name);
  return sweepLibraryNames() + "; blends: " + blends;
}

SweepRun::SweepRun(const SweepOptions& options, StandardOutput standard) : options_(options), standard_(standard) {
  add("--csv", "the table");
  add("--svg", "the plot");
  add("--pv", "the P-V diagram");
  add("--ts", "the T-s diagram");
  add("--trace-file", "the trace");
  add("--crank-plot", "the plot of pressure by crank angle");
  add("--crank", "the crank-angle table");
}

SweepRun::Output& SweepRun::add(const char* option, const char* what) {
  Output& output = outputs_.emplace_back();
  output.option = option;
  output.what = what;
  return output;
}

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

// What the plots ask that the build or the rows cannot give: PNG and PDF
// without cairo, a column the plot does not draw, more memory than the
// series may take.
void SweepRun::checkPlots() {
  const SweepOptions& options = options_;
  for (const auto& [option, name] : {std::pair<const char*, const std::string*>{"--svg", &options.svg},
                                     {"--pv", &options.pv}, {"--ts", &options.ts},
                                     {"--crank-plot", &options.crank_plot}}) {
    const FigureFormat format = figureFormat(*name);
    if (!name->empty() && format != FigureFormat::svg && !cairoBuilt())
      fail(std::string(option) + " '" + *name + "': " + formatName(format) +
           " needs cairo, which this build was made without (Debian: libcairo2-dev); a name "
           "that does not end in .png or .pdf is drawn as SVG");
  }
  if (options.svg.empty() && options.plot_each.empty()) return;
  const SweepPlotInfo info = plotInfo(options, {});
  std::vector<PanelChoice> panels;
  const std::string why = choosePanels(options.plot, info.constant_pressure, info.cycle, panels);
  if (!why.empty()) fail("--plot: " + why);
  // Each series keeps at most a dozen points per pixel column, of about 24 bytes.
  const double groups = plotGroups(options, info);
  const double series = groups * options.products.count();
  const double per_series = options.rows() / std::max(series, 1.0);
  const double columns = sweepPlotColumns(info, 300.0 / 96.0);
  const double bytes = series * static_cast<double>(plotQuantities().size()) * std::min(per_series, 12.0 * columns) * 24.0;
  if (bytes > kMostPlotBytes)
    fail("--svg: the plot would keep up to " + shortNumber(std::ceil(bytes / 1048576.0)) + " MB: " +
         shortNumber(series) + " series of " + shortNumber(per_series) +
         " points each; fewer values of the inputs besides the axis make fewer series");
  if (!options.plot_each.empty()) {
    const bool full = options.runs(Products::full);
    const bool nox = full && cycleComputesNo(options.cycle);
    for (const std::string& panel : sweepPanelFiles(info, full, nox, groups > 1.0))
      panels_.push_back(panelFile(options, panel));
  }
}

void SweepRun::resolveOutputs() {
  const SweepOptions& options = options_;
  if (options.engineRows() && !cylinder::odeAvailable())
    fail("--cycle engine: the engine cycle is integrated by SUNDIALS' CVODE, which this build was made without "
         "(Debian: libsundials-dev)");
  checkPlots();
  csv().given = options.tableWritten() ? (options.csv.empty() ? kStandardOutputName : options.csv) : "";
  svg().given = options.svg;
  pv().given = options.pv;
  ts().given = options.ts;
  crank().given = options.crank_plot;
  for (const std::string& file : panels_) add("--plot-each", "a panel").given = file;
  trace().given = options.trace_phi ? (options.trace_file.empty() ? kStandardOutputName : options.trace_file) : "";
  steps().given = options.crank;
  for (Output& output : outputs_) {
    if (!output.wanted()) continue;
    if (!output.standard())
      output.path = resolveOutputPath(output.given);
    else if (standard_ == StandardOutput::process)
      output.path = standardOutputPath();
  }
  // Two names of one file would write one output over another.
  for (std::size_t i = 0; i < outputs_.size(); ++i)
    for (std::size_t j = i + 1; j < outputs_.size(); ++j) {
      const Output& a = outputs_[i];
      const Output& b = outputs_[j];
      if (!a.wanted() || !b.wanted() || !sameOutputFile(a.path, b.path)) continue;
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
  if (!options_.ts.empty())
    for (std::size_t i = 0; i < fuels_.size(); ++i)
      if (options_.fuels[i].file || !options_.fuels[i].blend.empty() || !vapourStandardEntropy(fuels_[i].name))
        fail("--ts: the T-s diagram needs the fuel vapour's standard entropy, which " +
             std::string(options_.fuels[i].file ? "a fuel data file" : "a blend") + " does not give ('" +
             options_.fuels[i].name + "'): library fuels only");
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
      : run_(run),
        watcher_(watcher),
        csv_(run.csv().wanted()),
        pv_(run.pv().wanted() || run.ts().wanted() || run.crank().wanted()),
        steps_(run.steps().wanted()) {
    if (run.svg().wanted() || !run.options_.plot_each.empty()) {
      SweepPlotInfo info = plotInfo(run.options_, plotNames(run.options_, run.fuels_));
      const bool millimetres = info.figure.kind == FigureSpec::Kind::paper || info.figure.millimetres;
      info.columns = sweepPlotColumns(info, millimetres ? 300.0 / 96.0 : 1.0);
      run_.drawn_.plot = std::make_unique<SweepPlotData>(info);
    }
    csv_text_ = sweepCsvHeader(run_.table_);
    csv_text_.reserve(kCsvChunk + 4096);
    if (steps_) steps_text_ = crankCsvHeader(run_.table_);
  }

  // On the study's threads: the table's columns are fixed once the fuels are loaded.
  void rowText(const SweepRow& row, std::string& text) const override {
    if (csv_) appendCsvRow(text, row, run_.table_);
  }
  void crankText(const SweepRow& row, const std::vector<cylinder::CrankStep>& steps,
                 std::string& text) const override {
    appendCrankRows(text, row, steps, run_.table_);
  }

  void row(SweepRow&& row, std::string_view text) override {
    if (csv_) {
      csv_text_ += text;
      if (csv_text_.size() >= kCsvChunk) {
        run_.write(run_.csv(), csv_text_);
        csv_text_.clear();
      }
    }
    if (watcher_) watcher_->row(row);
    if (run_.drawn_.plot) run_.drawn_.plot->add(row);
  }
  bool takesPvCycles() const override { return pv_; }
  bool takesCrankSteps() const override { return steps_; }
  void crankSteps(const SweepRow&, const std::vector<cylinder::CrankStep>&, std::string_view text) override {
    steps_text_ += text;
    if (steps_text_.size() >= kCsvChunk) {
      run_.write(run_.steps(), steps_text_);
      steps_text_.clear();
    }
  }
  void pvCycle(PvCycle&& cycle) override {
    // Its T-s path only for a T-s diagram: the cycles are kept until drawn.
    if (!run_.ts().wanted()) std::vector<std::pair<double, double>>().swap(cycle.ts);
    if (!run_.pv().wanted() && !run_.crank().wanted()) std::vector<EnginePvPoint>().swap(cycle.engine_path);
    run_.drawn_.pv_cycles.push_back(std::move(cycle));
  }

  // The rest of the table written.
  void finish() {
    if (csv_) run_.write(run_.csv(), csv_text_);
    if (steps_) run_.write(run_.steps(), steps_text_);
  }

 private:
  static constexpr std::size_t kCsvChunk = 1 << 16;
  SweepRun& run_;
  RowWatcher* watcher_;
  const bool csv_, pv_, steps_;
  std::string csv_text_;
  std::string steps_text_;
};

void SweepRun::runRows(RowWatcher* watcher) {
  Sink sink(*this, watcher);
  runStudy(options_, fuels_, sink);
  sink.finish();
}

bool SweepRun::outputOnTerminal() const {
  for (const Output& output : outputs_)
    if (output.wanted() && output.file.stream() && isatty(fileno(output.file.stream()))) return true;
  return false;
}

namespace {

// The kinds of cycle among a diagram's: "ideal fuel-air cycle", "engine
// cycle" or both.
std::string cycleKindsText(const std::vector<PvCycle>& cycles) {
  bool ideal = cycles.empty(), engine = false;
  for (const PvCycle& cycle : cycles) (cycle.engine ? engine : ideal) = true;
  return ideal && engine ? "ideal fuel-air and engine cycles" : engine ? "engine cycle" : "ideal fuel-air cycle";
}

// Draws a figure onto its output in the format its name gives.
template <typename Figure>
void drawFigure(Figure& figure, OutputFile& file, const std::string& given) {
  const std::unique_ptr<Canvas> canvas = figureCanvas(figureFormat(given), figure.size(), file.stream());
  figure.draw(*canvas);
  canvas->finish();
  file.fail(canvas->writeError());
}

}  // namespace

void SweepRun::writePlots() {
  const SweepOptions& options = options_;
  const std::vector<std::string> names = plotNames(options, fuels_);
  if (Output& svg = this->svg(); svg.wanted()) {
    SweepFigure figure(*drawn_.plot);
    drawFigure(figure, svg.file, svg.given);
  }
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    Output& panel = outputs_[kFirstPanel + i];
    const std::string& file = panels_[i];
    const std::size_t slash = file.rfind('/'), dot = file.rfind('.');
    SweepFigure figure(*drawn_.plot, file.substr(slash + 1, dot - slash - 1));
    drawFigure(figure, panel.file, panel.given);
  }
  PvPlotInfo info;
  info.log_axes = options.pv_log;
  info.fuels = names;
  info.subtitle = cyclesText(options);
  info.volume_cm3 = options.pv_cm3;
  info.displacement_cm3 = options.cycle.engine.displacement() * 1e6;  // the swept volume, m^3 to cm^3
  if (Output& pv = this->pv(); pv.wanted()) {
    info.title = "P-V diagram of the " + cycleKindsText(drawn_.pv_cycles) + ": " + fuelNames(names);
    PvFigure figure(drawn_.pv_cycles, info);
    drawFigure(figure, pv.file, pv.given);
  }
  if (Output& ts = this->ts(); ts.wanted()) {
    info.title = "T-s diagram of the ideal fuel-air cycle: " + fuelNames(names);
    TsFigure figure(drawn_.pv_cycles, info);
    drawFigure(figure, ts.file, ts.given);
  }
  if (Output& crank = this->crank(); crank.wanted()) {
    CrankPlotInfo crank_info;
    crank_info.title = "Cylinder pressure by crank angle: " + fuelNames(names);
    crank_info.subtitle = info.subtitle;
    crank_info.fuels = names;
    crank_info.figure = options.figure;
    CrankFigure figure(drawn_.pv_cycles, crank_info);
    drawFigure(figure, crank.file, crank.given);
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
