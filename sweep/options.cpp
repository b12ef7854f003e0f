// Long options: "--name VALUE" or "--name=VALUE"; the last of repeated ones counts.
#include "sweep/options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace adiabat {

const char kSweepUsage[] =
    "Usage: adiabat-sweep (--fuel NAME | --fuel-file PATH) --phi RATIOS [options]\n"
    "\n"
    "Computes the end of adiabatic combustion for a range of equivalence ratios,\n"
    "with and without dissociation, and writes the results as CSV (and a plot).\n"
    "\n"
    "  --fuel NAME               library fuel: METHANE, PROPANE, OCTANE, PETROL, BENZENE\n"
    "  --fuel-file PATH          fuel data file (two fixed-column records)\n"
    "  --phi FROM:TO:STEP        equivalence ratios from FROM to TO (inclusive) by STEP\n"
    "  --phi R1,R2,...           or a list of ratios; every ratio must be > 0\n"
    "  --pressure BAR            initial pressure, bar (1.01325)\n"
    "  --temperature K           initial temperature, K (373)\n"
    "  --compression-ratio R     compression ratio (5)\n"
    "  --index N                 polytropic compression index (1.3)\n"
    "  --mode volume|pressure    constant-volume or constant-pressure combustion (volume)\n"
    "  --dissociation no|yes|both  products without, with, or both ways (both)\n"
    "  --csv FILE                write the table to FILE (standard output)\n"
    "  --svg FILE                also draw the sweep as an SVG plot\n"
    "  --help                    print this text and exit\n";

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

std::string parseSweepOptions(int argc, const char* const* argv, SweepOptions& options) {
  bool phi_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") {
      options.help = true;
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
    static const char* const kNames[] = {"--fuel",  "--fuel-file", "--pressure",     "--temperature",
                                         "--compression-ratio", "--index", "--mode", "--phi",
                                         "--dissociation",      "--csv",   "--svg"};
    bool known = false;
    for (const char* known_name : kNames) known = known || name == known_name;
    if (!known) return "unknown option " + quoted(name);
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
      if (value.empty()) return bad("empty fuel name");
      options.fuel = value;
    } else if (name == "--fuel-file") {
      if (value.empty()) return bad("empty path");
      options.fuel_file = value;
    } else if (name == "--pressure") {
      error = positive(options.pressure_bar);
      options.conditions.P1 = pascalsFromBar(options.pressure_bar);
    } else if (name == "--temperature") {
      error = positive(options.conditions.T1);
    } else if (name == "--compression-ratio") {
      error = positive(options.conditions.compression_ratio);
    } else if (name == "--index") {
      error = positive(options.conditions.compression_index);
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
    } else if (name == "--dissociation") {
      if (value == "no")
        options.dissociation = DissociationChoice::no;
      else if (value == "yes")
        options.dissociation = DissociationChoice::yes;
      else if (value == "both")
        options.dissociation = DissociationChoice::both;
      else
        return bad("expected no, yes or both");
    } else if (name == "--csv") {
      if (value.empty()) return bad("empty path");
      options.csv = value;
    } else if (name == "--svg") {
      if (value.empty()) return bad("empty path");
      options.svg = value;
    }
    if (!error.empty()) return error;
  }
  if (options.fuel.empty() == options.fuel_file.empty()) return "give one of --fuel and --fuel-file";
  if (!phi_given) return "--phi is required";
  return "";
}

}  // namespace adiabat
