// Whole files as text, for tests that run the programs.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace adiabat_test {

inline std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeWhole(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace adiabat_test
