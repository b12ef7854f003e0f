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
#include "sweep/svg.h"
#include "sweep/sweep.h"

namespace {

constexpr int kBadUsage = 2;
constexpr int kWriteFailed = 1;

[[noreturn]] void fail(int status, const std::string& message) {
  std::fprintf(stderr, "adiabat-sweep: %s\n", message.c_str());
  std::exit(status);
}

// The console layer reports trouble with the fuel data file here.
[[noreturn]] void fuelFileFailed(adiabat::Diagnostic, const char* text, int, const char* file) {
  fail(kBadUsage, std::string("fuel file '") + file + "': " + text);
}

std::FILE* openOutput(const char* option, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) fail(kBadUsage, std::string(option) + " '" + path + "': " + std::strerror(errno));
  return file;
}

// Ends the writing of a file; any failure of a write to it ends the run.
void finishOutput(std::FILE* file, const std::string& path) {
  bool ok = !std::ferror(file);
  ok = (file == stdout ? std::fflush(file) : std::fclose(file)) == 0 && ok;
  if (!ok) fail(kWriteFailed, "writing '" + path + "' failed");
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
  SweepOptions options;
  std::string error = parseSweepOptions(argc, argv, options);
  if (!error.empty()) fail(kBadUsage, error);
  if (options.help) {
    std::fputs(kSweepUsage, stdout);
    return 0;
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

  std::FILE* csv = options.csv.empty() ? stdout : openOutput("--csv", options.csv);
  std::FILE* svg = options.svg.empty() ? nullptr : openOutput("--svg", options.svg);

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
      std::fwrite(table.data(), 1, table.size(), csv);
      table.clear();
    }
    if (svg) rows.push_back(std::move(row));
  };
  for (double phi : options.phis) {
    if (options.dissociation != DissociationChoice::yes) add(sweepPass(fuel, conditions, phi, false));
    if (options.dissociation != DissociationChoice::no) add(sweepPass(fuel, conditions, phi, true));
  }
  std::fwrite(table.data(), 1, table.size(), csv);
  finishOutput(csv, options.csv.empty() ? "standard output" : options.csv);
  if (svg) {
    SweepPlotInfo info;
    info.constant_pressure = conditions.constant_pressure;
    info.title = fuel.label + ": " + shortNumber(options.pressure_bar) + " bar, " + shortNumber(conditions.T1) +
                 " K, compression ratio " + shortNumber(conditions.compression_ratio) + ", index " +
                 shortNumber(conditions.compression_index) + ", constant " +
                 (conditions.constant_pressure ? "pressure" : "volume");
    writeSweepSvg(rows, info, svg);
    finishOutput(svg, options.svg);
  }
  return 0;
}
