// Command-line options of adiabat-sweep.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kinetics/nitric_oxide.h"
#include "fuel/blend.h"
#include "sweep/sweep.h"

namespace adiabat {

enum class DissociationChoice { no, yes, both };

// A fuel to sweep: a name the sweep knows (a library fuel, an alcohol, a
// named blend), a fuel data file, or a blend given by its shares.
struct SweepFuelName {
  bool file = false;
  std::string name;  // the name as given, the file's path, or the blend's label
  std::vector<BlendShare> blend;  // a --blend's shares; empty otherwise
};

// The sweep's presets, each the double nearest the decimal as typed: the
// dialogue holds its index as single(1.3f), which reads 1.2999999523162842.
constexpr double kSweepPresetIndex = 1.3;

// The compression index that --index takes: the isothermal and the monatomic limits.
constexpr double kLowestIndex = 1.0;
constexpr double kHighestIndex = 1.67;

// The engine that --rpm, --bore, --stroke and --rod describe: speeds in
// rev/min up to the highest (beyond any reciprocating engine's), lengths in
// mm from the shortest (a length typed in metres is refused) up to the
// highest (beyond the largest marine engines' bore of about 960 mm and stroke
// of about 3500 mm).
constexpr double kHighestRpm = 30000.0;
constexpr double kShortestLength = 1.0;
constexpr double kLongestBore = 1000.0;
constexpr double kLongestStroke = 4000.0;
constexpr double kLongestRod = 10000.0;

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
  DissociationChoice dissociation = DissociationChoice::both;
  std::string csv;  // empty: standard output, unless the trace goes there
  std::string svg;  // empty: no plot
  SweepCycle cycle;  // on with --cycle, --expansion-index, --frozen or --pv
  kinetics::Engine engine;  // for engine-out NO of full rows with the cycle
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
  // Whether the passes with (or without) dissociation are run.
  bool runs(bool with_dissociation) const {
    return dissociation == DissociationChoice::both ||
           dissociation == (with_dissociation ? DissociationChoice::yes : DissociationChoice::no);
  }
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
