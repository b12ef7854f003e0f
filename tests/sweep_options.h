// What the tests of adiabat-sweep's options and studies share: the options
// parsed from the arguments after the program's name, a study input's values.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sweep/options.h"

namespace adiabat_test {

inline std::string parse(std::vector<const char*> args, adiabat::SweepOptions& options) {
  args.insert(args.begin(), "adiabat-sweep");
  return adiabat::parseSweepOptions(static_cast<int>(args.size()), args.data(), options);
}

inline std::vector<double> valuesOf(const adiabat::ValueList& list) {
  std::vector<double> values;
  for (std::size_t i = 0; i < list.size(); ++i) values.push_back(list[i]);
  return values;
}

// The rows of the study's first point: the passes' answers when each input has one value.
inline adiabat::RowSpec firstSpec(const adiabat::SweepOptions& options) {
  adiabat::RowInputs point;
  for (int i = 0; i < adiabat::kRowInputCount; ++i) point[i] = options.inputs[i][0];
  return options.pointSpec(0, point);
}

}  // namespace adiabat_test
