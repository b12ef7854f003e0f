// Command-line options of adiabat-sweep.
#pragma once

#include <string>
#include <vector>

#include "sweep/sweep.h"

namespace adiabat {

enum class DissociationChoice { no, yes, both };

struct SweepOptions {
  std::string fuel;       // library name; empty when not given
  std::string fuel_file;  // fuel data file; empty when not given
  double pressure_bar = kPresetP1 / kPascalPerBar;
  // The fixed answers of every pass (phi and dissociation are the rows' own);
  // P1 is the preset, or pascalsFromBar(pressure_bar) when given.
  CycleInputs conditions;
  std::vector<double> phis;
  DissociationChoice dissociation = DissociationChoice::both;
  std::string csv;  // empty: standard output
  std::string svg;  // empty: no plot
  bool help = false;
};

// Parses argv[1..argc-1]. Returns an empty string when the options are good,
// else a one-line message naming the bad option or value.
std::string parseSweepOptions(int argc, const char* const* argv, SweepOptions& options);

// Parses FROM:TO:STEP or a comma-separated list of ratios > 0. Returns an
// empty string, or what is wrong.
std::string parsePhiList(const std::string& text, std::vector<double>& phis);

extern const char kSweepUsage[];

}  // namespace adiabat
