// Over the library fuels, a wide field of ratios, compression ratios, both
// combustion modes, with and without dissociation and four expansions: every
// row the sweep marks valid is a cycle an engine could run, and no row whose
// end states lie within the equilibrium tables is noted outside them.
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "chemistry/chemistry.h"
#include "sweep/options.h"
#include "sweep/sweep.h"

namespace adiabat {
namespace {

struct Field {
  const char* fuel;
  std::optional<double> expansion_index;  // isentropic when absent
  // Below the products' own exponent (about 1.25) a polytrope does more work
  // than the isentrope: it takes in heat, and no row is valid.
  bool some_valid = true;
};

void PrintTo(const Field& field, std::ostream* out) {
  *out << field.fuel << (field.expansion_index ? " M " + std::to_string(*field.expansion_index) : " isentropic");
}

class ValidRows : public testing::TestWithParam<Field> {};

TEST_P(ValidRows, AreAnEnginesCycles) {
  const Field& field = GetParam();
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel(field.fuel, fuel));
  SweepCycle cycle;
  cycle.on = true;
  cycle.expansion.polytropic_index = field.expansion_index;
  int rows = 0, valid = 0;
  for (int r = 6; r <= 12; ++r)
    for (bool constant_pressure : {false, true})
      for (bool dissociation : {false, true})
        for (int i = 0; i <= 50; ++i) {
          CycleInputs conditions = sweepPresets();
          conditions.compression_ratio = r;
          conditions.constant_pressure = constant_pressure;
          const double phi = 0.5 + 0.05 * i;
          const SweepRow row = sweepPass(fuel, rowSpec(conditions, phi, sixSpecies(dissociation), cycle));
          ++rows;
          SCOPED_TRACE("r " + std::to_string(r) + (constant_pressure ? " pressure" : " volume") + " phi " +
                       std::to_string(phi) + (dissociation ? " with" : " without") + " dissociation: " + row.notes);
          const bool within = row.T3 >= kpTableLowestT() && row.T3 <= kpTableHighestT() &&
                              row.T4 >= kpTableLowestT() && row.T4 <= kpTableHighestT();
          if (within) {
            EXPECT_EQ(row.notes.find("outside the equilibrium tables"), std::string::npos);
          }
          if (!row.valid) continue;
          ++valid;
          EXPECT_GT(row.efficiency, 0.0);
          EXPECT_LT(row.efficiency, row.efficiency_air_standard);
          EXPECT_GT(row.T4, 0.0);
          EXPECT_LT(row.T4, row.T3);
        }
  // The counts, for the record.
  std::printf("%s: %d rows, %d valid\n", testing::PrintToString(field).c_str(), rows, valid);
  if (field.some_valid) {
    EXPECT_GT(valid, 0);
  } else {
    EXPECT_EQ(valid, 0);
  }
}

Field fields[] = {
    {"METHANE", {}}, {"PROPANE", {}}, {"OCTANE", {}}, {"PETROL", {}}, {"BENZENE", {}},
    {"METHANE", 1.1, false}, {"PROPANE", 1.1, false}, {"OCTANE", 1.1, false}, {"PETROL", 1.1, false},
    {"BENZENE", 1.1, false},
    {"METHANE", 1.3}, {"PROPANE", 1.3}, {"OCTANE", 1.3}, {"PETROL", 1.3}, {"BENZENE", 1.3},
    {"METHANE", 1.5}, {"PROPANE", 1.5}, {"OCTANE", 1.5}, {"PETROL", 1.5}, {"BENZENE", 1.5},
};

INSTANTIATE_TEST_SUITE_P(LibraryFuels, ValidRows, testing::ValuesIn(fields),
                         [](const testing::TestParamInfo<Field>& info) {
                           std::string name = info.param.fuel;
                           if (info.param.expansion_index) {
                             char m[8];
                             std::snprintf(m, sizeof m, "%02d", static_cast<int>(*info.param.expansion_index * 10 + 0.5));
                             name += std::string("_M") + m;
                           } else {
                             name += "_isentropic";
                           }
                           return name;
                         });

}  // namespace
}  // namespace adiabat
