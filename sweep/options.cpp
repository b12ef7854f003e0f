// Long options: "--name VALUE" or "--name=VALUE"; the last of repeated ones
// counts, but the fuels' add a fuel each time.
#include "sweep/options.h"
#include "text/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace adiabat {

namespace {

// --pv-phi's ratios, each a cycle of the P-V diagram.
constexpr std::size_t kMaxRatios = 100000;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// What is wrong with a range that takes a value again, or "".
std::string repeatText(const ValueList& values) {
  const std::optional<double> again = values.repeated();
  if (!again) return "";
  return "the range takes " + shortestText(*again) + " more than once: its step " + shortNumber(values.step()) +
         " is below the rounding of its values to 15 significant digits";
}

// A count of rows: whole up to the most --max-rows takes, else in six digits.
std::string countText(double count) {
  if (count <= kHighestMaxRows) return std::to_string(static_cast<unsigned long long>(count));
  return std::isfinite(count) ? shortNumber(count) : std::string("more than 1e308");
}

}  // namespace

std::array<ValueList, kStudyInputCount> presetInputs() {
  std::array<ValueList, kStudyInputCount> inputs;
  for (int i = 0; i < kInputPhi; ++i) inputs[i] = ValueList({studyInputs()[i].preset});
  return inputs;
}

double SweepOptions::rows() const {
  double count = static_cast<double>(fuels.size()) * static_cast<double>(products.count());
  for (const ValueList& values : inputs) count *= values.count();
  return count;
}

RowSpec SweepOptions::pointSpec(int fuel, const RowInputs& point) const {
  RowSpec spec;
  spec.fuel = fuel;
  spec.inputs = point;
  spec.conditions = conditions;
  spec.cycle = cycle;
  spec.cycle.engine.rpm = kSweepPresetRpm;
  for (int i = 0; i < kRowInputCount; ++i)
    if (given[i]) studyInputs()[i].apply(point[i], spec);
  return spec;
}

bool holdsWord(const SweepOptions& options, int input) { return heldWord(options, input) != nullptr; }

const char* heldWord(const SweepOptions& options, int input) {
  const ValueList& values = options.inputs[input];
  for (const StudyWord& word : studyInputs()[input].words)
    if (word.word && values.contains(word.value)) return word.word;
  return nullptr;
}

std::string parsePhiList(const std::string& text, std::vector<double>& phis) {
  phis.clear();
  ValueList values;
  const std::string why = parseValueList(text, kInputPhi, values);
  if (!why.empty()) return why;
  if (values.count() > static_cast<double>(kMaxRatios)) return "more than 100000 ratios";
  if (std::string why = repeatText(values); !why.empty()) return why;
  for (std::size_t i = 0; i < values.size(); ++i) phis.push_back(values[i]);
  return "";
}

std::string parseProductsList(const std::string& text, ProductsChoice& products) {
  ProductsChoice chosen;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (item == "both" || item == "all") {
      chosen.on[static_cast<int>(Products::complete)] = chosen.on[static_cast<int>(Products::six)] = true;
      if (item == "all") chosen.on[static_cast<int>(Products::full)] = true;
    } else {
      bool known = false;
      for (Products p : kEveryProducts)
        if (item == productsWord(p)) chosen.on[static_cast<int>(p)] = known = true;
      if (!known) {
        const char* expected = "expected no, yes, full, both (no,yes) or all, or a comma list of no, yes and full";
        return text.find(',') == std::string::npos ? std::string(expected) : quoted(item) + " in the list: " + expected;
      }
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  products = chosen;
  return "";
}

namespace {

const SweepOptionSpec* findOption(const std::string& name) {
  for (const SweepOptionSpec& option : sweepOptionTable())
    if (!option.alone && name == option.name) return &option;
  return nullptr;
}

// What the options say together, once all are read: "" or what is wrong.
std::string checkTogether(const SweepOptions& options) {
  if (options.fuels.empty()) return "give --fuel, --fuel-file or --blend";
  if (options.given[kInputPhi] && options.lambda)
    return "--phi and --lambda give the same ratios, phi = 1 / lambda: give one of them";
  if (options.phis().empty()) return "--phi (or --lambda) is required";
  // Before any value of a range is taken: a study may be beyond any count.
  const double rows = options.rows();
  if (rows > options.max_rows)
    return "the study has " + countText(rows) + " rows, more than " + countText(options.max_rows) +
           ": --max-rows N allows more";
  for (int i = 0; i < kStudyInputCount; ++i)
    if (std::string why = repeatText(options.inputs[i]); !why.empty())
      return std::string(studyInputs()[i].option) + ": " + why;
  if ((!options.pv_phis.empty() || options.pv_log || options.pv_select.any()) && options.pv.empty())
    return std::string(!options.pv_phis.empty() ? "--pv-phi" : options.pv_log ? "--pv-log" : "--pv-select") +
           " needs --pv";
  if ((!options.trace_file.empty() || options.trace_select.any()) && !options.trace_phi)
    return std::string(!options.trace_file.empty() ? "--trace-file" : "--trace-select") + " needs --trace";
  if (options.crank_select.any() && options.crank.empty()) return "--crank-select needs --crank";
  // The ratio is named as the run gives it: phi, or lambda with --lambda.
  const char* ratio_name = shownInput(kInputPhi, options.lambda).name;
  for (const auto& [option, name] : {std::pair<const char*, const std::string*>{"--x", &options.x_name},
                                     {"--pv-select", &options.pv_select.ratio_name},
                                     {"--trace-select", &options.trace_select.ratio_name},
                                     {"--crank-select", &options.crank_select.ratio_name}})
    if (!name->empty() && *name != ratio_name && studyInputNamed(*name) == kInputPhi)
      return std::string(option) + ": " + *name + " is not the ratio of this run: it gives " +
             shownInput(kInputPhi, options.lambda).option + ", so the ratio is " + ratio_name;
  const bool plotted = !options.svg.empty() || !options.plot_each.empty();
  if (!options.plot.empty() && !plotted) return "--plot needs --svg or --plot-each";
  if ((options.figure.kind != FigureSpec::Kind::standard || options.figure.font_points > 0.0) && !plotted &&
      options.crank_plot.empty())
    return std::string(options.figure.kind != FigureSpec::Kind::standard ? "--figure" : "--font-size") +
           " needs --svg, --plot-each or --crank-plot";
  if (!options.crank_plot.empty() && !options.engineRows())
    return "--crank-plot draws engine rows by crank angle, and the study has none";
  if (options.pv_cm3 && options.pv.empty()) return "--pv-volume needs --pv";
  if (options.x >= 0) {
    if (!plotted && options.pv.empty() && options.ts.empty() && options.crank_plot.empty())
      return "--x needs --svg, --plot-each, --pv, --ts or --crank-plot";
    const StudyInputEntry& axis = studyInputs()[options.x];
    if (std::isnan(axis.preset) && !options.given[options.x] && options.x != kInputPhi)
      return std::string("--x ") + axis.name + " needs " + axis.option;
    if (holdsWord(options, options.x))
      return std::string("--x ") + axis.name + ": " + heldWord(options, options.x) +
             " has no place on an axis; without --x the " + axis.name + "'s values are series";
  }
  const ValueList& phis = options.phis();
  for (double phi : options.pv_phis)
    if (!phis.contains(phi)) return "--pv-phi: " + shortNumber(phi) + " is not one of the swept ratios";
  if (options.trace_phi && !phis.contains(*options.trace_phi))
    return "--trace: " + shortNumber(*options.trace_phi) + " is not one of the swept ratios";
  if (options.trace_select.narrows(kInputPhi)) return "--trace-select: the ratio is --trace's";
  for (const auto& [option, selection] : {std::pair<const char*, const StudySelection*>{"--pv-select", &options.pv_select},
                                          {"--trace-select", &options.trace_select},
                                          {"--crank-select", &options.crank_select}})
    for (int i = 0; i < kStudyInputCount; ++i)
      for (double value : selection->values[i])
        if (!options.inputs[i].contains(value))
          return std::string(option) + ": " + shownInput(i, options.lambda).name + "=" + inputValueText(i, value) +
                 " is not one of the study's values";
  // The gas exchange and the pumping loop are the cycle's.
  if (options.gasExchange() && !options.cycle.on)
    return "--residual auto needs --cycle: the gas exchange starts from the end of the expansion";
  if (options.given[kInputExhaustPressure] && !options.cycle.on)
    return "--exhaust-pressure needs --cycle: it is the pressure of the pumping loop and the gas exchange";
  if (options.gasExchange() && options.x == kInputResidual)
    return "--x residual: with --residual auto the residual fraction is the gas exchange's, not an input";
  // The engine cycle's own inputs and output need its rows; the ideal
  // cycle's options need its.
  if (!options.engineRows()) {
    for (int i = kInputBurnStart; i <= kInputOctane; ++i)
      if (options.given[i])
        return std::string(studyInputs()[i].option) + " needs --cycle engine: only the engine cycle's rows take it";
    if (!options.crank.empty()) return "--crank needs --cycle engine: its steps are the engine cycle's";
  }
  if (options.crank_select.narrows(kInputCycle) && !options.crank_select.takes(kInputCycle, kEngineCycle))
    return "--crank-select: the crank-angle output holds the engine cycle's rows only";
  if (!options.idealRows()) {
    const char* ideal_only = options.conditions.constant_pressure ? "--mode pressure"
                             : options.cycle.expansion.frozen    ? "--frozen"
                             : options.given[kInputExpansionIndex] ? "--expansion-index"
                             : !options.ts.empty()                 ? "--ts"
                                                                   : nullptr;
    if (ideal_only)
      return std::string(ideal_only) +
             " applies to the ideal cycle's rows only, and --cycle engine gives none: --cycle ideal,engine gives "
             "both";
  }
  // At r = 1 there is no stroke to expand in.
  if (options.cycle.on && options.inputs[kInputCompressionRatio].contains(1.0))
    return "--compression-ratio 1 has no compression stroke, so no cycle: --cycle (and --pv, --frozen and "
           "--expansion-index, which imply it) needs a ratio above 1";
  // Engine speeds differ only in the NO of full rows with the cycle.
  if (options.inputs[kInputRpm].varies() && !(cycleComputesNo(options.cycle) && options.runs(Products::full)) &&
      !options.engineRows())
    return "--rpm: several speeds need full rows with an isentropic shifting --cycle (--dissociation full or all, "
           "--cycle, neither --frozen nor --expansion-index)";
  // The crank turns only under a rod longer than itself, half the stroke.
  const engine::Engine& engine = options.cycle.engine;
  if (!(engine.rod_mm > engine.stroke_mm / 2.0))
    return "the connecting rod must be longer than half the stroke: --rod " + shortNumber(engine.rod_mm) +
           " against --stroke " + shortNumber(engine.stroke_mm);
  // At most one output on standard output; without --csv the table goes there.
  const bool table_there = options.tableWritten() && options.csv.empty();
  int standard = (table_there || options.csv == kStandardOutputName) + (options.svg == kStandardOutputName) +
                 (options.pv == kStandardOutputName) + (options.ts == kStandardOutputName) +
                 options.traceOnStandardOutput() + (options.crank == kStandardOutputName);
  if (options.plot_each == kStandardOutputName) return "--plot-each: a folder, not standard output";
  if (standard > 1)
    return std::string("only one output can go to standard output") +
           (table_there ? ", and the table goes there without --csv FILE" : "");
  // The cycles are chosen by --pv's options; --ts alone draws the default
  // choice, a few per fuel and products.
  if (!options.pv.empty()) {
    const double cycles = pvCycleCount(options);
    if (cycles > kMostPvCycles)
      return "--pv: the P-V diagram draws at most " + countText(kMostPvCycles) + " cycles, and the study asks for " +
             countText(cycles);
  }
  return "";
}

}  // namespace

std::string parseSweepOptions(int argc, const char* const* argv, SweepOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // --help and --version end the reading, exactly as typed.
    for (const SweepOptionSpec& option : sweepOptionTable())
      if (option.alone && (arg == option.name || (option.short_name && arg == option.short_name)))
        return option.parse("", options);
    if (arg.compare(0, 2, "--") != 0 || arg.size() == 2) return "unexpected argument " + quoted(arg);
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const SweepOptionSpec* option = findOption(name);
    if (!option) return "unknown option " + quoted(name);
    std::string value;
    if (equals != std::string::npos) {
      if (!option->argument) return name + " takes no value";
      value = arg.substr(equals + 1);
    } else if (option->bare && (i + 1 >= argc || argv[i + 1][0] == '-')) {
      value = option->bare;
    } else if (option->argument) {
      if (i + 1 >= argc) return name + " needs a value";
      value = argv[++i];
      // "--svg --csv x" is an option without its value, not a file named --csv;
      // "-" alone and negative numbers stay values.
      if (value.compare(0, 2, "--") == 0) return name + " needs a value, not the option " + quoted(value);
    }
    const std::string why = option->parse(value, options);
    if (!why.empty()) return name + " " + quoted(value) + ": " + why;
    if (option->implies) {
      const SweepOptionSpec* implied = findOption(option->implies);
      if (implied->implied)
        implied->implied(options);
      else
        implied->parse("", options);
    }
  }
  return checkTogether(options);
}

}  // namespace adiabat