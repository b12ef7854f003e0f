// adiabat-sweep's options: as typed, refused, at their edges, and each in the
// manual page and the docs.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuel/blend.h"
#include "sweep/options.h"
#include "tests/file_text.h"
#include "tests/sweep_options.h"

namespace adiabat {
namespace {

using adiabat_test::parse;
using adiabat_test::valuesOf;

using adiabat_test::firstSpec;

// The dialogue's presets as typed: its index single(1.3f) is 1.3 here.
TEST(Options, PresetsAreTheDialoguesAsTyped) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1"}, options), "");
  const CycleInputs conditions = firstSpec(options).conditions;
  EXPECT_EQ(conditions.P1, 101325.0);
  EXPECT_EQ(conditions.T1, 373.0);
  EXPECT_EQ(conditions.compression_ratio, 5.0);
  EXPECT_EQ(conditions.compression_index, 1.3);
  EXPECT_FALSE(conditions.constant_pressure);
  EXPECT_FALSE(firstSpec(options).cycle.expansion.polytropic_index);
  // The rows show the presets in the table's units.
  EXPECT_EQ(options.inputs[kInputPressure][0], 1.01325);
  EXPECT_TRUE(std::isnan(options.inputs[kInputExpansionIndex][0]));
  EXPECT_EQ(options.products, kBothProducts);
  EXPECT_EQ(options.csv, "");
  EXPECT_EQ(options.svg, "");
}

TEST(Options, ValuesAsTyped) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel-file", "fuel.dat", "--pressure", "1.01325", "--temperature=300", "--compression-ratio",
                   "8", "--index", "1.3", "--mode=pressure", "--dissociation", "yes", "--phi", "0.8,1.2", "--csv",
                   "out.csv", "--svg", "out.svg"},
                  options),
            "");
  ASSERT_EQ(options.fuels.size(), 1u);
  EXPECT_TRUE(options.fuels[0].file);
  EXPECT_EQ(options.fuels[0].name, "fuel.dat");
  const CycleInputs conditions = firstSpec(options).conditions;
  EXPECT_EQ(conditions.P1, 1.01325 * 100000.0);  // a typed pressure is scaled as the dialogue scales it
  EXPECT_EQ(conditions.T1, 300.0);
  EXPECT_EQ(conditions.compression_ratio, 8.0);
  EXPECT_EQ(conditions.compression_index, 1.3);
  EXPECT_TRUE(conditions.constant_pressure);
  EXPECT_EQ(options.products, (ProductsChoice{{false, true, false}}));
  EXPECT_EQ(valuesOf(options.phis()), (std::vector<double>{0.8, 1.2}));
  EXPECT_EQ(options.csv, "out.csv");
  EXPECT_EQ(options.svg, "out.svg");
  // The engine's presets, and its values as typed.
  EXPECT_EQ(valuesOf(options.inputs[kInputRpm]), (std::vector<double>{3000.0}));
  EXPECT_EQ(options.cycle.engine.bore_mm, 86.0);
  EXPECT_EQ(options.cycle.engine.stroke_mm, 86.0);
  EXPECT_EQ(options.cycle.engine.rod_mm, 145.0);
  SweepOptions engine;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--rpm", "6500.5", "--bore=79.5", "--stroke", "100.8", "--rod",
                   "143"},
                  engine),
            "");
  EXPECT_EQ(valuesOf(engine.inputs[kInputRpm]), (std::vector<double>{6500.5}));
  EXPECT_EQ(engine.cycle.engine.bore_mm, 79.5);
  EXPECT_EQ(engine.cycle.engine.stroke_mm, 100.8);
  EXPECT_EQ(engine.cycle.engine.rod_mm, 143.0);
  EXPECT_FALSE(engine.cycle.on);  // the engine alone asks for no cycle
}

TEST(Options, Refused) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--fuel", "PETROL", "--phi", "1", "--colour", "red"}, "unknown option '--colour'"},
      {{"--fuel", "PETROL", "--phi", "1", "-v"}, "unexpected argument '-v'"},
      {{"--fuel", "PETROL", "--phi"}, "--phi needs a value"},
      {{"--fuel", "PETROL", "--phi", "1:0.5:0.1"}, "--phi '1:0.5:0.1': TO must not be below FROM"},
      // A step below the values' rounding to 15 digits, at once or from where the values grow past it.
      {{"--fuel", "PETROL", "--phi", "1:1.00000000000001:1e-16"},
       "--phi: the range takes 1 more than once: its step 1e-16 is below the rounding of its values to 15 significant "
       "digits"},
      {{"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "9.99999999999:10.00000000001:9e-14"},
       "--compression-ratio: the range takes 10.0000000000004 more than once: its step 9e-14 is below the rounding of "
       "its values to 15 significant digits"},
      {{"--fuel", "PETROL", "--phi", "1", "--pressure", "1bar"}, "--pressure '1bar': not a number"},
      {{"--fuel", "PETROL", "--phi", "1", "--temperature", "0"}, "--temperature '0': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "1", "--index=-1.3"}, "--index '-1.3': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "1", "--index", "0.8"},
       "--index '0.8': outside 1 to 1.67: the isothermal and the monatomic limits"},
      {{"--fuel", "PETROL", "--phi", "1", "--index", "1.6700001"},
       "--index '1.6700001': outside 1 to 1.67: the isothermal and the monatomic limits"},
      {{"--fuel", "PETROL", "--phi", "1", "--index", "0.9999999"},
       "--index '0.9999999': outside 1 to 1.67: the isothermal and the monatomic limits"},
      {{"--fuel", "PETROL", "--phi", "1", "--mode", "V"}, "--mode 'V': expected volume or pressure"},
      {{"--fuel", "PETROL", "--phi", "1", "--dissociation", "y"},
       "--dissociation 'y': expected no, yes, full, both (no,yes) or all, or a comma list of no, yes and full"},
      {{"--fuel", "PETROL", "--phi", "1", "--dissociation", "no,Full"},
       "--dissociation 'no,Full': 'Full' in the list: expected no, yes, full, both (no,yes) or all, or a comma list "
       "of no, yes and full"},
      {{"--fuel", "PETROL", "--phi", "1", "--dissociation", "yes,"},
       "--dissociation 'yes,': '' in the list: expected no, yes, full, both (no,yes) or all, or a comma list of no, "
       "yes and full"},
      {{"--phi", "1"}, "give --fuel, --fuel-file or --blend"},
      {{"--fuel", "PETROL,", "--phi", "1"}, "--fuel 'PETROL,': empty fuel name"},
      {{"--fuel", "PETROL", "--phi", "1", "--pressure", "100000"}, "--pressure '100000': above 1000: pressures are in bar"},
      {{"--fuel", "PETROL", "--phi", "1", "--temperature", "27"},
       "--temperature '27': outside 100 to 2000: temperatures are in K"},
      {{"--fuel", "PETROL", "--phi", "1", "--temperature", "3000"},
       "--temperature '3000': outside 100 to 2000: temperatures are in K"},
      {{"--fuel", "PETROL", "--phi", "1", "--cycle=yes"}, "--cycle takes no value"},
      {{"--fuel", "PETROL", "--phi", "1", "--expansion-index", "0"}, "--expansion-index '0': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "1", "--expansion-index", "0.5"},
       "--expansion-index '0.5': below 1: an expansion index is at least 1, the isothermal limit"},
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "--csv", "x"}, "--svg needs a value, not the option '--csv'"},
      {{"--fuel", "PETROL", "--phi", "1", "--trace-file", "--trace", "1"},
       "--trace-file needs a value, not the option '--trace'"},
      {{"--fuel", "--phi", "1"}, "--fuel needs a value, not the option '--phi'"},
      {{"--fuel", "PETROL", "--phi", "--5"}, "--phi needs a value, not the option '--5'"},
      {{"--fuel", "PETROL", "--phi", "-5"}, "--phi '-5': ratios must be > 0"},  // a number, not an option
      {{"--fuel", "METHANE, ,PROPANE", "--phi", "1"}, "--fuel 'METHANE, ,PROPANE': empty fuel name"},
      {{"--blend", "PETROL:90,,ETHANOL:10", "--phi", "1"}, "--blend 'PETROL:90,,ETHANOL:10': an empty share"},
      {{"--blend", "", "--phi", "1"}, "--blend '': an empty share"},
      {{"--blend", "PETROL=90,ETHANOL=10", "--phi", "1"},
       "--blend 'PETROL=90,ETHANOL=10': 'PETROL=90' is not NAME:PERCENT"},
      {{"--blend", "PETROL:90:10", "--phi", "1"}, "--blend 'PETROL:90:10': 'PETROL:90:10' is not NAME:PERCENT"},
      {{"--blend", " :100", "--phi", "1"}, "--blend ' :100': ':100' names no fuel"},
      {{"--blend", "PETROL:ninety,ETHANOL:10", "--phi", "1"},
       "--blend 'PETROL:ninety,ETHANOL:10': PETROL's share 'ninety' is not a number"},
      {{"--blend", "PETROL:90%,ETHANOL:10%", "--phi", "1"},
       "--blend 'PETROL:90%,ETHANOL:10%': PETROL's share '90%' is not a number"},
      {{"--blend", "PETROL:inf", "--phi", "1"}, "--blend 'PETROL:inf': PETROL's share 'inf' is not a number"},
      {{"--blend", "PETROL:60,ETHANOL:30", "--phi", "1"},
       "--blend 'PETROL:60,ETHANOL:30': the shares add to 90 %, not 100"},
      {{"--fuel", "PETROL", "--phi", "0.8,1", "--pv-phi", "0.9", "--pv", "x.svg"},
       "--pv-phi: 0.9 is not one of the swept ratios"},
      {{"--fuel", "PETROL", "--phi", "1", "--pv-phi", "1"}, "--pv-phi needs --pv"},
      {{"--fuel", "PETROL", "--phi", "1", "--pv-log"}, "--pv-log needs --pv"},
      {{"--fuel", "PETROL", "--phi", "0.8:1.2:0.1", "--trace", "0.85"}, "--trace: 0.85 is not one of the swept ratios"},
      {{"--fuel", "PETROL", "--phi", "1", "--trace-file", "t.txt"}, "--trace-file needs --trace"},
      {{"--fuel", "PETROL", "--phi", "1", "--csv", "-", "--svg", "-"}, "only one output can go to standard output"},
      {{"--fuel", "PETROL", "--phi", "1", "--trace", "1", "--csv", "-"}, "only one output can go to standard output"},
      // The table goes to standard output unless --csv names a file.
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "-"},
       "only one output can go to standard output, and the table goes there without --csv FILE"},
      {{"--fuel", "PETROL", "--phi", "1", "--pv", "-", "--trace", "1", "--trace-file", "t"},
       "only one output can go to standard output, and the table goes there without --csv FILE"},
      {{"--fuel", "PETROL", "--phi", "1", "--trace", "1", "--svg", "-"}, "only one output can go to standard output"},
      {{"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "0.999"},
       "--compression-ratio '0.999': must be at least 1: the charge is compressed (1: not at all, the flame alone)"},
      {{"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "0.5"},
       "--compression-ratio '0.5': must be at least 1: the charge is compressed (1: not at all, the flame alone)"},
      {{"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "-8"},
       "--compression-ratio '-8': must be at least 1: the charge is compressed (1: not at all, the flame alone)"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "0"}, "--rpm '0': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "-3000"}, "--rpm '-3000': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "inf"}, "--rpm 'inf': not a number"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "nan"}, "--rpm 'nan': not a number"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "3000rpm"}, "--rpm '3000rpm': not a number"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "30000.01"}, "--rpm '30000.01': above 30000: engine speeds are in rev/min"},
      // Below 1 rev/min, down to where the NO model's times overflow.
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "0.999"}, "--rpm '0.999': below 1: engine speeds are in rev/min"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "1e-160"}, "--rpm '1e-160': below 1: engine speeds are in rev/min"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "5e-324"}, "--rpm '5e-324': below 1: engine speeds are in rev/min"},
      {{"--fuel", "PETROL", "--phi", "1", "--bore", "0.086"}, "--bore '0.086': below 1: lengths are in mm"},
      {{"--fuel", "PETROL", "--phi", "1", "--bore", "1001"}, "--bore '1001': above 1000: lengths are in mm"},
      {{"--fuel", "PETROL", "--phi", "1", "--stroke", "0"}, "--stroke '0': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "1", "--stroke", "4000.5"}, "--stroke '4000.5': above 4000: lengths are in mm"},
      {{"--fuel", "PETROL", "--phi", "1", "--rod", "10001"}, "--rod '10001': above 10000: lengths are in mm"},
      {{"--fuel", "PETROL", "--phi", "1", "--rod", "1e400"}, "--rod '1e400': not a number"},
      // The rod longer than half the stroke, in whichever order they come, and with the presets.
      {{"--fuel", "PETROL", "--phi", "1", "--rod", "43"},
       "the connecting rod must be longer than half the stroke: --rod 43 against --stroke 86"},
      {{"--fuel", "PETROL", "--phi", "1", "--rod", "40", "--stroke", "80"},
       "the connecting rod must be longer than half the stroke: --rod 40 against --stroke 80"},
      {{"--fuel", "PETROL", "--phi", "1", "--stroke", "300"},
       "the connecting rod must be longer than half the stroke: --rod 145 against --stroke 300"},
      // The plot's options.
      {{"--fuel", "PETROL", "--phi", "1", "--plot", "T3_K"}, "--plot needs --svg or --plot-each"},
      {{"--fuel", "PETROL", "--phi", "1", "--plot", "T3_K,,P3_bar", "--svg", "p.svg"}, "--plot 'T3_K,,P3_bar': an empty name"},
      {{"--fuel", "PETROL", "--phi", "1", "--figure", "slide"}, "--figure needs --svg, --plot-each or --crank-plot"},
      {{"--fuel", "PETROL", "--phi", "1", "--font-size", "12"}, "--font-size needs --svg, --plot-each or --crank-plot"},
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "p.svg", "--figure", "poster"},
       "--figure 'poster': expected slide, paper or WIDTHxHEIGHT (pixels, or mm: 120x80mm)"},
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "p.svg", "--figure", "1920x"},
       "--figure '1920x': expected slide, paper or WIDTHxHEIGHT (pixels, or mm: 120x80mm)"},
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "p.svg", "--figure", "50x50"},
       "--figure '50x50': width and height from 100 to 20000 pixels"},
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "p.svg", "--figure", "10x80mm"},
       "--figure '10x80mm': width and height from 20 to 2000 mm"},
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "p.svg", "--font-size", "3"}, "--font-size '3': from 4 to 72 points"},
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "p.svg", "--font-size", "x"}, "--font-size 'x': not a number"},
      {{"--fuel", "PETROL", "--phi", "1", "--pv-volume", "cm3"}, "--pv-volume needs --pv"},
      {{"--fuel", "PETROL", "--phi", "1", "--pv", "p.svg", "--pv-volume", "litre"},
       "--pv-volume 'litre': expected cm3 or ratio"},
      {{"--fuel", "PETROL", "--phi", "1", "--plot-each", "-"}, "--plot-each: a folder, not standard output"},
      {{"--fuel", "PETROL", "--phi", "1", "--crank-plot", ""}, "--crank-plot '': empty path"},
      {{"--fuel", "PETROL", "--phi", "1", "--cycle", "--crank-plot", "c.svg"},
       "--crank-plot draws engine rows by crank angle, and the study has none"},
      {{"--fuel", "PETROL", "--phi", "1", "--csv", "t.csv", "--ts", "-", "--pv", "-"},
       "only one output can go to standard output"},
      {{"--fuel", "PETROL"}, "--phi (or --lambda) is required"},
  };
  for (const Case& c : cases) {
    SweepOptions options;
    EXPECT_EQ(parse(c.args, options), c.message) << c.message;
  }
}

// The limits themselves, blanks after the commas of a list, and "-" as a value.
TEST(Options, EdgesAccepted) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "METHANE, PROPANE,\tOCTANE ", "--phi", "1", "--index", "1.67", "--expansion-index", "1",
                   "--csv", "-"},
                  options),
            "");
  ASSERT_EQ(options.fuels.size(), 3u);
  EXPECT_EQ(options.fuels[0].name, "METHANE");
  EXPECT_EQ(options.fuels[1].name, "PROPANE");
  EXPECT_EQ(options.fuels[2].name, "OCTANE");
  EXPECT_EQ(firstSpec(options).conditions.compression_index, 1.67);
  EXPECT_EQ(firstSpec(options).cycle.expansion.polytropic_index, 1.0);
  EXPECT_EQ(options.csv, "-");
  SweepOptions isothermal;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--index", "1"}, isothermal), "");
  EXPECT_EQ(firstSpec(isothermal).conditions.compression_index, 1.0);
  // The engine's limits: the longest lengths, the highest speed, a rod just
  // longer than half the stroke and the shortest lengths.
  SweepOptions largest;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--rpm", "30000", "--bore", "1000", "--stroke", "4000", "--rod",
                   "10000"},
                  largest),
            "");
  EXPECT_EQ(valuesOf(largest.inputs[kInputRpm]), (std::vector<double>{30000.0}));
  EXPECT_EQ(largest.cycle.engine.stroke_mm, 4000.0);
  SweepOptions smallest;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--rpm", "1", "--bore", "1", "--stroke", "1.9", "--rod", "1"},
                  smallest),
            "");
  EXPECT_EQ(valuesOf(smallest.inputs[kInputRpm]), (std::vector<double>{1.0}));
  EXPECT_EQ(smallest.cycle.engine.rod_mm, 1.0);
  SweepOptions just_longer;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--stroke", "290", "--rod", "145.00001"}, just_longer), "");
}

// The products as a list in any order, both and all among its items, a
// repeated item taken once; the last option counts.
TEST(Options, ProductsAsAList) {
  struct Case {
    const char* value;
    ProductsChoice products;
  } cases[] = {
      {"no", {{true, false, false}}},          {"full", {{false, false, true}}},
      {"both", kBothProducts},                 {"all", {{true, true, true}}},
      {"full,no", {{true, false, true}}},      {"yes,full,yes", {{false, true, true}}},
      {"both,full", {{true, true, true}}},     {"no,yes,full", {{true, true, true}}},
  };
  for (const Case& c : cases) {
    SweepOptions options;
    ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--dissociation", "yes", "--dissociation", c.value}, options),
              "")
        << c.value;
    EXPECT_EQ(options.products, c.products) << c.value;
    EXPECT_EQ(options.products.count(), c.products.on[0] + c.products.on[1] + c.products.on[2]);
  }
}

TEST(Options, HelpWinsOverWhateverFollows) {
  for (const char* help : {"--help", "-h"}) {
    SweepOptions options;
    EXPECT_EQ(parse({help, "--colour"}, options), "");
    EXPECT_TRUE(options.help);
  }
  SweepOptions options;
  EXPECT_EQ(parse({"--version", "--colour"}, options), "");
  EXPECT_TRUE(options.version);
}

TEST(Options, SeveralFuelsAndTheCycle) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "PETROL,METHANE", "--fuel-file", "a.dat", "--fuel-file", "b,c.dat", "--phi",
                   "0.5:1.5:0.1", "--expansion-index", "1.25", "--pv", "-", "--trace", "1", "--trace-file", "t", "--csv",
                   "table.csv"},
                  options),
            "");
  ASSERT_EQ(options.fuels.size(), 4u);
  EXPECT_EQ(options.fuels[1].name, "METHANE");
  EXPECT_FALSE(options.fuels[1].file);
  EXPECT_EQ(options.fuels[3].name, "b,c.dat");
  EXPECT_TRUE(options.fuels[3].file);
  EXPECT_TRUE(options.cycle.on);
  EXPECT_EQ(firstSpec(options).cycle.expansion.polytropic_index, 1.25);
  EXPECT_FALSE(options.cycle.expansion.frozen);
  EXPECT_TRUE(options.tableWritten());
  // Eleven ratios: the lowest, the one nearest 1 and the highest.
  EXPECT_EQ(pvChoice(options)[kInputPhi], (std::vector<double>{0.5, 1.0, 1.5}));
  SweepOptions few;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1.2,0.8,1.0", "--frozen", "--trace", "1"}, few), "");
  EXPECT_TRUE(few.cycle.on && few.cycle.expansion.frozen);
  EXPECT_EQ(pvChoice(few)[kInputPhi], (std::vector<double>{0.8, 1.0, 1.2}));
  EXPECT_FALSE(few.tableWritten());  // the trace has standard output
}

// Every option of the table is described in the manual page, under a tag,
// and in exactly one row of the option tables of the README and
// docs/; neither names an option the table does not have. An option that
// turns on another says so in its help.
TEST(Options, EachIsInTheManualPageAndOnceInTheDocs) {
  const std::string source = ADIABAT_SOURCE_DIR;
  std::set<std::string> known;
  for (const SweepOptionSpec& option : sweepOptionTable()) {
    known.insert(option.name);
    if (option.short_name) known.insert(option.short_name);
  }
  // The options each tag of the page's OPTIONS section names, as typed.
  std::istringstream man(adiabat_test::readWhole(source + "/man/adiabat-sweep.1.in"));
  std::vector<std::set<std::string>> tags;
  std::string line, previous;
  bool in_options = false;
  const std::regex escaped_name("((?:\\\\-)+[a-z](?:[a-z0-9]|\\\\-)*)");
  while (std::getline(man, line)) {
    if (line.rfind(".SH", 0) == 0) in_options = line == ".SH OPTIONS";
    if (in_options && previous == ".TP" && std::regex_match(line, std::regex("^\\.B[IR]? .*"))) {
      std::set<std::string> names;
      for (std::sregex_iterator it(line.begin(), line.end(), escaped_name), end; it != end; ++it)
        names.insert(std::regex_replace(it->str(1), std::regex("\\\\-"), "-"));
      tags.push_back(names);
    }
    previous = line;
  }
  // The options each row of an option table names: its first cell's code spans.
  std::vector<std::string> files = {source + "/README.md"};
  for (const auto& entry : std::filesystem::directory_iterator(source + "/docs"))
    if (entry.path().extension() == ".md") files.push_back(entry.path().string());
  std::sort(files.begin() + 1, files.end());
  struct Row {
    std::string file;
    std::set<std::string> names;
  };
  std::vector<Row> rows;
  const std::regex option_name("`(-{1,2}[a-z][a-z0-9-]*)");
  for (const std::string& file : files) {
    std::istringstream text(adiabat_test::readWhole(file));
    bool in_table = false;
    while (std::getline(text, line)) {
      if (line == "| Option | Meaning | Default |") {
        in_table = true;
      } else if (in_table && line.rfind("|", 0) != 0) {
        in_table = false;
      } else if (in_table && line.rfind("|---", 0) != 0) {
        const std::string cell = line.substr(1, line.find(" | ") - 1);
        Row row{file.substr(source.size() + 1), {}};
        for (std::sregex_iterator it(cell.begin(), cell.end(), option_name), end; it != end; ++it)
          row.names.insert(it->str(1));
        rows.push_back(row);
      }
    }
  }
  ASSERT_FALSE(tags.empty());
  ASSERT_FALSE(rows.empty());
  for (const std::string& name : known) {
    EXPECT_TRUE(std::any_of(tags.begin(), tags.end(), [&](const std::set<std::string>& t) { return t.count(name); }))
        << name << " has no tag in man/adiabat-sweep.1.in";
    int count = 0;
    std::string where;
    for (const Row& row : rows)
      if (row.names.count(name)) {
        ++count;
        where += " " + row.file;
      }
    EXPECT_EQ(count, 1) << name << " is not in exactly one row of the option tables of README.md and docs/ (rows in:" << where << ")";
  }
  for (const std::set<std::string>& tag : tags)
    for (const std::string& name : tag)
      EXPECT_TRUE(known.count(name)) << name << " has a tag in man/adiabat-sweep.1.in but is no option";
  for (const Row& row : rows) {
    EXPECT_FALSE(row.names.empty()) << "a row of the option table in " << row.file << " names no option";
    for (const std::string& name : row.names)
      EXPECT_TRUE(known.count(name)) << name << " is in the option table of " << row.file << " but is no option";
  }
  for (const SweepOptionSpec& option : sweepOptionTable()) {
    if (option.implies) {
      EXPECT_NE(std::string(option.help).find(std::string("implies ") + option.implies), std::string::npos)
          << option.name;
      SweepOptions options;
      std::vector<const char*> args = {option.name};
      if (option.argument) args.push_back(option.name == std::string("--pv") ? "p.svg" : "1.5");
      for (const char* more : {"--fuel", "PETROL", "--phi", "1"}) args.push_back(more);
      std::string message = parse(args, options);
      EXPECT_EQ(message, "") << option.name;
      EXPECT_TRUE(options.cycle.on) << option.name;
    }
  }
}

// Fuels in the order given, whichever option gives them; a blend by its
// shares, with blanks around its names and numbers, labelled as typed without them.
TEST(Options, BlendsTakeTheirPlaceAmongTheFuels) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "E10", "--blend", " PETROL : 90 , ETHANOL:1e1 ", "--fuel-file", "x.trel", "--blend",
                   "METHANOL:100", "--phi", "1"},
                  options),
            "");
  ASSERT_EQ(options.fuels.size(), 4u);
  EXPECT_EQ(options.fuels[0].name, "E10");
  EXPECT_TRUE(options.fuels[0].blend.empty());
  EXPECT_EQ(options.fuels[1].name, "PETROL:90+ETHANOL:1e1");
  ASSERT_EQ(options.fuels[1].blend.size(), 2u);
  EXPECT_EQ(options.fuels[1].blend[1].fuel, "ETHANOL");
  EXPECT_EQ(options.fuels[1].blend[1].percent, 10.0);
  EXPECT_TRUE(options.fuels[2].file);
  EXPECT_EQ(options.fuels[3].name, "METHANOL:100");
}

TEST(LibraryFuel, MatchedAsTheDialogueMatchesIt) {
  Fuel fuel;
  for (const char* name : {"PETROL", "PETROL  ", "PETROL  and more"}) {
    ASSERT_TRUE(takeLibraryFuel(name, fuel)) << name;
    EXPECT_EQ(fuel.label, "PETROL");
    EXPECT_EQ(fuel.properties.stoich_o2, 12.25);
  }
  for (const char* name : {"petrol", " PETROL", "PETROLEUM", "ETHANOL"})
    EXPECT_FALSE(takeLibraryFuel(name, fuel)) << name;
}

}  // namespace
}  // namespace adiabat
