// adiabat-sweep: the end of combustion over a range of equivalence ratios,
// as CSV and optionally as an SVG plot.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "sweep/csv.h"
#include "sweep/options.h"
#include "sweep/output.h"
#include "sweep/svg.h"
#include "sweep/sweep.h"

namespace {

constexpr int kBadUsage = 2;
constexpr int kWriteFailed = 1;

// The outputs, whose temporary files go when the run fails.
adiabat::OutputFile csv_output, svg_output;

[[noreturn]] void fail(int status, const std::string& message) {
  csv_output.discard();
  svg_output.discard();
  std::fprintf(stderr, "adiabat-sweep: %s\n", message.c_str());
  std::exit(status);
}

// The console layer reports trouble with the fuel data file here.
[[noreturn]] void fuelFileFailed(adiabat::Diagnostic, const char* text, int, const char* file) {
  fail(kBadUsage, std::string("fuel file '") + file + "': " + text);
}

void openOutput(adiabat::OutputFile& output, const char* option, const adiabat::OutputPath& path) {
  if (int error = output.open(path)) fail(kBadUsage, std::string(option) + " '" + path.given + "': " + std::strerror(error));
}

[[noreturn]] void writeFailed(const std::string& name, int error) {
  fail(kWriteFailed, "writing '" + name + "' failed: " + std::strerror(error));
}

// The library's names, trimmed, as "METHANE, PROPANE, ...".
std::string libraryNames() {
  std::string names;
  for (const adiabat::FuelEntry& entry : adiabat::kFuelLibrary) {
    std::string name(entry.name, adiabat::kFuelNameLength);
    name.erase(name.find_last_not_of(' ') + 1);
    names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace adiabat;
  reserveStandardDescriptors();
  SweepOptions options;
  std::string error = parseSweepOptions(argc, argv, options);
  if (!error.empty()) fail(kBadUsage, error);
  if (options.help) {
    if (std::fputs(kSweepUsage, stdout) < 0 || std::fflush(stdout) != 0) writeFailed("standard output", errno);
    return 0;
  }

  // Two names of one file would write the plot over the table.
  const OutputPath csv_path = options.csv.empty() ? standardOutputPath() : resolveOutputPath(options.csv);
  const OutputPath svg_path = options.svg.empty() ? OutputPath{} : resolveOutputPath(options.svg);
  if (!options.svg.empty() && sameOutputFile(csv_path, svg_path)) {
    fail(kBadUsage, options.csv.empty()
                        ? "--svg '" + options.svg + "' is the standard output the table goes to"
                        : "--csv '" + options.csv + "' and --svg '" + options.svg + "' are one file");
  }

  RunHandlers handlers;
  handlers.failed = fuelFileFailed;
  setRunHandlers(handlers);

  SweepFuel fuel;
  if (!options.fuel.empty()) {
    if (!takeSweepLibraryFuel(options.fuel, fuel))
      fail(kBadUsage, "--fuel '" + options.fuel + "': unknown fuel (library: " + libraryNames() +
                          "; --fuel-file reads any other)");
  } else {
    readSweepFuelFile(options.fuel_file, fuel);
  }

  // Each file is written under a temporary name beside it and takes its
  // place only when both are complete.
  removeTemporariesOnSignals();
  if (options.csv.empty())
    csv_output.openStandardOutput();
  else
    openOutput(csv_output, "--csv", csv_path);
  if (!options.svg.empty()) openOutput(svg_output, "--svg", svg_path);
  const std::string csv_name = options.csv.empty() ? "standard output" : options.csv;
  const bool svg = !options.svg.empty();

  // The table goes out as its rows come; the plot needs them all.
  const CycleInputs& conditions = options.conditions;
  const bool both = options.dissociation == DissociationChoice::both;
  std::vector<SweepRow> rows;
  if (svg) rows.reserve(options.phis.size() * (both ? 2 : 1));
  constexpr std::size_t kCsvChunk = 1 << 16;
  std::string table = sweepCsvHeader(false);
  table.reserve(kCsvChunk + 4096);
  auto add = [&](SweepRow&& row) {
    appendCsvRow(table, row, conditions.constant_pressure);
    if (table.size() >= kCsvChunk) {
      if (!csv_output.write(table.data(), table.size())) writeFailed(csv_name, csv_output.error());
      table.clear();
    }
    if (svg) rows.push_back(std::move(row));
  };
  for (double phi : options.phis) {
    if (options.dissociation != DissociationChoice::yes) add(sweepPass(fuel, conditions, phi, false));
    if (options.dissociation != DissociationChoice::no) add(sweepPass(fuel, conditions, phi, true));
  }
  if (!csv_output.write(table.data(), table.size()) || csv_output.close() != 0)
    writeFailed(csv_name, csv_output.error());
  if (svg) {
    SweepPlotInfo info;
    info.constant_pressure = conditions.constant_pressure;
    info.title = fuel.label + ": " + shortNumber(options.pressure_bar) + " bar, " + shortNumber(conditions.T1) +
                 " K, compression ratio " + shortNumber(conditions.compression_ratio) + ", index " +
                 shortNumber(conditions.compression_index) + ", constant " +
                 (conditions.constant_pressure ? "pressure" : "volume");
    svg_output.fail(writeSweepSvg(rows, info, svg_output.stream()));
    if (svg_output.close() != 0) writeFailed(options.svg, svg_output.error());
  }
  if (int failure = csv_output.commit()) writeFailed(csv_name, failure);
  if (int failure = svg_output.commit()) writeFailed(options.svg, failure);
  return 0;
}
