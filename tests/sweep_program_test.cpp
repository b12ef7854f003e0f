// Whole runs of adiabat-sweep: its rows against what the interactive program
// prints for the same answers, and the errors that end a run.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sweep_run.h"

#include "console/console.h"
#include "fuel/fuel.h"

namespace adiabat {
namespace {

using namespace sweep_run;

// A CSV number as the interactive program lays it out.
std::string listField(const std::string& csv_number) {
  char field[kListNumberWidth];
  formatListNumber(std::strtod(csv_number.c_str(), nullptr), field);
  return std::string(field, kListNumberWidth);
}

std::string fractionField(const std::string& csv_number) {
  char field[11];
  formatExponent(std::strtod(csv_number.c_str(), nullptr), 11, 4, field);
  return std::string(field, 11);
}

// One pass of the interactive report: labelled number fields of the start
// ("start ...") and end ("end ...") blocks, and the products' fraction fields.
using Pass = std::map<std::string, std::string>;

std::vector<Pass> interactivePasses(const std::string& out) {
  std::vector<Pass> passes;
  std::vector<std::string> lines = split(out, '\n');
  std::string block;
  static const char* const kSpecies[] = {"CO2", "CO", "H2O", "H2", "O2", "N2", "HC"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == " Conditions at Start of Combustion") {
      passes.emplace_back();
      block = "start ";
    } else if (line == " Conditions at End of Combustion") {
      block = "end ";
    } else if (line.size() == 15 + kListNumberWidth && line[14] == '=' && !passes.empty()) {
      passes.back()[block + line.substr(1, 12).substr(0, line.substr(1, 12).find_last_not_of(' ') + 1)] =
          line.substr(15);
    } else if (line == " Gas Composition" && block == "end ") {
      for (int k = 0; k < 7; ++k) {
        const std::string& record = lines.at(i + 1 + k / 4);
        passes.back()[std::string("x_") + kSpecies[k]] = record.substr(1 + 18 * (k % 4) + 5, 11);
      }
    }
  }
  return passes;
}

struct Agreement {
  const char* name;
  std::vector<std::string> sweep_args;
  std::string dialogue;  // fuel and fixed answers; the ratios follow
  bool constant_pressure;
  std::map<std::string, std::string> files;
};

// Every number the interactive program prints for a pass equals the sweep's
// value for it, laid out the same way.
TEST(SweepProgram, RowsEqualTheInteractiveReport) {
  const std::string kEthane = "   2.0   6.047500.  2.20E-07\n-1.080E+04 3.540E+02-1.320E-01 2.120E-05\n";
  const Agreement cases[] = {
      {"PETROL, constant volume",
       {"--fuel", "PETROL", "--pressure", "1", "--temperature", "300", "--compression-ratio", "8", "--index", "1.3",
        "--phi", "0.6:1.4:0.2"},
       "PETROL\n1\n300\n8\n1.3\nV\n",
       false,
       {}},
      {"METHANE, constant pressure",
       {"--fuel", "METHANE", "--pressure", "1", "--temperature", "300", "--compression-ratio", "8", "--index", "1.3",
        "--mode", "pressure", "--phi", "1,0.7,1.2"},
       "METHANE\n1\n300\n8\n1.3\nP\n",
       true,
       {}},
      // The sweep's index preset is 1.3 as typed, the dialogue's single(1.3f).
      {"the presets, kept by null answers, the index as typed", {"--fuel", "OCTANE", "--phi", "0.9,1.1"},
       "OCTANE\n,\n,\n,\n1.3\nV\n", false, {}},
      {"a fuel data file, constant pressure",
       {"--fuel-file", "trel.1", "--mode", "pressure", "--phi", "0.8:1.1:0.1"},
       "ethane\n,\n,\n,\n1.3\nP\n",
       true,
       {{"trel.1", kEthane}}},
  };
  for (const Agreement& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir dir(c.files);
    RunResult sweep = run(ADIABAT_SWEEP_PROGRAM, c.sweep_args, dir.path());
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    EXPECT_EQ(sweep.err, "");
    std::vector<std::map<std::string, std::string>> rows = csvRows(sweep.out);

    std::string dialogue = c.dialogue;
    for (const auto& row : rows) dialogue += row.at("phi") + "\n" + (row.at("dissociation") == "yes" ? "y\n" : "n\n");
    dialogue += "0\n";
    RunResult interactive = run(ADIABAT_PROGRAM, {}, dir.path(), dialogue);
    ASSERT_EQ(interactive.status, 0) << interactive.err;
    std::vector<Pass> passes = interactivePasses(interactive.out);
    ASSERT_EQ(passes.size(), rows.size());

    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& row = rows[i];
      Pass& pass = passes[i];
      SCOPED_TRACE("phi " + row.at("phi") + " dissociation " + row.at("dissociation"));
      EXPECT_EQ(row.at("valid"), "true");
      std::vector<std::pair<const char*, const char*>> pairs = {
          {"start Pressure", "P2_bar"}, {"start Temperature", "T2_K"}, {"start Mols mixture", "n_charge_kmol"},
          {"end Pressure", "P3_bar"},   {"end Temperature", "T3_K"},   {"end Mols product", "n_products_kmol"}};
      if (c.constant_pressure) {
        pairs.insert(pairs.end(), {{"start Volume", "V2_m3"}, {"end Volume", "V3_m3"}, {"end Expansion", "expansion_ratio"}});
      } else {
        EXPECT_EQ(row.at("expansion_ratio"), "");
        EXPECT_EQ(row.at("V3_m3"), row.at("V2_m3"));
      }
      for (const auto& [label, column] : pairs) {
        ASSERT_EQ(pass.count(label), 1u) << label;
        EXPECT_EQ(listField(row.at(column)), pass[label]) << label;
      }
      for (const char* species : {"CO2", "CO", "H2O", "H2", "O2", "N2"})
        EXPECT_EQ(fractionField(row.at(std::string("x_") + species)), pass[std::string("x_") + species]) << species;
      EXPECT_EQ(pass["x_HC"], " 0.0000E+00");
    }
  }
}

struct Failure {
  std::vector<std::string> args;
  std::string err;
};

TEST(SweepProgram, ErrorsEndTheRunWithStatusTwo) {
  WorkDir dir({{"one.dat", "   2.0   6.0 26800  2.20E-07\n"},
               {"letter.dat", "   2.0   6.047500.  2.20E-07\n-1.080E+04 3.54OE+02-1.320E-01 2.120E-05\n"},
               {"oxygen.dat", "   8.0  18.044300.  2.20E-07      -0.5\n-1.080E+04 3.540E+02-1.320E-01 2.120E-05\n"}});
  const Failure cases[] = {
      {{"--fuel", "E15", "--phi", "1"},
       "adiabat-sweep: --fuel 'E15': unknown fuel (library: METHANE, PROPANE, OCTANE, PETROL, BENZENE, ETHANOL, "
       "METHANOL; blends: E10, E85, M15; --fuel-file reads any other)\n"},
      {{"--fuel-file", "missing.dat", "--phi", "1"}, "adiabat-sweep: fuel file 'missing.dat': file not found\n"},
      {{"--fuel-file", "one.dat", "--phi", "1"}, "adiabat-sweep: fuel file 'one.dat': end-of-file during read\n"},
      {{"--fuel-file", "letter.dat", "--phi", "1"},
       "adiabat-sweep: fuel file 'letter.dat': input conversion error\n"},
      {{"--fuel-file", "oxygen.dat", "--phi", "1"},
       "adiabat-sweep: fuel file 'oxygen.dat': cannot describe a real fuel (a negative atom count): read carbon 8 "
       "(columns 1-6), hydrogen 18 (columns 7-12), LCV 44300 kJ/kg (columns 13-18), oxygen -0.5 (columns 29-38) on "
       "the first line; e0..e3 -10800, 354, -0.132, 2.12e-05 (columns 1-10, 11-20, 21-30, 31-40) on the second; the "
       "fields are in fixed columns, see adiabat-sweep(1)\n"},
      {{"--fuel", "PETROL", "--phi", "1.4:0.6:0.1"}, "adiabat-sweep: --phi '1.4:0.6:0.1': TO must not be below FROM\n"},
      {{"--fuel", "PETROL", "--phi", "0.8,0"}, "adiabat-sweep: --phi '0.8,0': ratios must be > 0\n"},
      {{"--fuel", "PETROL", "--phi", "1", "--verbose"}, "adiabat-sweep: unknown option '--verbose'\n"},
      // A study beyond the limit of rows, refused before any pass.
      {{"--fuel", "PETROL", "--phi", "0.5:1.5:0.00001", "--compression-ratio", "6:12:0.1"},
       "adiabat-sweep: the study has 12200122 rows, more than 10000000: --max-rows N allows more\n"},
      {{"--fuel", "PETROL", "--phi", "0.8,1,1.2", "--compression-ratio", "6,8", "--max-rows", "11"},
       "adiabat-sweep: the study has 12 rows, more than 11: --max-rows N allows more\n"},
      {{"--fuel", "PETROL", "--phi", "1", "--csv", "no-such-dir/out.csv"},
       "adiabat-sweep: --csv 'no-such-dir/out.csv': No such file or directory\n"},
      // A file of /proc the user may write: its folder takes no new file
      // (EACCES to a user, "no such file" to root).
      {{"--fuel", "PETROL", "--phi", "1", "--csv", "/proc/self/comm"},
       "adiabat-sweep: --csv '/proc/self/comm': its folder takes no new file, and a file is only ever replaced whole: "
       "write it elsewhere\n"},
  };
  std::vector<Failure> all(std::begin(cases), std::end(cases));
  // Root may write any file, and hears "no such file" from /proc for a new one.
  if (geteuid() == 0) {
    all.push_back({{"--fuel", "PETROL", "--phi", "1", "--csv", "/proc/version"},
                   "adiabat-sweep: --csv '/proc/version': its folder takes no new file, and a file is only ever "
                   "replaced whole: write it elsewhere\n"});
    all.push_back({{"--fuel", "PETROL", "--phi", "1", "--svg", "/proc/new.svg"},
                   "adiabat-sweep: --svg '/proc/new.svg': its folder takes no new file: write it elsewhere\n"});
  }
  for (const Failure& c : all) {
    RunResult result = run(ADIABAT_SWEEP_PROGRAM, c.args, dir.path());
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "") << c.err;
    EXPECT_EQ(result.status, 2) << c.err;
  }
}

// A fuel data file in its fixed columns for each library fuel, and each
// example, is taken; the table shows the atoms and the calorific value read.
TEST(SweepProgram, FuelFilesOfRealFuelsAreTaken) {
  std::map<std::string, std::string> files;
  std::vector<std::string> args;
  std::vector<std::string> expected;  // "fuel_C fuel_H fuel_LCV_kJ_kg" by file
  for (const FuelEntry& entry : kFuelLibrary) {
    char text[200];
    std::snprintf(text, sizeof text, "%6.1f%6.1f%5.0f.%10.2E\n%10.3E%10.3E%10.3E%10.3E\n", entry.carbon_atoms,
                  entry.hydrogen_atoms, entry.lcv, entry.aux_value, entry.e[0], entry.e[1], entry.e[2], entry.e[3]);
    const std::string name = std::string(entry.name) + ".trel";
    files[name] = text;
    args.insert(args.end(), {"--fuel-file", name});
    char values[100];
    std::snprintf(values, sizeof values, "%g %g %g", entry.carbon_atoms, entry.hydrogen_atoms, entry.lcv);
    expected.push_back(values);
  }
  for (const char* example : {"heptane", "hydrogen"}) {
    const std::string name = std::string(example) + ".trel";
    files[name] = readWhole(std::string(ADIABAT_SOURCE_DIR) + "/examples/" + name);
    args.insert(args.end(), {"--fuel-file", name});
  }
  expected.insert(expected.end(), {"7 16 44566", "0 2 120000"});
  WorkDir dir(files);
  args.insert(args.end(), {"--phi", "1", "--dissociation", "no", "--cycle"});
  RunResult result = run(ADIABAT_SWEEP_PROGRAM, args, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<std::map<std::string, std::string>> rows = csvRows(result.out);
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].at("fuel_C") + " " + rows[i].at("fuel_H") + " " + rows[i].at("fuel_LCV_kJ_kg"), expected[i]);
    EXPECT_EQ(rows[i].at("valid"), "true") << rows[i].at("fuel") << ": " << rows[i].at("notes");
  }
}

// The alcohols of the sweep's library are the example fuel files: the same
// atoms and calorific value, and e0..e3 that differ only as single precision
// holds them, so that every figure of the cycle agrees to 1e-6.
TEST(SweepProgram, AlcoholsAreTheExampleFiles) {
  std::map<std::string, std::string> files;
  for (const char* example : {"ethanol", "methanol"})
    files[std::string(example) + ".trel"] =
        readWhole(std::string(ADIABAT_SOURCE_DIR) + "/examples/" + example + ".trel");
  WorkDir dir(files);
  RunResult result = run(ADIABAT_SWEEP_PROGRAM,
                         {"--fuel", "ETHANOL", "--fuel-file", "ethanol.trel", "--fuel", "METHANOL", "--fuel-file",
                          "methanol.trel", "--phi", "0.8,1,1.2", "--compression-ratio", "10", "--cycle"},
                         dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::map<std::string, std::string>> rows = csvRows(result.out);
  ASSERT_EQ(rows.size(), 24u);  // 4 fuels x 3 ratios x 2 settings
  for (std::size_t i = 0; i < 6; ++i) {
    for (std::size_t library : {i, i + 12}) {
      const auto &a = rows[library], &b = rows[library + 6];
      SCOPED_TRACE(a.at("fuel") + " phi " + a.at("phi") + " dissociation " + a.at("dissociation"));
      EXPECT_EQ(b.at("fuel").find(".trel"), b.at("fuel").size() - 5);
      for (const char* column : {"fuel_C", "fuel_H", "fuel_O", "fuel_LCV_kJ_kg", "AFR_stoich", "valid"})
        EXPECT_EQ(a.at(column), b.at(column)) << column;
      for (const char* column : {"T3_K", "P3_bar", "T4_K", "efficiency", "imep_bar"}) {
        const double x = std::stod(a.at(column)), y = std::stod(b.at(column));
        EXPECT_LE(std::fabs(x - y), 1e-6 * std::fabs(y)) << column;
      }
    }
  }
}

// AFR_stoich against a hand calculation: kg of air per kg of fuel at phi 1,
// stoich_o2 x 4.76 kmol of air at 0.21 x 32 + 0.79 x 28 = 28.84 kg/kmol per
// M kg of fuel (PETROL 12.25 x 4.76 x 28.84 / 113 = 14.881950; ETHANOL
// 3 x 4.76 x 28.84 / 46 = 8.9529391; METHANOL 1.5 x 4.76 x 28.84 / 32 =
// 6.4349250; E10, whose C, H, O and M the fuel test checks, 10.174471 x 4.76 x
// 28.84 / 97.966440 = 14.257282). AFR is AFR_stoich over phi and lambda 1/phi,
// on a row too rich as well; AFR is the charge's air, n_charge - 1 kmol at
// 28.84 kg/kmol, per M kg of fuel.
TEST(SweepProgram, AirFuelRatiosOfTheCharge) {
  WorkDir dir;
  RunResult result = run(ADIABAT_SWEEP_PROGRAM,
                         {"--fuel", "PETROL,ETHANOL,METHANOL,E10", "--phi", "0.5,1,1.25,7", "--dissociation", "no"},
                         dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  const std::map<std::string, double> stoichiometric = {
      {"PETROL", 14.881950}, {"ETHANOL", 8.9529391}, {"METHANOL", 6.4349250}, {"E10", 14.257282}};
  const double air_molar_mass = static_cast<double>(0.21f) * 32.0 + static_cast<double>(0.79f) * 28.0;
  int too_rich = 0;
  for (const auto& row : csvRows(result.out)) {
    SCOPED_TRACE(row.at("fuel") + " phi " + row.at("phi"));
    const double phi = std::stod(row.at("phi")), afr_stoich = std::stod(row.at("AFR_stoich"));
    const double afr = std::stod(row.at("AFR"));
    EXPECT_LE(std::fabs(afr_stoich - stoichiometric.at(row.at("fuel"))), 1e-7 * afr_stoich);
    EXPECT_EQ(afr, afr_stoich / phi);
    EXPECT_EQ(std::stod(row.at("lambda")), 1.0 / phi);
    if (row.at("n_charge_kmol").empty()) {
      ++too_rich;
      continue;
    }
    const double molar_mass = (std::stod(row.at("fuel_C")) * 12.0 + std::stod(row.at("fuel_H"))) +
                              std::stod(row.at("fuel_O")) * 16.0;
    EXPECT_LE(std::fabs((std::stod(row.at("n_charge_kmol")) - 1.0) * air_molar_mass / molar_mass - afr),
              1e-12 * afr);
  }
  // phi 7 of PETROL, ETHANOL and E10 (their richest 3.06, 6 and 3.16); METHANOL,
  // with an oxygen atom to each carbon, is never too rich.
  EXPECT_EQ(too_rich, 3);
}

// A row depends on its own inputs only: each line of a sweep over every
// products is byte for byte the line of a run of that ratio alone, and a
// fuel's rows do not change with the fuels before it.
TEST(SweepProgram, RowsAreTheSameAloneAsInASweep) {
  WorkDir dir;
  const std::vector<std::string> common = {"--pressure", "1", "--temperature", "300", "--compression-ratio", "9",
                                           "--dissociation", "all", "--cycle"};
  for (const char* mode : {"volume", "pressure"}) {
    std::vector<std::string> args = {"--fuel", "PETROL,METHANE", "--phi", "0.6:1.4:0.2", "--mode", mode};
    args.insert(args.end(), common.begin(), common.end());
    const RunResult sweep = run(ADIABAT_SWEEP_PROGRAM, args, dir.path());
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const std::vector<std::string> lines = split(sweep.out, '\n');
    ASSERT_EQ(lines.size(), 1u + 2 * 5 * 3 + 1);
    std::size_t line = 1;
    for (const char* fuel : {"PETROL", "METHANE"})
      for (const char* phi : {"0.6", "0.8", "1", "1.2", "1.4"}) {
        std::vector<std::string> alone = {"--fuel", fuel, "--phi", phi, "--mode", mode};
        alone.insert(alone.end(), common.begin(), common.end());
        const RunResult one = run(ADIABAT_SWEEP_PROGRAM, alone, dir.path());
        ASSERT_EQ(one.status, 0) << one.err;
        const std::vector<std::string> own = split(one.out, '\n');
        ASSERT_EQ(own.size(), 5u);
        for (std::size_t k = 1; k <= 3; ++k, ++line) EXPECT_EQ(own[k], lines[line]) << fuel << " " << phi << " " << mode;
      }
  }
}

TEST(SweepProgram, HelpAndFiles) {
  WorkDir dir;
  RunResult help = run(ADIABAT_SWEEP_PROGRAM, {"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: adiabat-sweep ", 0), 0u) << help.out;

  RunResult to_file = run(ADIABAT_SWEEP_PROGRAM,
                    {"--fuel", "BENZENE", "--phi", "1", "--dissociation", "no", "--csv", "out.csv", "--svg", "out.svg"},
                    dir.path());
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out + to_file.err, "");
  std::vector<std::map<std::string, std::string>> rows = csvRows(readWhole(dir.path() + "/out.csv"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("dissociation"), "no");
  EXPECT_EQ(readWhole(dir.path() + "/out.svg").rfind("<?xml", 0), 0u);
}

}  // namespace
}  // namespace adiabat
