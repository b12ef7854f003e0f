// Long options: "--name VALUE" or "--name=VALUE"; the last of repeated ones counts.
#include "sweep/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace adiabat {

namespace {

constexpr std::size_t kMaxRatios = 100000;
// The rows a plot keeps in memory to draw them.
constexpr std::size_t kMaxPlotRows = 1000000;

bool parseDouble(const std::string& text, double& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && std::isfinite(value);
}

// Rounds to 15 significant digits, the double a user typing the decimal gets:
// 0.6 + 3 * 0.1 becomes 0.9, not 0.9000000000000001.
double asTyped(double value) {
  char text[40];
  char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14).ptr;
  double rounded = value;
  // Near the largest double the rounding may overflow: the value stays.
  if (std::from_chars(text, end, rounded).ec != std::errc() || !std::isfinite(rounded)) return value;
  return rounded;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

std::string parsePhiList(const std::string& text, std::vector<double>& phis) {
  phis.clear();
  std::size_t colon = text.find(':');
  if (colon != std::string::npos) {
    std::size_t second = text.find(':', colon + 1);
    if (second == std::string::npos || text.find(':', second + 1) != std::string::npos)
      return "a range is FROM:TO:STEP";
    double from, to, step;
    if (!parseDouble(text.substr(0, colon), from) || !parseDouble(text.substr(colon + 1, second - colon - 1), to) ||
        !parseDouble(text.substr(second + 1), step))
      return "a range is FROM:TO:STEP, three numbers";
    if (from <= 0.0) return "ratios must be > 0";
    if (step <= 0.0) return "the step must be > 0";
    if (to < from) return "TO must not be below FROM";
    if (!std::isfinite(to + step)) return "the step overflows: TO + STEP is beyond the largest double";
    double count = std::floor((to - from) / step + 1e-9) + 1.0;
    if (count > static_cast<double>(kMaxRatios)) return "more than 100000 ratios";
    for (int i = 0; i < static_cast<int>(count); ++i) phis.push_back(asTyped(from + i * step));
    return "";
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    double phi;
    if (!parseDouble(item, phi)) return quoted(item) + " is not a number";
    if (phi <= 0.0) return "ratios must be > 0";
    if (phis.size() == kMaxRatios) return "more than 100000 ratios";
    phis.push_back(phi);
    if (comma == std::string::npos) return "";
    start = comma + 1;
  }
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

std::vector<double> pvRatios(const SweepOptions& options) {
  if (!options.pv_phis.empty()) return options.pv_phis;
  std::vector<double> swept = options.phis;
  std::sort(swept.begin(), swept.end());
  swept.erase(std::unique(swept.begin(), swept.end()), swept.end());
  if (swept.size() <= 6) return swept;
  double nearest = swept.front();
  for (double phi : swept)
    if (std::fabs(phi - 1.0) < std::fabs(nearest - 1.0)) nearest = phi;
  std::vector<double> chosen = {swept.front()};
  if (nearest != swept.front() && nearest != swept.back()) chosen.push_back(nearest);
  chosen.push_back(swept.back());
  return chosen;
}

namespace {

// What is wrong with a value that must be a number above 0, or "".
std::string positive(const std::string& value, double& into) {
  double number;
  if (!parseDouble(value, number)) return "not a number";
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
    options.fuels.push_back({false, item});
    if (comma == std::string::npos) return "";
    start = comma + 1;
  }
}

std::string takeFuelFile(const std::string& value, SweepOptions& options) {
  if (value.empty()) return "empty path";
  options.fuels.push_back({true, value});
  return "";
}

std::string takePhis(const std::string& value, SweepOptions& options) { return parsePhiList(value, options.phis); }

std::string takePressure(const std::string& value, SweepOptions& options) {
  std::string why = positive(value, options.pressure_bar);
  // A pressure typed in Pa, or in kPa, is plainly not in bar.
  if (why.empty() && options.pressure_bar > 1000.0) return "above 1000: pressures are in bar";
  options.conditions.P1 = pascalsFromBar(options.pressure_bar);
  return why;
}

std::string takeTemperature(const std::string& value, SweepOptions& options) {
  std::string why = positive(value, options.conditions.T1);
  if (why.empty() && (options.conditions.T1 < 100.0 || options.conditions.T1 > 2000.0))
    return "outside 100 to 2000: temperatures are in K";
  return why;
}

std::string takeCompressionRatio(const std::string& value, SweepOptions& options) {
  double ratio;
  if (!parseDouble(value, ratio)) return "not a number";
  if (ratio <= 1.0) return "must be > 1: the charge is compressed";
  options.conditions.compression_ratio = ratio;
  return "";
}

std::string takeIndex(const std::string& value, SweepOptions& options) {
  std::string why = positive(value, options.conditions.compression_index);
  const double k = options.conditions.compression_index;
  if (why.empty() && (k < kLowestIndex || k > kHighestIndex))
    return "outside 1 to 1.67: the isothermal and the monatomic limits";
  return why;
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

std::string takeExpansionIndex(const std::string& value, SweepOptions& options) {
  double m = 0.0;
  std::string why = positive(value, m);
  options.cycle.expansion.polytropic_index = m;
  // Below 1 the gas would end the stroke hotter than it began it.
  if (why.empty() && m < 1.0) return "below 1: an expansion index is at least 1, the isothermal limit";
  return why;
}

std::string takeFrozen(const std::string&, SweepOptions& options) {
  options.cycle.expansion.frozen = true;
  return "";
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

std::string takePvPhis(const std::string& value, SweepOptions& options) {
  return parsePhiList(value, options.pv_phis);
}

std::string takePvLog(const std::string&, SweepOptions& options) {
  options.pv_log = true;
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

const char kUsageHead[] =
    "Usage: adiabat-sweep (--fuel NAMES | --fuel-file PATH...) --phi RATIOS [options]\n"
    "\n"
    "The end of adiabatic combustion, and with --cycle the whole ideal fuel-air\n"
    "cycle, over a range of equivalence ratios, with and without dissociation:\n"
    "a CSV table, and if asked an SVG plot, a P-V diagram and a step-by-step trace.\n"
    "Each pass holds 1 kmol of fuel, as the dialogue of adiabat(1) does.\n"
    "The full products (--dissociation full) start from the same state 2 and\n"
    "hold CO2, CO, H2O, H2, O2, N2, OH, H, O, NO and N in equilibrium, on the\n"
    "GRI-Mech 3.0 thermodynamic data; NO_ppm is their NO at state 3.\n"
    "\n";

const char kUsageTail[] =
    "\n"
    "The cycle (kmol of fuel n_fuel = 1; pressures in bar as the dialogue shows them):\n"
    "  W12 = (P2 V2 - P1 V1) / (k - 1)   compression work done on the charge, J\n"
    "  W23 = P3 (V3 - V2)                work of constant-pressure combustion, J (0 at\n"
    "                                    constant volume)\n"
    "  T4, P4                            end of expansion at V4 = V1: S(T4, V4) = S3, or\n"
    "                                    P4 = P3 (V3/V4)^M; K, bar\n"
    "  W34 = U3 - U4                     expansion work, J ((P3 V3 - P4 V4)/(M - 1) with M)\n"
    "  W_net = W34 + W23 - W12           net work, J\n"
    "  efficiency = W_net / Q            Q = n_fuel M_fuel LCV 1000, J\n"
    "  imep = W_net / (V1 - V2)          indicated mean effective pressure, bar\n"
    "  efficiency_otto = 1 - r^(1 - 1.4) the air-standard Otto cycle at the same r\n"
    "  efficiency_air_standard           the matching air-standard cycle: Otto at constant\n"
    "                                    volume, Diesel with rc = V3/V2 at constant pressure\n";

// The usage's option lines: the synopsis in a column this wide, then the help.
constexpr std::size_t kSynopsisWidth = 26;

void appendUsageLine(std::string& out, const std::string& synopsis, const char* help) {
  out += "  " + synopsis;
  out.append(synopsis.size() + 2 <= kSynopsisWidth ? kSynopsisWidth - synopsis.size() : 2, ' ');
  for (const char* line = help; *line;) {
    const char* end = std::strchr(line, '\n');
    if (!end) end = line + std::strlen(line);
    if (line != help) out.append(2 + kSynopsisWidth, ' ');
    out.append(line, end);
    out += '\n';
    line = *end ? end + 1 : end;
  }
}

const SweepOptionSpec* findOption(const std::string& name) {
  for (const SweepOptionSpec& option : sweepOptionTable())
    if (!option.alone && name == option.name) return &option;
  return nullptr;
}

// What the options say together, once all are read: "" or what is wrong.
std::string checkTogether(const SweepOptions& options) {
  if (options.fuels.empty()) return "give --fuel or --fuel-file";
  if (options.phis.empty()) return "--phi is required";
  if ((!options.pv_phis.empty() || options.pv_log) && options.pv.empty())
    return std::string(!options.pv_phis.empty() ? "--pv-phi" : "--pv-log") + " needs --pv";
  if (!options.trace_file.empty() && !options.trace_phi) return "--trace-file needs --trace";
  auto swept = [&](double phi) { return std::find(options.phis.begin(), options.phis.end(), phi) != options.phis.end(); };
  for (double phi : options.pv_phis)
    if (!swept(phi)) return "--pv-phi: " + shortNumber(phi) + " is not one of the swept ratios";
  if (options.trace_phi && !swept(*options.trace_phi))
    return "--trace: " + shortNumber(*options.trace_phi) + " is not one of the swept ratios";
  // At most one output on standard output; without --csv the table goes there.
  const bool table_there = options.tableWritten() && options.csv.empty();
  int standard = (table_there || options.csv == kStandardOutputName) + (options.svg == kStandardOutputName) +
                 (options.pv == kStandardOutputName) + options.traceOnStandardOutput();
  if (standard > 1)
    return std::string("only one output can go to standard output") +
           (table_there ? ", and the table goes there without --csv FILE" : "");
  if (!options.svg.empty()) {
    const std::size_t rows =
        options.fuels.size() * options.phis.size() * static_cast<std::size_t>(options.products.count());
    if (rows > kMaxPlotRows)
      return "--svg: the plot keeps at most 1000000 rows, and the sweep has " + std::to_string(rows);
  }
  return "";
}

}  // namespace

const std::vector<SweepOptionSpec>& sweepOptionTable() {
  static const std::vector<SweepOptionSpec> table = {
      {"--fuel", nullptr, "NAME[,NAME...]", takeFuels, nullptr,
       "library fuels: METHANE, PROPANE, OCTANE, PETROL, BENZENE"},
      {"--fuel-file", nullptr, "PATH", takeFuelFile, nullptr,
       "a fuel data file (two fixed-column records); may be repeated"},
      {"--phi", nullptr, "FROM:TO:STEP", takePhis, nullptr,
       "equivalence ratios from FROM to TO (inclusive) by STEP", "R1,R2,...",
       "or a list of ratios; every ratio must be > 0"},
      {"--pressure", nullptr, "BAR", takePressure, nullptr, "initial pressure P1, bar, at most 1000 (1.01325)"},
      {"--temperature", nullptr, "K", takeTemperature, nullptr, "initial temperature T1, K, 100 to 2000 (373)"},
      {"--compression-ratio", nullptr, "R", takeCompressionRatio, nullptr, "compression ratio r = V1/V2 (5)"},
      {"--index", nullptr, "N", takeIndex, nullptr, "polytropic compression index k, 1 to 1.67 (1.3)"},
      {"--mode", nullptr, "volume|pressure", takeMode, nullptr,
       "constant-volume or constant-pressure combustion (volume)"},
      {"--dissociation", nullptr, "LIST", takeDissociation, nullptr,
       "the products, a row each: a comma list of no (complete\ncombustion), yes (six-species dissociation) and full\n"
       "(full equilibrium of eleven species); both is no,yes,\nall is all three (both)"},
      {"--cycle", nullptr, nullptr, takeCycle, nullptr, "also the expansion to V4 = V1 and the cycle's figures"},
      {"--expansion-index", nullptr, "M", takeExpansionIndex, "--cycle",
       "polytropic expansion P V^M constant, M at least 1\n(implies --cycle); isentropic without it"},
      {"--frozen", nullptr, nullptr, takeFrozen, "--cycle",
       "expansion at the end of combustion's composition\n(implies --cycle); shifting equilibrium without it"},
      {"--csv", nullptr, "FILE", takeCsv, nullptr, "the table to FILE; - is standard output (the default)"},
      {"--svg", nullptr, "FILE", takeSvg, nullptr, "an SVG plot of the sweep (- for standard output)"},
      {"--pv", nullptr, "FILE", takePv, "--cycle", "an SVG P-V diagram (implies --cycle; - for standard output)"},
      {"--pv-phi", nullptr, "R1,R2,...", takePvPhis, nullptr,
       "its ratios, each one swept (every ratio up to six,\nelse the lowest, the one nearest 1 and the highest)"},
      {"--pv-log", nullptr, nullptr, takePvLog, nullptr, "log-log axes for the P-V diagram"},
      {"--trace", nullptr, "PHI", takeTrace, nullptr,
       "a step-by-step account of the passes at one swept ratio,\nto standard output (the table then only with "
       "--csv FILE)"},
      {"--trace-file", nullptr, "FILE", takeTraceFile, nullptr, "the trace to FILE instead"},
      {"--help", "-h", nullptr, takeHelp, nullptr, "print this text and exit", nullptr, nullptr, true},
      {"--version", nullptr, nullptr, takeVersion, nullptr, "print the version and exit", nullptr, nullptr, true},
  };
  return table;
}

std::string sweepUsage() {
  std::string text = kUsageHead;
  for (const SweepOptionSpec& option : sweepOptionTable()) {
    std::string synopsis = option.short_name ? std::string(option.short_name) + ", " + option.name : option.name;
    appendUsageLine(text, option.argument ? synopsis + " " + option.argument : synopsis, option.help);
    if (option.argument2) appendUsageLine(text, synopsis + " " + option.argument2, option.help2);
  }
  return text + kUsageTail;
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
