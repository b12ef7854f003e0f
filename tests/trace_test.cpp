// The step-by-step trace of one pass: it ends on the table's own digits, its
// balances hold, and it shows exactly the steps the pass made.
#include <cmath>
#include <cstdlib>
#include <regex>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "table/csv.h"
#include "text/numbers.h"
#include "trace/trace.h"

namespace adiabat {
namespace {

struct TraceCase {
  const char* name;
  const char* fuel;
  double phi;
  bool constant_pressure;
  bool dissociation;
};

void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

// Every match of `pattern`'s first group in `text`.
std::vector<std::string> all(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) found.push_back((*it)[1]);
  return found;
}

std::string one(const std::string& text, const std::string& pattern) {
  const std::vector<std::string> found = all(text, pattern);
  EXPECT_EQ(found.size(), 1u) << pattern;
  return found.empty() ? "" : found[0];
}

int count(const std::string& text, const std::string& pattern) { return static_cast<int>(all(text, pattern).size()); }

class PassTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(PassTrace, EndsOnTheTablesDigitsWithItsBalancesAndEveryStep) {
  const TraceCase c = GetParam();
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel(c.fuel, fuel));
  CycleInputs conditions;
  conditions.P1 = pascalsFromBar(1.0);
  conditions.T1 = 300.0;
  conditions.compression_ratio = 8.0;
  conditions.compression_index = 1.3;
  conditions.constant_pressure = c.constant_pressure;
  SweepCycle cycle;
  cycle.on = true;
  SweepRow row;
  const std::string trace = tracePass(fuel, rowSpec(conditions, c.phi, sixSpecies(c.dissociation), cycle), &row);
  // The same pass as the table's.
  const SweepRow table = sweepPass(fuel, rowSpec(conditions, c.phi, sixSpecies(c.dissociation), cycle));
  EXPECT_EQ(roundTrip(row.T3), roundTrip(table.T3));

  // The end state, section 4.
  const std::size_t end_start = trace.find("\n4. ");
  ASSERT_NE(end_start, std::string::npos);
  const std::string end = trace.substr(end_start, trace.find("\n5. ") - end_start);
  const std::string number = "([-+0-9.e]+|nan|inf)";
  EXPECT_EQ(one(end, "\n  T3 = " + number + " K \\(the last step"), roundTrip(table.T3));
  EXPECT_EQ(one(end, "\n  P3 = [^\n]* Pa \\(" + number + " bar\\)"), roundTrip(table.P3_bar));
  EXPECT_EQ(one(end, "\n  products: [^\n]*total " + number + " kmol"), roundTrip(table.n_products));
  EXPECT_EQ(one(end, "mole fractions: CO2 " + number + ","), roundTrip(table.x_products[kCO2]));
  EXPECT_EQ(one(end, "mole fractions: [^\n]*, O2 " + number + ", N2"), roundTrip(table.x_products[kO2]));

  // As many temperature steps and dissociation solutions as the pass made.
  EXPECT_EQ(count(trace, "\n  step [0-9]+: T3"), table.newton_steps);
  const int solutions = count(trace, "\n    dissociation at T = ");
  if (!c.dissociation) {
    EXPECT_EQ(solutions, 0);
  } else if (!c.constant_pressure) {
    EXPECT_EQ(solutions, table.newton_steps);
  }
  if (c.dissociation && c.constant_pressure) {
    // One solution in each step of the second loop.
    const std::size_t second = trace.find("\n  second loop");
    ASSERT_NE(second, std::string::npos);
    const std::string loop = trace.substr(second, trace.find("\n4. ") - second);
    EXPECT_EQ(solutions, count(loop, "\n  step [0-9]+: T3"));
    EXPECT_GT(solutions, 0);
  }

  // The element balances it prints hold on a valid row.
  if (table.valid) {
    for (const char* element : {"carbon", "hydrogen"}) {
      const std::string value = one(end, std::string("\n    ") + element + " [^\n]*= ([-+0-9.e]+)\n");
      EXPECT_LE(std::fabs(std::strtod(value.c_str(), nullptr)), 1e-12) << element << " " << value;
    }
    EXPECT_LE(std::fabs(std::strtod(one(end, "\n    oxygen[^\n]*take: ([-+0-9.e]+)\n").c_str(), nullptr)), 1e-12);
    // The cycle's figures, as the table has them.
    EXPECT_EQ(one(trace, "\n  T4 = " + number + " K"), roundTrip(table.T4));
    EXPECT_EQ(one(trace, "\n  efficiency eta = W / Q = " + number + "\n"), roundTrip(table.efficiency));
    EXPECT_EQ(one(trace, "\n  IMEP = [^\n]*\\(" + number + " bar\\)"), roundTrip(table.imep_bar));
    EXPECT_EQ(one(trace, "\n  W = W34 \\+ W23 - W12 = " + number + " J"), roundTrip(table.W_net));
  } else {
    EXPECT_NE(trace.find("valid: no ("), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Passes, PassTrace,
    ::testing::Values(TraceCase{"LeanMethaneConstantVolume", "METHANE", 0.7, false, true},
                      TraceCase{"StoichiometricPetrolConstantVolume", "PETROL", 1.0, false, true},
                      TraceCase{"StoichiometricPetrolWithoutDissociation", "PETROL", 1.0, false, false},
                      TraceCase{"RichPropaneConstantPressure", "PROPANE", 1.3, true, true},
                      TraceCase{"LeanOctaneConstantPressureWithoutDissociation", "OCTANE", 0.8, true, false},
                      TraceCase{"VeryRichMethaneNotPhysical", "METHANE", 2.75, false, false},
                      TraceCase{"RichestMethaneRejectedRoots", "METHANE", 4.0, false, true}),
    [](const ::testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

struct FullTraceCase {
  const char* name;
  const char* fuel;
  double phi;
  bool constant_pressure;
  bool frozen;
  double expansion_index;  // 0: isentropic
  double T1;
};

void PrintTo(const FullTraceCase& c, std::ostream* os) { *os << c.name; }

class FullPassTrace : public ::testing::TestWithParam<FullTraceCase> {};

// A full pass's trace: every temperature step with its equilibria, each
// ending on its balances with every reaction at its equilibrium constant,
// and the end state and the cycle on the table's own digits.
TEST_P(FullPassTrace, ShowsEveryEquilibriumAndEndsOnTheTablesDigits) {
  const FullTraceCase c = GetParam();
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel(c.fuel, fuel));
  CycleInputs conditions;
  conditions.P1 = pascalsFromBar(1.0);
  conditions.T1 = c.T1;
  conditions.compression_ratio = 8.0;
  conditions.compression_index = 1.3;
  conditions.constant_pressure = c.constant_pressure;
  SweepCycle cycle;
  cycle.on = true;
  cycle.expansion.frozen = c.frozen;
  if (c.expansion_index > 0.0) cycle.expansion.polytropic_index = c.expansion_index;
  SweepRow row;
  const std::string trace = tracePass(fuel, rowSpec(conditions, c.phi, Products::full, cycle), &row);
  const SweepRow table = sweepPass(fuel, rowSpec(conditions, c.phi, Products::full, cycle));
  EXPECT_EQ(roundTrip(row.T3), roundTrip(table.T3));
  EXPECT_NE(trace.find(", full equilibrium (eleven species)\n"), std::string::npos);
  const std::string number = "([-+0-9.e]+|nan|inf)";
  if (!table.valid && std::isnan(table.T3)) {
    EXPECT_NE(trace.find("\n  no end state: the charge at T2 = "), std::string::npos) << trace;
    EXPECT_NE(trace.find("\n  valid: no (" + table.notes + ")\n"), std::string::npos) << trace;
    return;
  }

  // Section 3: as many temperature steps as the table counts, each
  // equilibrium ending on its balances, and every reaction of every solution
  // at its equilibrium constant.
  const std::size_t steps_start = trace.find("\n3. "), end_start = trace.find("\n4. ");
  ASSERT_NE(end_start, std::string::npos);
  const std::string steps = trace.substr(steps_start, end_start - steps_start);
  EXPECT_EQ(count(steps, "\n  step [0-9]+: T = "), table.newton_steps);
  const int solutions = count(steps, "\n    equilibrium at T = ");
  EXPECT_EQ(count(steps, "; the balances are met\n"), solutions);
  EXPECT_GT(solutions, table.newton_steps);
  for (const std::string& gap : all(trace, "ln Kp - ln quotient = ([-+0-9.e]+)\n"))
    EXPECT_LE(std::fabs(std::strtod(gap.c_str(), nullptr)), 1e-12) << gap;
  EXPECT_EQ(count(steps, "\n        [^\n]* = [^\n]*: Kp = "), 7 * solutions);

  // Section 4: the table's digits, and the balances it prints.
  const std::string end = trace.substr(end_start, trace.find("\n5. ") - end_start);
  EXPECT_EQ(one(end, "\n  T3 = " + number + " K \\(the equilibrium"), roundTrip(table.T3));
  EXPECT_EQ(one(end, "\n  P3 = [^\n]* Pa \\(" + number + " bar\\)"), roundTrip(table.P3_bar));
  EXPECT_EQ(one(end, "\n  products: [^\n]*total " + number + " kmol"), roundTrip(table.n_products));
  EXPECT_EQ(one(end, "mole fractions: CO2 " + number + ","), roundTrip(table.x_products[kCO2]));
  EXPECT_EQ(one(end, "mole fractions: [^\n]*, NO " + number + ", N "), roundTrip(table.x_minor[3]));
  EXPECT_EQ(one(end, "\n  NO = x_NO 1e6 = " + number + " ppm"), roundTrip(table.NO_ppm));
  for (const std::string& residual : all(end, "\n    [CHON] \\(products - charge\\) / charge = ([-+0-9.e]+)\n"))
    EXPECT_LE(std::fabs(std::strtod(residual.c_str(), nullptr)), 1e-12) << residual;
  EXPECT_EQ(count(end, "\n    [CHON] \\(products - charge\\)"), 4);

  // Section 5: the expansion's steps and the table's figures.
  ASSERT_TRUE(table.valid) << table.notes;
  const std::string rest = trace.substr(trace.find("\n5. "));
  EXPECT_GT(count(rest, "\n  step [0-9]+: T = "), 0);
  EXPECT_EQ(one(rest, "\n  T4 = " + number + " K"), roundTrip(table.T4));
  EXPECT_EQ(one(rest, "\n  efficiency eta = W / Q = " + number + "\n"), roundTrip(table.efficiency));
  EXPECT_EQ(one(rest, "\n  IMEP = [^\n]*\\(" + number + " bar\\)"), roundTrip(table.imep_bar));
  EXPECT_EQ(one(rest, "\n  W = W34 \\+ W23 - W12 = " + number + " J"), roundTrip(table.W_net));
  EXPECT_EQ(rest.find("not solved"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, FullPassTrace,
    ::testing::Values(FullTraceCase{"StoichiometricMethaneConstantVolume", "METHANE", 1.0, false, false, 0.0, 300.0},
                      FullTraceCase{"LeanPetrolConstantPressure", "PETROL", 0.8, true, false, 0.0, 300.0},
                      FullTraceCase{"RichPropaneFrozen", "PROPANE", 1.3, false, true, 0.0, 300.0},
                      FullTraceCase{"PetrolPolytropic", "PETROL", 1.0, false, false, 1.35, 300.0},
                      FullTraceCase{"ChargeBeyondTheData", "PETROL", 1.0, false, false, 0.0, 1900.0}),
    [](const ::testing::TestParamInfo<FullTraceCase>& info) { return std::string(info.param.name); });

TEST(PassTrace, ShowsTheDialoguesRecordsAsItPrintsThem) {
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel("METHANE", fuel));
  CycleInputs conditions;
  conditions.P1 = pascalsFromBar(1.0);
  conditions.T1 = 300.0;
  conditions.compression_ratio = 8.0;
  conditions.compression_index = 1.3;
  const std::string trace = tracePass(fuel, rowSpec(conditions, 4.0, Products::six, SweepCycle{}));
  EXPECT_NE(trace.find("\n  |  ERROR IN PAREQ6\n  |  TEMP =   8459.81979492208      KP1 =  0.121377470016315      KP2 =\n"
                       "  |   0.201698747570070     \n  |  SOLN =  -2.79951621684674     \n"
                       "  |  A(1) TAKEN AS   0.990000009536743     \n"),
            std::string::npos)
      << trace.substr(trace.find("4. The end state"));
  EXPECT_NE(trace.find("  |  Combustion temperature is not physical\n"), std::string::npos);
  EXPECT_EQ(trace.find("5. The rest of the cycle"), std::string::npos);
}

}  // namespace
}  // namespace adiabat
