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

// No option asks for them: every row is an ideal cycle's.
bool SweepOptions::engineRows() const { return false; }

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

bool holdsWord(const SweepOptions& options, int input) {
  const ValueList& values = options.inputs[input];
  const StudyInputEntry& entry = studyInputs()[input];
  return entry.word && values.contains(entry.word_value);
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

// What is wrong with a value that must be a number above 0, or "".
std::string positive(const std::string& value, double& into) {
  double number;
  if (!parseFiniteNumber(value, number)) return "not a number";
  if (number <= 0.0) return "must be > 0";
  into = number;
  return "";
}

std::string takeHelp(const std::string&, SweepOptions& options) {
  options.help = true;
  return "";
}

std::string takeVersion(const std::string&, SweepOptions& options) {
  options.version = true;
  return "";
}

// The text without the blanks around it.
std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Names separated by commas, blanks around them ignored: "METHANE, PROPANE".
std::string takeFuels(const std::string& value, SweepOptions& options) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    const std::string item =
        trimmed(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (item.empty()) return "empty fuel name";
    options.fuels.push_back({false, item, {}});
    if (comma == std::string::npos) return "";
    start = comma + 1;
  }
}

std::string takeFuelFile(const std::string& value, SweepOptions& options) {
  if (value.empty()) return "empty path";
  options.fuels.push_back({true, value, {}});
  return "";
}

// Shares NAME:PERCENT separated by commas, blanks around each name and
// number ignored: "PETROL:90, ETHANOL:10". The blend's label joins the shares
// with +, each as typed without those blanks: "PETROL:90+ETHANOL:10".
std::string takeBlend(const std::string& value, SweepOptions& options) {
  SweepFuelName fuel;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    const std::string item =
        trimmed(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (item.empty()) return "an empty share";
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos || item.find(':', colon + 1) != std::string::npos)
      return quoted(item) + " is not NAME:PERCENT";
    const std::string name = trimmed(item.substr(0, colon));
    const std::string percent = trimmed(item.substr(colon + 1));
    double share = 0.0;
    if (name.empty()) return quoted(item) + " names no fuel";
    if (!parseFiniteNumber(percent, share)) return name + "'s share " + quoted(percent) + " is not a number";
    fuel.blend.push_back({name, share});
    fuel.name += (fuel.name.empty() ? "" : "+") + name + ":" + percent;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  const std::string why = blendProblem(fuel.blend);
  if (!why.empty()) return why;
  options.fuels.push_back(std::move(fuel));
  return "";
}

// An input's value, range or list.
template <StudyInput input>
std::string takeInput(const std::string& value, SweepOptions& options) {
  options.given[input] = true;
  return parseValueList(value, input, options.inputs[input]);
}

// The residual fraction: a value, range or list, or auto (the gas exchange's).
std::string takeResidual(const std::string& value, SweepOptions& options) {
  if (value != "auto") return takeInput<kInputResidual>(value, options);
  options.given[kInputResidual] = true;
  options.inputs[kInputResidual] = ValueList({std::numeric_limits<double>::quiet_NaN()});
  return "";
}

// The ratios as lambda, into the ratio input.
std::string takeLambda(const std::string& value, SweepOptions& options) {
  options.lambda = true;
  return parseValueList(value, lambdaInput(), options.inputs[kInputPhi]);
}

std::string takeMode(const std::string& value, SweepOptions& options) {
  if (value == "volume")
    options.conditions.constant_pressure = false;
  else if (value == "pressure")
    options.conditions.constant_pressure = true;
  else
    return "expected volume or pressure";
  return "";
}

std::string takeDissociation(const std::string& value, SweepOptions& options) {
  return parseProductsList(value, options.products);
}

std::string takeCycle(const std::string&, SweepOptions& options) {
  options.cycle.on = true;
  return "";
}

std::string takeFrozen(const std::string&, SweepOptions& options) {
  options.cycle.expansion.frozen = true;
  return "";
}

// A length of the engine, mm, from kShortestLength to `longest`.
std::string takeLength(const std::string& value, double longest, double& into) {
  double length = 0.0;
  std::string why = positive(value, length);
  if (why.empty() && length < kShortestLength) return "below 1: lengths are in mm";
  if (why.empty() && length > longest) return "above " + shortNumber(longest) + ": lengths are in mm";
  into = length;
  return why;
}

std::string takeBore(const std::string& value, SweepOptions& options) {
  return takeLength(value, kLongestBore, options.cycle.engine.bore_mm);
}
std::string takeStroke(const std::string& value, SweepOptions& options) {
  return takeLength(value, kLongestStroke, options.cycle.engine.stroke_mm);
}
std::string takeRod(const std::string& value, SweepOptions& options) {
  return takeLength(value, kLongestRod, options.cycle.engine.rod_mm);
}

// An output's file name: not empty.
std::string takeOutput(const std::string& value, std::string& into) {
  if (value.empty()) return "empty path";
  into = value;
  return "";
}

std::string takeCsv(const std::string& value, SweepOptions& options) { return takeOutput(value, options.csv); }
std::string takeSvg(const std::string& value, SweepOptions& options) { return takeOutput(value, options.svg); }
std::string takePv(const std::string& value, SweepOptions& options) { return takeOutput(value, options.pv); }

std::string takeTs(const std::string& value, SweepOptions& options) { return takeOutput(value, options.ts); }

std::string takeCrankPlot(const std::string& value, SweepOptions& options) {
  return takeOutput(value, options.crank_plot);
}

std::string takePlotEach(const std::string& value, SweepOptions& options) {
  return takeOutput(value, options.plot_each);
}

// Column names separated by commas, blanks around them ignored; each checked by the plot.
std::string takePlot(const std::string& value, SweepOptions& options) {
  options.plot.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    const std::string item =
        trimmed(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (item.empty()) return "an empty name";
    options.plot.push_back(item);
    if (comma == std::string::npos) return "";
    start = comma + 1;
  }
}

std::string takeFigure(const std::string& value, SweepOptions& options) { return parseFigure(value, options.figure); }

std::string takeFontSize(const std::string& value, SweepOptions& options) {
  double points = 0.0;
  if (!parseFiniteNumber(value, points)) return "not a number";
  if (!(points >= 4.0 && points <= 72.0)) return "from 4 to 72 points";
  options.figure.font_points = points;
  return "";
}

std::string takePvVolume(const std::string& value, SweepOptions& options) {
  if (value != "cm3" && value != "ratio") return "expected cm3 or ratio";
  options.pv_cm3 = value == "cm3";
  return "";
}

std::string takePvPhis(const std::string& value, SweepOptions& options) {
  return parsePhiList(value, options.pv_phis);
}

std::string takePvLog(const std::string&, SweepOptions& options) {
  options.pv_log = true;
  return "";
}

std::string takePvSelect(const std::string& value, SweepOptions& options) {
  options.pv_select = StudySelection();
  return parseSelection(value, options.pv_select);
}

std::string takeTraceSelect(const std::string& value, SweepOptions& options) {
  options.trace_select = StudySelection();
  return parseSelection(value, options.trace_select);
}

std::string takeMaxRows(const std::string& value, SweepOptions& options) {
  const char* first = value.data();
  const char* last = first + value.size();
  unsigned long long rows = 0;
  auto [end, error] = std::from_chars(first, last, rows);
  if (error != std::errc() || end != last || rows < 1 || static_cast<double>(rows) > kHighestMaxRows)
    return "a whole number from 1 to 1000000000000000";
  options.max_rows = static_cast<double>(rows);
  return "";
}

std::string takeX(const std::string& value, SweepOptions& options) {
  options.x = studyInputNamed(value);
  options.x_name = value;
  if (options.x < 0) return "not an input (" + studyInputNames() + ")";
  return "";
}

std::string takeTrace(const std::string& value, SweepOptions& options) {
  double phi = 0.0;
  std::string why = positive(value, phi);
  options.trace_phi = phi;
  return why;
}

std::string takeTraceFile(const std::string& value, SweepOptions& options) {
  if (value == kStandardOutputName)
    return "the trace goes to standard output without --trace-file";
  return takeOutput(value, options.trace_file);
}

std::string takeQuiet(const std::string&, SweepOptions& options) {
  options.quiet = true;
  return "";
}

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
  // The ratio is named as the run gives it: phi, or lambda with --lambda.
  const char* ratio_name = shownInput(kInputPhi, options.lambda).name;
  for (const auto& [option, name] : {std::pair<const char*, const std::string*>{"--x", &options.x_name},
                                     {"--pv-select", &options.pv_select.ratio_name},
                                     {"--trace-select", &options.trace_select.ratio_name}})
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
      return std::string("--x ") + axis.name + ": " + axis.word + " has no place on an axis; without --x the " +
             axis.name + "'s values are series";
  }
  const ValueList& phis = options.phis();
  for (double phi : options.pv_phis)
    if (!phis.contains(phi)) return "--pv-phi: " + shortNumber(phi) + " is not one of the swept ratios";
  if (options.trace_phi && !phis.contains(*options.trace_phi))
    return "--trace: " + shortNumber(*options.trace_phi) + " is not one of the swept ratios";
  if (options.trace_select.narrows(kInputPhi)) return "--trace-select: the ratio is --trace's";
  for (const auto& [option, selection] : {std::pair<const char*, const StudySelection*>{"--pv-select", &options.pv_select},
                                          {"--trace-select", &options.trace_select}})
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
  // At r = 1 there is no stroke to expand in.
  if (options.cycle.on && options.inputs[kInputCompressionRatio].contains(1.0))
    return "--compression-ratio 1 has no compression stroke, so no cycle: --cycle (and --pv, --frozen and "
           "--expansion-index, which imply it) needs a ratio above 1";
  // Engine speeds differ only in the NO of full rows with the cycle.
  if (options.inputs[kInputRpm].varies() && !(cycleComputesNo(options.cycle) && options.runs(Products::full)))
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
                 options.traceOnStandardOutput();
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

const std::vector<SweepOptionSpec>& sweepOptionTable() {
  static const std::vector<SweepOptionSpec> table = {
      {"--fuel", nullptr, "NAME[,NAME...]", takeFuels, nullptr,
       "library fuels: METHANE, PROPANE, OCTANE, PETROL,\nBENZENE, ETHANOL, METHANOL; blends E10, E85, M15", nullptr,
       nullptr, false, true},
      {"--fuel-file", nullptr, "PATH", takeFuelFile, nullptr,
       "a fuel data file (two fixed-column records); may be repeated", nullptr, nullptr, false, true},
      {"--blend", nullptr, "NAME:PERCENT,...", takeBlend, nullptr,
       "library fuels mixed by liquid volume, percentages adding\nto 100 (PETROL:90,ETHANOL:10); may be repeated",
       nullptr, nullptr, false, true},
      {"--phi", nullptr, "FROM:TO:STEP", takeInput<kInputPhi>, nullptr,
       "equivalence ratios from FROM to TO (inclusive) by STEP", "R1,R2,...",
       "or a list of ratios; every ratio must be > 0"},
      {"--lambda", nullptr, "FROM:TO:STEP", takeLambda, nullptr,
       "relative air-fuel ratios lambda instead of --phi: each\n"
       "row's phi = 1 / lambda, its lambda column the value given",
       "L1,L2,...", "or a list; every lambda must be > 0"},
      {"--pressure", nullptr, "BAR", takeInput<kInputPressure>, nullptr,
       "initial pressure P1, bar, at most 1000 (1.01325)"},
      {"--temperature", nullptr, "K", takeInput<kInputTemperature>, nullptr,
       "initial temperature T1, K, 100 to 2000 (373)"},
      {"--compression-ratio", nullptr, "R", takeInput<kInputCompressionRatio>, nullptr,
       "compression ratio r = V1/V2, at least 1 (5); 1, without\n--cycle, is no compression: the flame at P1 and T1"},
      {"--index", nullptr, "N", takeInput<kInputIndex>, nullptr,
       "polytropic compression index k, 1 to 1.67 (1.3), or\nisentropic: the charge's isentrope on each product\n"
       "model's own data (in a list too: 1.3,isentropic)"},
      {"--mode", nullptr, "volume|pressure", takeMode, nullptr,
       "constant-volume or constant-pressure combustion (volume)"},
      {"--dissociation", nullptr, "LIST", takeDissociation, nullptr,
       "the products, a row each: a comma list of no (complete\ncombustion), yes (six-species dissociation) and full\n"
       "(full equilibrium of eleven species); both is no,yes,\nall is all three (both)"},
      {"--cycle", nullptr, nullptr, takeCycle, nullptr, "also the expansion to V4 = V1 and the cycle's figures"},
      {"--expansion-index", nullptr, "M", takeInput<kInputExpansionIndex>, "--cycle",
       "polytropic expansion P V^M constant, M at least 1\n(implies --cycle); isentropic without it"},
      {"--frozen", nullptr, nullptr, takeFrozen, "--cycle",
       "expansion at the end of combustion's composition\n(implies --cycle); shifting equilibrium without it"},
      {"--residual", nullptr, "F", takeResidual, nullptr,
       "residual gas, the mass fraction of burned gas in the\ntrapped charge, 0 to below 0.5 (0), or a range or list\n"
       "as --phi's", "auto",
       "the ideal gas exchange's (needs --cycle): --temperature\nis then the intake's, T1_K the mixture's"},
      {"--egr", nullptr, "F", takeInput<kInputEgr>, nullptr,
       "exhaust gas recirculated, the mass fraction of burned gas\nin the intake flow, 0 to below 0.5 (0)"},
      {"--exhaust-pressure", nullptr, "BAR", takeInput<kInputExhaustPressure>, nullptr,
       "the exhaust stroke's pressure P_e, bar, at most 1000\n(1.01325); needs --cycle"},
      {"--rpm", nullptr, "N", takeInput<kInputRpm>, nullptr,
       "engine speed, rev/min, 1 to 30000 (3000),\nor a range or list as --phi's; the engine gives NO of\n"
       "full rows with an isentropic shifting --cycle"},
      {"--bore", nullptr, "MM", takeBore, nullptr, "cylinder bore, mm, 1 to 1000 (86)"},
      {"--stroke", nullptr, "MM", takeStroke, nullptr, "piston stroke, mm, 1 to 4000 (86)"},
      {"--rod", nullptr, "MM", takeRod, nullptr,
       "connecting rod between its centres, mm, longer than half\nthe stroke, 1 to 10000 (145)"},
      {"--max-rows", nullptr, "N", takeMaxRows, nullptr, "refuse a study of more than N rows (10000000)"},
      {"--csv", nullptr, "FILE", takeCsv, nullptr, "the table to FILE; - is standard output (the default)"},
      {"--svg", nullptr, "FILE", takeSvg, nullptr,
       "a plot of the sweep (- for standard output): SVG, or PNG\nor PDF when FILE ends in .png or .pdf"},
      {"--plot", nullptr, "NAME[,NAME...]", takePlot, nullptr,
       "the plot's panels by the table's columns (T3_K, P3_bar,\nx_CO2, efficiency, imep_bar, NO_exhaust_ppm, ...);\n"
       "today's set without it"},
      {"--plot-each", nullptr, "DIR", takePlotEach, nullptr,
       "a file per panel in DIR, named by it (T3_K.svg, ...;\n.png or .pdf as --svg's name ends)"},
      {"--figure", nullptr, "slide|paper|WxH", takeFigure, nullptr,
       "the plot's size: slide (1920x1080, 18 pt text), paper\n(85 mm wide, 8.5 pt) or W x H pixels (120x80mm: mm)"},
      {"--font-size", nullptr, "PT", takeFontSize, nullptr, "the plot's text in points, 4 to 72 (9; 1 pt = 4/3 px)"},
      {"--x", nullptr, "NAME", takeX, nullptr,
       "the plot's axis: phi, P1_bar, T1_K, compression_ratio,\nindex, expansion_index, residual, egr, P_exhaust_bar or\n"
       "rpm (phi when it has several values, else the input with\nthe most); the others with several values are series"},
      {"--pv", nullptr, "FILE", takePv, "--cycle",
       "a P-V diagram (implies --cycle; - for standard output;\nPNG or PDF as --svg's)"},
      {"--pv-volume", nullptr, "cm3|ratio", takePvVolume, nullptr,
       "its volume: the cylinder's in cm^3 (--bore, --stroke)\nor V/V2 (ratio, the default)"},
      {"--pv-phi", nullptr, "R1,R2,...", takePvPhis, nullptr,
       "its ratios, each one swept (by default at most six\ncycles, chosen across the plot's axis)"},
      {"--pv-select", nullptr, "NAME=VALUE,...", takePvSelect, nullptr,
       "its rows by their inputs (names as --x's;\na name twice takes either value)"},
      {"--pv-log", nullptr, nullptr, takePvLog, nullptr, "log-log axes for the P-V diagram"},
      {"--ts", nullptr, "FILE", takeTs, "--cycle",
       "a T-s diagram of the P-V diagram's cycles\n(implies --cycle; PNG or PDF as --svg's)"},
      {"--crank-plot", nullptr, "FILE", takeCrankPlot, nullptr,
       "pressure against crank angle of the P-V diagram's\nengine cycles (PNG or PDF as --svg's; sized by --figure\n"
       "and --font-size)"},
      {"--trace", nullptr, "PHI", takeTrace, nullptr,
       "a step-by-step account of the passes at one swept ratio,\nto standard output (the table then only with "
       "--csv FILE)"},
      {"--trace-select", nullptr, "NAME=VALUE,...", takeTraceSelect, nullptr,
       "the traced passes by their other\ninputs (as --pv-select)"},
      {"--trace-file", nullptr, "FILE", takeTraceFile, nullptr, "the trace to FILE instead"},
      {"--quiet", nullptr, nullptr, takeQuiet, nullptr,
       "no progress line on standard error (on a terminal, a\nstudy of two seconds or more shows its rows done, the\nrate and the time left)"},
      {"--help", "-h", nullptr, takeHelp, nullptr, "print this text and exit", nullptr, nullptr, true},
      {"--version", nullptr, nullptr, takeVersion, nullptr, "print the version and exit", nullptr, nullptr, true},
  };
  return table;
}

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
    } else if (option->argument) {
      if (i + 1 >= argc) return name + " needs a value";
      value = argv[++i];
      // "--svg --csv x" is an option without its value, not a file named --csv;
      // "-" alone and negative numbers stay values.
      if (value.compare(0, 2, "--") == 0) return name + " needs a value, not the option " + quoted(value);
    }
    const std::string why = option->parse(value, options);
    if (!why.empty()) return name + " " + quoted(value) + ": " + why;
    if (option->implies) findOption(option->implies)->parse("", options);
  }
  return checkTogether(options);
}

}  // namespace adiabat
