// Command-line options of adiabat-sweep.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "sweep/sweep.h"

namespace adiabat {

// The products the rows are computed with: each fuel and ratio has a row per
// products chosen, in the order no, yes, full.
struct ProductsChoice {
  std::array<bool, kProductsCount> on{};
  bool has(Products products) const { return on[static_cast<int>(products)]; }
  int count() const { return on[0] + on[1] + on[2]; }
  bool operator==(const ProductsChoice& other) const { return on == other.on; }
};

// no and yes: today's both.
constexpr ProductsChoice kBothProducts{{true, true, false}};

// A fuel to sweep: a library name, or a fuel data file.
struct SweepFuelName {
  bool file = false;
  std::string name;  // the library name as given, or the file's path
};

// The sweep's presets, each the double nearest the decimal as typed: the
// dialogue holds its index as single(1.3f), which reads 1.2999999523162842.
constexpr double kSweepPresetIndex = 1.3;

// The compression index that --index takes: the isothermal and the monatomic limits.
constexpr double kLowestIndex = 1.0;
constexpr double kHighestIndex = 1.67;

// An output's name; "-" is standard output.
constexpr const char* kStandardOutputName = "-";

// The fixed answers of a run without options: P1, T1, r and the index as typed.
inline CycleInputs sweepPresets() {
  CycleInputs presets;
  presets.compression_index = kSweepPresetIndex;
  return presets;
}

struct SweepOptions {
  std::vector<SweepFuelName> fuels;  // in the order given
  double pressure_bar = kPresetP1 / kPascalPerBar;
  // The fixed answers of every pass (phi and dissociation are the rows' own);
  // P1 is the preset, or pascalsFromBar(pressure_bar) when given.
  CycleInputs conditions = sweepPresets();
  std::vector<double> phis;
  ProductsChoice products = kBothProducts;
  std::string csv;  // empty: standard output, unless the trace goes there
  std::string svg;  // empty: no plot
  SweepCycle cycle;  // on with --cycle, --expansion-index, --frozen or --pv
  std::string pv;    // empty: no P-V diagram
  std::vector<double> pv_phis;  // the P-V diagram's ratios; empty: the default choice
  bool pv_log = false;
  std::optional<double> trace_phi;  // the ratio traced step by step
  std::string trace_file;           // empty: the trace goes to standard output
  bool help = false;
  bool version = false;

  // Whether the trace takes standard output, so that the table is written
  // only to a file named by --csv.
  bool traceOnStandardOutput() const { return trace_phi && trace_file.empty(); }
  bool tableWritten() const { return !(traceOnStandardOutput() && csv.empty()); }
  // Whether the rows with these products are run.
  bool runs(Products with) const { return products.has(with); }
};

// The P-V diagram's ratios: those asked for, or every swept ratio when there
// are at most six, else the lowest, the one nearest 1 and the highest.
std::vector<double> pvRatios(const SweepOptions& options);

// Parses argv[1..argc-1]. Returns an empty string when the options are good,
// else a one-line message naming the bad option or value.
std::string parseSweepOptions(int argc, const char* const* argv, SweepOptions& options);

// Parses FROM:TO:STEP or a comma-separated list of ratios > 0. Returns an
// empty string, or what is wrong.
std::string parsePhiList(const std::string& text, std::vector<double>& phis);

// Parses a comma-separated list of no, yes and full, or both (no,yes) or all.
// Returns an empty string, or what is wrong.
std::string parseProductsList(const std::string& text, ProductsChoice& products);

// An option as the parser, the usage text, the manual page and the README
// know it.
struct SweepOptionSpec {
  const char* name;        // "--fuel"
  const char* short_name;  // "-h", or null
  const char* argument;    // its value as the usage names it; null for a flag
  // Takes the value ("" for a flag) into the options; "" or what is wrong with it.
  std::string (*parse)(const std::string& value, SweepOptions& options);
  const char* implies;  // an option this one turns on too (a flag), or null
  const char* help;     // the usage's lines, the later ones under the first
  const char* argument2 = nullptr;  // a second form of the value, with its own usage line
  const char* help2 = nullptr;
  bool alone = false;  // taken only as typed, without a value, and the rest not read: --help
};

// Every option, in the usage's order.
const std::vector<SweepOptionSpec>& sweepOptionTable();

// The text of --help, from the table.
std::string sweepUsage();

}  // namespace adiabat
