// adiabat-sweep: the end of combustion, and if asked the whole ideal cycle,
// over a range of equivalence ratios: a CSV table, and an SVG plot, a P-V
// diagram and a step-by-step trace when asked.
#include <algorithm>
#include <array>
#include <cmath>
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
#include "sweep/sweep.h"
#include "trace/trace.h"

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

// "PETROL", "PETROL and METHANE", "A, B and C".
// The fuels as the plots name them: a file's by its base name and formula.
std::vector<std::string> plotNames(const SweepOptions& options, const std::vector<Fuel>& fuels) {
  std::vector<FuelNaming> naming;
  for (std::size_t i = 0; i < fuels.size(); ++i)
    naming.push_back({fuels[i].name, options.fuels[i].file ? fuels[i].label : std::string(),
                      fuels[i].properties.carbon_atoms, fuels[i].properties.hydrogen_atoms,
                      fuels[i].properties.oxygen_atoms});
  return fuelDisplayNames(naming);
}

std::string fuelNames(const std::vector<std::string>& plot_names) {
  std::string names;
  for (std::size_t i = 0; i < plot_names.size(); ++i)
    names += (i == 0 ? "" : i + 1 == plot_names.size() ? " and " : ", ") + plot_names[i];
  return names;
}

// An input's values for a title: "8", "6 to 12 by 1", "6, 8, 10", "6, 8, ..., 20 (9 values)".
std::string valuesText(const ValueList& values) {
  const std::size_t n = values.size();
  if (n == 1) return shortNumber(values[0]);
  if (values.isRange())
    return shortNumber(values[0]) + " to " + shortNumber(values[n - 1]) + " by " + shortNumber(values.step());
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (n > 4 && i == 2) {
      text += ", ...";
      i = n - 1;
    }
    text += (i == 0 ? "" : ", ") + shortNumber(values[i]);
  }
  return n > 4 ? text + " (" + std::to_string(n) + " values)" : text;
}

std::string conditionsText(const SweepOptions& options) {
  const auto& in = options.inputs;
  return valuesText(in[kInputPressure]) + " bar, " + valuesText(in[kInputTemperature]) + " K, compression ratio " +
         valuesText(in[kInputCompressionRatio]) + ", index " + valuesText(in[kInputIndex]) + ", constant " +
         (options.conditions.constant_pressure ? "pressure" : "volume");
}

std::string expansionText(const SweepOptions& options) {
  std::string text = options.given[kInputExpansionIndex]
                         ? "polytropic expansion, index " + valuesText(options.inputs[kInputExpansionIndex])
                         : std::string("isentropic expansion");
  return text + (options.cycle.expansion.frozen ? ", frozen composition" : "");
}

// Whether two values are one: a missing value (NaN) is one with another.
bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool among(const std::vector<double>& values, double value) {
  return std::any_of(values.begin(), values.end(), [&](double v) { return sameValue(v, value); });
}

bool samePoint(const RowInputs& a, const RowInputs& b) {
  return std::equal(a.begin(), a.end(), b.begin(), sameValue);
}

// The most ratios whose full rows a point keeps for its other engine speeds:
// the crank paths of a point's ratios are held together.
constexpr std::size_t kMostReusedRatios = 1000;

// The full rows of a point at its first engine speed, by ratio, which its
// other speeds take with only NO computed again (rpm is the input just
// outside the ratio, so a point's speeds come one after another).
class SpeedReuse {
 public:
  SpeedReuse(const SweepOptions& options, std::size_t ratios)
      : on_(options.inputs[kInputRpm].size() > 1 && cycleComputesNo(options.cycle) &&
            options.runs(Products::full) && ratios <= kMostReusedRatios),
        ratios_(ratios) {}

  // At each point: forgets the rows of another point.
  void point(std::size_t fuel, const RowInputs& inputs) {
    if (!on_) return;
    RowInputs other = inputs;
    other[kInputRpm] = held_inputs_[kInputRpm];
    if (!kept_.empty() && fuel == held_fuel_ && samePoint(other, held_inputs_)) return;
    kept_.assign(ratios_, Kept{});
    held_fuel_ = fuel;
    held_inputs_ = inputs;
  }
  // The full row at ratio j, computed or taken from the point's first speed.
  SweepRow row(Fuel& fuel, const CycleInputs& conditions, double phi, std::size_t j, const SweepCycle& cycle,
               PvCycle* pv) {
    if (!on_) return sweepPass(fuel, conditions, phi, Products::full, cycle, pv);
    Kept& kept = kept_[j];
    if (kept.reuse.kept && !pv) return rowAtSpeed(kept.row, kept.reuse, cycle.engine.rpm);
    SweepNoxReuse reuse;
    SweepRow row = sweepPass(fuel, conditions, phi, Products::full, cycle, pv, nullptr, &reuse);
    if (!kept.reuse.kept) kept = {row, std::move(reuse)};
    return row;
  }

 private:
  struct Kept {
    SweepRow row;
    SweepNoxReuse reuse;
  };
  bool on_;
  std::size_t ratios_;
  std::vector<Kept> kept_;
  std::size_t held_fuel_ = 0;
  RowInputs held_inputs_{};
};

// Goes through a study's points, fuel by fuel, in nesting order: `visit`
// gets the fuel's index, the point's inputs and the passes' setting.
template <typename Visit>
void forEachPoint(const SweepOptions& options, std::size_t fuels, Visit visit) {
  std::array<std::size_t, kRowInputCount> sizes{};
  for (int i = 0; i < kRowInputCount; ++i) sizes[i] = options.inputs[i].size();
  for (std::size_t f = 0; f < fuels; ++f) {
    std::array<std::size_t, kRowInputCount> at{};
    do {
      RowInputs point;
      for (int i = 0; i < kRowInputCount; ++i) point[i] = options.inputs[i][at[i]];
      const StudySetting setting = options.setting(point);
      SweepCycle cycle = options.cycle;
      cycle.expansion = setting.expansion;
      cycle.engine = options.engine;
      cycle.engine.rpm = setting.rpm;
      visit(f, point, setting.conditions, cycle);
    } while (nextPoint(at, sizes));
  }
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

// Every pass: fuel by fuel, through the study's points in nesting order,
// ratio by ratio, products by products (no, yes, full). The table goes out as
// its rows come; the plot needs them all.
Drawn runRows(const SweepOptions& options, std::vector<Fuel>& fuels, Outputs& outputs) {
  CsvTable table;
  for (const Fuel& fuel : fuels) {
    table.fuels.push_back(fuel.label);
    const FuelProperties& data = fuel.properties;
    table.fuel_data.push_back(
        {data.carbon_atoms, data.hydrogen_atoms, data.oxygen_atoms, data.lcv, stoichiometricAirFuelRatio(data)});
  }
  table.constant_pressure = options.conditions.constant_pressure;
  table.cycle = options.cycle.on;

  Output& csv = outputs.csv();
  const bool svg = outputs.svg().wanted();
  const bool pv_wanted = outputs.pv().wanted();
  const std::array<std::vector<double>, kStudyInputCount> pv_choice =
      pv_wanted ? pvChoice(options) : std::array<std::vector<double>, kStudyInputCount>{};
  Drawn drawn;
  if (svg) drawn.rows.reserve(static_cast<std::size_t>(options.rows()));
  constexpr std::size_t kCsvChunk = 1 << 16;
  std::string csv_text = sweepCsvHeader(table);
  csv_text.reserve(kCsvChunk + 4096);
  const ValueList& phis = options.phis();
  const std::size_t phi_count = phis.size();
  SpeedReuse reuse(options, phi_count);
  forEachPoint(options, fuels.size(), [&](std::size_t f, const RowInputs& point, const CycleInputs& conditions,
                                          const SweepCycle& cycle) {
    reuse.point(f, point);
    bool pv_point = pv_wanted;
    for (int i = 0; i < kRowInputCount && pv_point; ++i) pv_point = among(pv_choice[i], point[i]);
    for (std::size_t j = 0; j < phi_count; ++j) {
      const double phi = phis[j];
      for (Products products : kEveryProducts) {
        if (!options.runs(products)) continue;
        // The P-V diagram's cycles: each chosen point once per fuel and products.
        PvCycle* pv = nullptr;
        if (pv_point && among(pv_choice[kInputPhi], phi)) {
          const bool done = std::any_of(drawn.pv_cycles.begin(), drawn.pv_cycles.end(), [&](const PvCycle& c) {
            return c.phi == phi && c.products == products && c.fuel_index == static_cast<int>(f) &&
                   samePoint(c.inputs, point);
          });
          if (!done) pv = &drawn.pv_cycles.emplace_back();
        }
        SweepRow row = products == Products::full ? reuse.row(fuels[f], conditions, phi, j, cycle, pv)
                                                  : sweepPass(fuels[f], conditions, phi, products, cycle, pv);
        row.inputs = point;
        if (pv) {
          pv->fuel_index = static_cast<int>(f);
          pv->inputs = point;
        }
        row.fuel = static_cast<int>(f);
        if (csv.wanted()) {
          appendCsvRow(csv_text, row, table);
          if (csv_text.size() >= kCsvChunk) {
            write(outputs, csv, csv_text);
            csv_text.clear();
          }
        }
        if (svg) drawn.rows.push_back(std::move(row));
      }
    }
  });
  if (csv.wanted()) write(outputs, csv, csv_text);
  return drawn;
}

// The passes at the traced ratio (and the points --trace-select names), each
// run again with every step watched.
void writeTrace(const SweepOptions& options, std::vector<Fuel>& fuels, Outputs& outputs) {
  if (!options.trace_phi) return;
  std::string text;
  forEachPoint(options, fuels.size(), [&](std::size_t f, const RowInputs& point, const CycleInputs& conditions,
                                          const SweepCycle& cycle) {
    for (int i = 0; i < kRowInputCount; ++i)
      if (!options.trace_select.takes(i, point[i])) return;
    for (Products products : kEveryProducts) {
      if (!options.runs(products)) continue;
      if (!text.empty()) text += "\n";
      text += tracePass(fuels[f], conditions, *options.trace_phi, products, cycle);
    }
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
