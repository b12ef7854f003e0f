#include "sweep/csv.h"

#include <charconv>
#include <cmath>

namespace adiabat {

namespace {

const char kHeader[] =
    "phi,dissociation,T2_K,P2_bar,T3_K,P3_bar,V2_m3,V3_m3,expansion_ratio,n_charge_kmol,n_products_kmol,"
    "x_CO2,x_CO,x_H2O,x_H2,x_O2,x_N2,newton_steps,valid,notes\n";

constexpr int kNumberColumns = 15;  // T2 to x_N2

}  // namespace

std::string roundTrip(double value) {
  if (std::isnan(value)) return "nan";  // whatever its sign bit
  char text[40];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string sweepCsv(const std::vector<SweepRow>& rows, bool constant_pressure) {
  std::string out = kHeader;
  for (const SweepRow& row : rows) {
    out += roundTrip(row.phi);
    out += row.dissociation ? ",yes" : ",no";
    if (row.too_rich) {
      out.append(kNumberColumns + 1, ',');  // the numbers and the step count
    } else {
      const CycleState& s = row.state;
      const double V3 = constant_pressure ? s.V3 : s.V2;
      const double values[] = {s.T2, displayBar(s.P2), s.T3, displayBar(s.P3), s.V2, V3};
      for (double value : values) out += "," + roundTrip(value);
      out += ",";
      if (constant_pressure) out += roundTrip(s.expansion_ratio);
      out += "," + roundTrip(s.n_charge) + "," + roundTrip(s.n_products);
      for (int k = kCO2; k <= kN2; ++k) out += "," + roundTrip(s.x_products[k]);
      out += "," + std::to_string(row.newton_steps);
    }
    out += row.valid ? ",true" : ",false";
    out += "," + csvField(row.notes) + "\n";
  }
  return out;
}

}  // namespace adiabat
