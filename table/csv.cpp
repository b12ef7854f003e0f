#include "table/csv.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "sweep/utf8.h"

namespace adiabat {

namespace {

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

// A number column's cell when its row fills it: "nan" when the value is
// not a number, or an empty cell where the column says so.
void appendNumberCell(std::string& out, const CsvColumn& column, double value, bool empty_if_none) {
  if (empty_if_none && std::isnan(value)) return;
  if (column.kind == CellKind::count) {
    char text[16];
    out.append(text, std::to_chars(text, text + sizeof text, static_cast<int>(value)).ptr);
  } else {
    appendRoundTrip(out, value);
  }
}

}  // namespace

std::string sweepCsvHeader(const CsvTable& table) {
  std::string header;
  for (const CsvColumn& column : csvColumns()) {
    if (!hasColumn(table, column)) continue;
    if (!header.empty()) header += ',';
    header += column.name;
  }
  return header + '\n';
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
  const std::size_t fuel = static_cast<std::size_t>(row.fuel);
  const bool fuel_known = fuel < table.fuel_data.size();
  const CsvFuelData fuel_data = fuel_known ? table.fuel_data[fuel] : CsvFuelData{};
  const bool full = row.products == Products::full;
  bool first = true;
  for (const CsvColumn& column : csvColumns()) {
    if (!hasColumn(table, column)) continue;
    if (!first) out += ',';
    first = false;
    if (column.text) {
      const std::string_view text = column.text(row, table);
      if (column.kind == CellKind::text)
        appendCsvText(out, std::string(text));
      else
        out += text;
      continue;
    }
    const double value = column.number(row, fuel_data);
    switch (column.rows) {
      case ColumnRows::every:
        appendNumberCell(out, column, value, false);
        break;
      case ColumnRows::fuel_data:
        if (fuel_known) appendNumberCell(out, column, value, false);
        break;
      case ColumnRows::computed:
        if (!row.too_rich) appendNumberCell(out, column, value, full);
        break;
      case ColumnRows::constant_pressure:
        if (!row.too_rich && table.constant_pressure) appendNumberCell(out, column, value, full);
        break;
      case ColumnRows::cycle:
        // The figures of a cycle that was had, sound or not: a state 4 was found.
        if (!std::isnan(row.T4)) appendNumberCell(out, column, value, false);
        break;
      case ColumnRows::full:
      case ColumnRows::engine:
      case ColumnRows::nox:
        appendNumberCell(out, column, value, true);
        break;
    }
  }
  out += '\n';
}

}  // namespace adiabat
