// Command-line options of adiabat-sweep.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "fuel/blend.h"
#include "sweep/figure.h"
#include "sweep/study.h"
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

// A fuel to sweep: a name the sweep knows (a library fuel, an alcohol, a
// named blend), a fuel data file, or a blend given by its shares.
struct SweepFuelName {
  bool file = false;
  std::string name;  // the name as given, the file's path, or the blend's label
  std::vector<BlendShare> blend;  // a --blend's shares; empty otherwise
};

// The engine that --bore, --stroke and --rod describe (its speed is a study
// input, --rpm): lengths in mm from the shortest (a length typed in metres is
// refused) up to the highest (beyond the largest marine engines' bore of
// about 960 mm and stroke of about 3500 mm).
constexpr double kShortestLength = 1.0;
constexpr double kLongestBore = 1000.0;
constexpr double kLongestStroke = 4000.0;
constexpr double kLongestRod = 10000.0;

// An output's name; "-" is standard output.
constexpr const char* kStandardOutputName = "-";

// The most threads --jobs takes.
constexpr int kMostJobs = 1024;

// The most rows a study may have unless --max-rows says otherwise, and the
// most that option takes.
constexpr double kDefaultMaxRows = 10000000.0;
constexpr double kHighestMaxRows = 1e15;

// The fixed answers of a run without options: P1, T1, r and the index as typed.
inline CycleInputs sweepPresets() {
  CycleInputs presets;
  presets.compression_index = kSweepPresetIndex;
  return presets;
}

// Each input's preset alone, the ratio without one.
std::array<ValueList, kStudyInputCount> presetInputs();

struct SweepOptions {
  std::vector<SweepFuelName> fuels;  // in the order given
  // Each input's values, by StudyInput: an input not given holds its preset
  // alone, which its rows show, and the passes keep `conditions`' answer.
  std::array<ValueList, kStudyInputCount> inputs = presetInputs();
  std::array<bool, kStudyInputCount> given{};
  // The ratios are given as lambda (--lambda): the ratio input's values are
  // lambdas, each row's phi 1 / lambda, and the ratio is named lambda
  // (lambdaInput()); given[kInputPhi] is --phi's.
  bool lambda = false;
  // The passes' fixed answers: the mode, and the presets of the inputs not given.
  CycleInputs conditions = sweepPresets();
  ProductsChoice products = kBothProducts;
  double max_rows = kDefaultMaxRows;
  std::string csv;  // empty: standard output, unless the trace goes there
  std::string svg;  // empty: no plot
  int x = -1;       // the plot's axis (StudyInput), or -1: plotAxis() chooses
  std::string x_name;  // --x's name for it (phi or lambda name the ratio)
  std::vector<std::string> plot;  // its panels by column name; empty: today's set
  std::string plot_each;          // a folder for one file per panel; empty: none
  FigureSpec figure;              // its size and text
  // On with --cycle, --expansion-index, --frozen or --pv; its index is an
  // input. Its engine, for engine-out NO of full rows with the cycle: the
  // bore, stroke and rod; its speed is each row's, from inputs[kInputRpm].
  SweepCycle cycle;
  std::string pv;    // empty: no P-V diagram
  std::vector<double> pv_phis;  // the P-V diagram's ratios; empty: the default choice
  StudySelection pv_select;     // its rows by their other inputs too
  bool pv_log = false;
  bool pv_cm3 = false;          // volume in cm^3 of the cylinder, not V/V2
  std::string ts;               // empty: no T-s diagram
  std::string crank_plot;       // empty: no plot of pressure by crank angle
  std::optional<double> trace_phi;  // the ratio traced step by step
  StudySelection trace_select;      // the traced passes by their other inputs
  std::string trace_file;           // empty: the trace goes to standard output
  std::string crank;                // the engine rows' steps by crank angle; empty: none
  StudySelection crank_select;      // its rows by their inputs
  bool quiet = false;               // no progress line on a terminal
  int jobs = 0;                     // the rows' threads (--jobs); 0: the processors the process may run on
  bool help = false;
  bool version = false;
  // Whether the table goes to standard output unless --csv names a file, as
  // the program's does; a caller that takes the rows itself writes the table
  // only where --csv says.
  bool table_on_standard_output = true;

  const ValueList& phis() const { return inputs[kInputPhi]; }
  // --residual auto: each row's residual fraction is its gas exchange's.
  bool gasExchange() const { return given[kInputResidual] && inputs[kInputResidual].count() == 1.0 &&
                                    std::isnan(inputs[kInputResidual][0]); }
  // Whether the table has the charge's columns: a residual, EGR or exhaust pressure given.
  bool chargeColumns() const {
    return given[kInputResidual] || given[kInputEgr] || given[kInputExhaustPressure];
  }
  // Whether the study has rows of the engine cycle, and of the ideal one
  // (with the cycle or without it).
  bool engineRows() const { return cycle.on && inputs[kInputCycle].contains(kEngineCycle); }
  bool idealRows() const { return !cycle.on || inputs[kInputCycle].contains(kIdealCycle); }
  // Whether the trace takes standard output, so that the table is written
  // only to a file named by --csv.
  bool traceOnStandardOutput() const { return trace_phi && trace_file.empty(); }
  bool tableWritten() const { return !csv.empty() || (table_on_standard_output && !traceOnStandardOutput()); }
  // Whether the rows with these products are run.
  bool runs(Products with) const { return products.has(with); }
  // The rows of the study: fuels, every input's values, the products. A
  // double, for a study beyond any count.
  double rows() const;
  // The rows of fuel `fuel` at a point: the presets with the given inputs'
  // values; the ratio and the products are left to each row.
  RowSpec pointSpec(int fuel, const RowInputs& point) const;
};

// The plot's horizontal axis: --x, else the ratio when it has several
// values, else the input with the most values (the first of them in the
// nesting order; an index with its word, isentropic, has no place on an
// axis: its values are series), else the ratio.
int plotAxis(const SweepOptions& options);

// Whether an input's values hold a word of its (the index's isentropic),
// and the first of its words they hold, or null.
bool holdsWord(const SweepOptions& options, int input);
const char* heldWord(const SweepOptions& options, int input);

// What the P-V diagram draws: for each input the values of its rows. The
// ratios of --pv-phi and the values of --pv-select; of the rest every value
// while the cycles number at most six, else each at one value (the ratio
// nearest 1, the middle one of another input) and the plot's axis at its
// lowest, that one and its highest.
std::array<std::vector<double>, kStudyInputCount> pvChoice(const SweepOptions& options);

// The most cycles a P-V diagram (and a T-s diagram beside it) draws: it
// keeps each with its curves until the last is had. As many as --pv-phi's
// ratios.
constexpr double kMostPvCycles = 100000.0;

// The cycles the P-V diagram of `options` draws: each point of pvChoice once
// per fuel and products, however often the study visits it.
double pvCycleCount(const SweepOptions& options);

// Parses argv[1..argc-1]. Returns an empty string when the options are good,
// else a one-line message naming the bad option or value.
std::string parseSweepOptions(int argc, const char* const* argv, SweepOptions& options);

// Parses FROM:TO:STEP or a comma-separated list of ratios > 0, at most
// 100000 of them (--pv-phi's). Returns an empty string, or what is wrong.
std::string parsePhiList(const std::string& text, std::vector<double>& phis);

// Parses a comma-separated list of no, yes and full, or both (no,yes) or all.
// Returns an empty string, or what is wrong.
std::string parseProductsList(const std::string& text, ProductsChoice& products);

// An option as the parser, the usage text, the manual page and docs/sweep.md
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
  bool repeats = false;  // each time given, another value (more fuels); otherwise the last one counts
  // The value it takes when given without one (--cycle alone is --cycle
  // ideal): then a next argument is its value only when it does not begin
  // with -. Null: the value is required.
  const char* bare = nullptr;
  // What it does when another option implies it (null: as given without a value).
  void (*implied)(SweepOptions& options) = nullptr;
};

// Every option, in the usage's order.
const std::vector<SweepOptionSpec>& sweepOptionTable();

// The text of --help, from the table.
std::string sweepUsage();

}  // namespace adiabat
