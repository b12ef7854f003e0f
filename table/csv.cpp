#include "table/csv.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "sweep/utf8.h"

namespace adiabat {

namespace {

constexpr int kNumberColumns = 20;  // T2 to x_N
constexpr int kCycleColumns = 7;    // T4 to efficiency_air_standard

void appendRoundTrip(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";  // whatever its sign bit
    return;
  }
  if (value == 0.0) {
    out += '0';  // -0 too
    return;
  }
  char text[32];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// `text` with every byte that is not part of well-formed UTF-8 written as
// U+FFFD.
std::string validUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    const Utf8Sequence sequence = utf8Sequence(bytes + i, bytes + size);
    if (sequence.length > 0 && sequence.well_formed == sequence.length) {
      out.append(text, i, sequence.length);
      i += sequence.length;
    } else {
      out += "\xEF\xBF\xBD";
      i += sequence.well_formed > 0 ? sequence.well_formed : 1;
    }
  }
  return out;
}

void appendCsvField(std::string& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A text cell (a fuel's name or path, the notes): valid UTF-8, and a quote
// before a first character that a spreadsheet would take for a formula.
void appendCsvText(std::string& out, const std::string& text) {
  std::string cell = validUtf8(text);
  if (!cell.empty() && std::string_view("=+-@\t").find(cell[0]) != std::string_view::npos) cell.insert(0, 1, '\'');
  appendCsvField(out, cell);
}

void appendNumber(std::string& out, double value) {
  out += ',';
  appendRoundTrip(out, value);
}

// A number that a row may not have: empty when it is not a number.
void appendNumberIfAny(std::string& out, double value) {
  out += ',';
  if (!std::isnan(value)) appendRoundTrip(out, value);
}

}  // namespace

std::string sweepCsvHeader(const CsvTable& table) {
  std::string header =
      "fuel,fuel_C,fuel_H,fuel_O,fuel_LCV_kJ_kg,P1_bar,T1_K,compression_ratio,index,mode,"
      "phi,AFR_stoich,AFR,lambda,dissociation,T2_K,P2_bar,T3_K,P3_bar,V2_m3,V3_m3,expansion_ratio,n_charge_kmol,n_products_kmol,"
      "x_CO2,x_CO,x_H2O,x_H2,x_O2,x_N2,x_OH,x_H,x_O,x_NO,x_N,newton_steps,";
  if (table.cycle) header += "T4_K,P4_bar,W_net_J,efficiency,imep_bar,efficiency_otto,efficiency_air_standard,";
  return header + "NO_ppm,rpm,NO_exhaust_ppm,NOx_g_per_kWh,NO_freeze_deg,valid,notes\n";
}

std::string roundTrip(double value) {
  std::string text;
  appendRoundTrip(text, value);
  return text;
}

std::string csvField(const std::string& text) {
  std::string field;
  appendCsvText(field, text);
  return field;
}

void appendCsvRow(std::string& out, const SweepRow& row, const CsvTable& table) {
  const bool constant_pressure = table.constant_pressure;
  const std::size_t fuel = static_cast<std::size_t>(row.fuel);
  if (fuel < table.fuels.size()) appendCsvText(out, table.fuels[fuel]);
  const bool fuel_known = fuel < table.fuel_data.size();
  if (fuel_known) {
    const CsvFuelData& data = table.fuel_data[fuel];
    for (double value : {data.carbon_atoms, data.hydrogen_atoms, data.oxygen_atoms, data.lcv})
      appendNumber(out, value);
  } else {
    out += ",,,,";
  }
  for (int input : {kInputPressure, kInputTemperature, kInputCompressionRatio, kInputIndex})
    appendNumber(out, row.inputs[input]);
  out += constant_pressure ? ",pressure," : ",volume,";
  appendRoundTrip(out, row.phi);
  if (fuel_known) {
    const double stoichiometric = table.fuel_data[fuel].air_fuel_ratio;
    for (double value : {stoichiometric, stoichiometric / row.phi}) appendNumber(out, value);
  } else {
    out += ",,";
  }
  appendNumber(out, 1.0 / row.phi);
  out += ',';
  out += productsWord(row.products);
  // A full row whose state 3 was not found leaves its cells empty.
  const bool full = row.products == Products::full;
  void (*const number)(std::string&, double) = full ? appendNumberIfAny : appendNumber;
  if (row.too_rich) {
    out.append(kNumberColumns + 1, ',');  // the numbers and the step count
  } else {
    for (double value : {row.T2, row.P2_bar, row.T3, row.P3_bar, row.V2, row.V3}) number(out, value);
    out += ',';
    if (constant_pressure && !(full && std::isnan(row.expansion_ratio))) appendRoundTrip(out, row.expansion_ratio);
    number(out, row.n_charge);
    number(out, row.n_products);
    for (int k = kCO2; k <= kN2; ++k) number(out, row.x_products[k]);
    for (double x : row.x_minor) appendNumberIfAny(out, x);
    char steps[16];
    out += ',';
    out.append(steps, std::to_chars(steps, steps + sizeof steps, row.newton_steps).ptr);
  }
  if (table.cycle) {
    // The figures of a cycle that was had, sound or not: a state 4 was found.
    if (!std::isnan(row.T4)) {
      for (double value : {row.T4, row.P4_bar, row.W_net, row.efficiency, row.imep_bar, row.efficiency_otto,
                           row.efficiency_air_standard})
        appendNumber(out, value);
    } else {
      out.append(kCycleColumns, ',');
    }
  }
  for (double value : {row.NO_ppm, row.rpm, row.NO_exhaust_ppm, row.NOx_g_per_kWh, row.NO_freeze_deg})
    appendNumberIfAny(out, value);
  out += row.valid ? ",true," : ",false,";
  appendCsvText(out, row.notes);
  out += '\n';
}

}  // namespace adiabat
