// Long options: "--name VALUE" or "--name=VALUE"; the last of repeated ones counts.
#include "sweep/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace adiabat {

const char kSweepUsage[] =
    "Usage: adiabat-sweep (--fuel NAMES | --fuel-file PATH...) --phi RATIOS [options]\n"
    "\n"
    "The end of adiabatic combustion, and with --cycle the whole ideal fuel-air\n"
    "cycle, over a range of equivalence ratios, with and without dissociation:\n"
    "a CSV table, and if asked an SVG plot, a P-V diagram and a step-by-step trace.\n"
    "Each pass holds 1 kmol of fuel, as the dialogue of adiabat(1) does.\n"
    "\n"
    "  --fuel NAME[,NAME...]     library fuels: METHANE, PROPANE, OCTANE, PETROL, BENZENE\n"
    "  --fuel-file PATH          a fuel data file (two fixed-column records); may be repeated\n"
    "  --phi FROM:TO:STEP        equivalence ratios from FROM to TO (inclusive) by STEP\n"
    "  --phi R1,R2,...           or a list of ratios; every ratio must be > 0\n"
    "  --pressure BAR            initial pressure P1, bar, at most 1000 (1.01325)\n"
    "  --temperature K           initial temperature T1, K, 100 to 2000 (373)\n"
    "  --compression-ratio R     compression ratio r = V1/V2 (5)\n"
    "  --index N                 polytropic compression index k (1.3)\n"
    "  --mode volume|pressure    constant-volume or constant-pressure combustion (volume)\n"
    "  --dissociation no|yes|both  products without, with, or both ways (both)\n"
    "  --cycle                   also the expansion to V4 = V1 and the cycle's figures\n"
    "  --expansion-index M       polytropic expansion P V^M constant (implies --cycle);\n"
    "                            isentropic without it\n"
    "  --frozen                  expansion at the end of combustion's composition\n"
    "                            (implies --cycle); shifting equilibrium without it\n"
    "  --csv FILE                the table to FILE; - is standard output (the default)\n"
    "  --svg FILE                an SVG plot of the sweep (- for standard output)\n"
    "  --pv FILE                 an SVG P-V diagram (implies --cycle; - for standard output)\n"
    "  --pv-phi R1,R2,...        its ratios, each one swept (every ratio up to six,\n"
    "                            else the lowest, the one nearest 1 and the highest)\n"
    "  --pv-log                  log-log axes for the P-V diagram\n"
    "  --trace PHI               a step-by-step account of the passes at one swept ratio,\n"
    "                            to standard output (the table then only with --csv FILE)\n"
    "  --trace-file FILE         the trace to FILE instead\n"
    "  -h, --help                print this text and exit\n"
    "  --version                 print the version and exit\n"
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
    "  efficiency_otto = 1 - r^(1 - 1.4) the air-standard Otto cycle at the same r\n";

namespace {

constexpr std::size_t kMaxRatios = 100000;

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

std::string parseSweepOptions(int argc, const char* const* argv, SweepOptions& options) {
  bool phi_given = false, pv_phi_given = false, pv_log_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return "";
    }
    if (arg == "--version") {
      options.version = true;
      return "";
    }
    if (arg.compare(0, 2, "--") != 0 || arg.size() == 2) return "unexpected argument " + quoted(arg);
    std::string name = arg;
    std::string value;
    bool has_value = false;
    std::size_t equals = arg.find('=');
    if (equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      has_value = true;
    }
    static const char* const kFlags[] = {"--cycle", "--frozen", "--pv-log"};
    static const char* const kNames[] = {"--fuel",       "--fuel-file", "--pressure",   "--temperature",
                                         "--compression-ratio", "--index", "--mode",  "--phi",
                                         "--dissociation", "--csv",     "--svg",        "--expansion-index",
                                         "--pv",         "--pv-phi",    "--trace",      "--trace-file"};
    bool flag = false, known = false;
    for (const char* known_name : kFlags) flag = flag || name == known_name;
    for (const char* known_name : kNames) known = known || name == known_name;
    if (!flag && !known) return "unknown option " + quoted(name);
    if (flag) {
      if (has_value) return name + " takes no value";
      if (name == "--cycle") {
        options.cycle.on = true;
      } else if (name == "--frozen") {
        options.cycle.on = true;
        options.cycle.expansion.frozen = true;
      } else {
        options.pv_log = true;
        pv_log_given = true;
      }
      continue;
    }
    if (!has_value) {
      if (i + 1 >= argc) return name + " needs a value";
      value = argv[++i];
    }
    auto bad = [&](const std::string& why) { return name + " " + quoted(value) + ": " + why; };
    auto positive = [&](double& into) {
      double number;
      if (!parseDouble(value, number)) return bad("not a number");
      if (number <= 0.0) return bad("must be > 0");
      into = number;
      return std::string();
    };
    std::string error;
    if (name == "--fuel") {
      std::size_t start = 0;
      for (;;) {
        const std::size_t comma = value.find(',', start);
        const std::string item = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (item.empty()) return bad("empty fuel name");
        options.fuels.push_back({false, item});
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (name == "--fuel-file") {
      if (value.empty()) return bad("empty path");
      options.fuels.push_back({true, value});
    } else if (name == "--pressure") {
      error = positive(options.pressure_bar);
      // A pressure typed in Pa, or in kPa, is plainly not in bar.
      if (error.empty() && options.pressure_bar > 1000.0) return bad("above 1000: pressures are in bar");
      options.conditions.P1 = pascalsFromBar(options.pressure_bar);
    } else if (name == "--temperature") {
      error = positive(options.conditions.T1);
      if (error.empty() && (options.conditions.T1 < 100.0 || options.conditions.T1 > 2000.0))
        return bad("outside 100 to 2000: temperatures are in K");
    } else if (name == "--compression-ratio") {
      error = positive(options.conditions.compression_ratio);
    } else if (name == "--index") {
      error = positive(options.conditions.compression_index);
    } else if (name == "--expansion-index") {
      double m = 0.0;
      error = positive(m);
      options.cycle.on = true;
      options.cycle.expansion.polytropic_index = m;
    } else if (name == "--mode") {
      if (value == "volume")
        options.conditions.constant_pressure = false;
      else if (value == "pressure")
        options.conditions.constant_pressure = true;
      else
        return bad("expected volume or pressure");
    } else if (name == "--phi") {
      std::string why = parsePhiList(value, options.phis);
      if (!why.empty()) return bad(why);
      phi_given = true;
    } else if (name == "--pv-phi") {
      std::string why = parsePhiList(value, options.pv_phis);
      if (!why.empty()) return bad(why);
      pv_phi_given = true;
    } else if (name == "--trace") {
      double phi = 0.0;
      error = positive(phi);
      options.trace_phi = phi;
    } else if (name == "--dissociation") {
      if (value == "no")
        options.dissociation = DissociationChoice::no;
      else if (value == "yes")
        options.dissociation = DissociationChoice::yes;
      else if (value == "both")
        options.dissociation = DissociationChoice::both;
      else
        return bad("expected no, yes or both");
    } else {
      // An output: --csv, --svg, --pv, --trace-file.
      if (value.empty()) return bad("empty path");
      if (name == "--csv") options.csv = value;
      if (name == "--svg") options.svg = value;
      if (name == "--trace-file") {
        if (value == kStandardOutputName) return bad("the trace goes to standard output without --trace-file");
        options.trace_file = value;
      }
      if (name == "--pv") {
        options.pv = value;
        options.cycle.on = true;
      }
    }
    if (!error.empty()) return error;
  }
  if (options.fuels.empty()) return "give --fuel or --fuel-file";
  if (!phi_given) return "--phi is required";
  if ((pv_phi_given || pv_log_given) && options.pv.empty())
    return std::string(pv_phi_given ? "--pv-phi" : "--pv-log") + " needs --pv";
  if (!options.trace_file.empty() && !options.trace_phi) return "--trace-file needs --trace";
  auto swept = [&](double phi) { return std::find(options.phis.begin(), options.phis.end(), phi) != options.phis.end(); };
  for (double phi : options.pv_phis)
    if (!swept(phi)) return "--pv-phi: " + shortNumber(phi) + " is not one of the swept ratios";
  if (options.trace_phi && !swept(*options.trace_phi))
    return "--trace: " + shortNumber(*options.trace_phi) + " is not one of the swept ratios";
  // At most one output on standard output.
  int standard = (options.csv == kStandardOutputName) + (options.svg == kStandardOutputName) +
                 (options.pv == kStandardOutputName) + options.traceOnStandardOutput();
  if (standard > 1) return "only one output can go to standard output";
  return "";
}

}  // namespace adiabat
