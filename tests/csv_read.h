// A CSV text read back, for the tests: quoted fields (with "" for a quote)
// and line ends in them as RFC 4180 has them; cells found by their column's
// header, never by their place.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace adiabat_test {

struct CsvRead {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  explicit CsvRead(const std::string& text) {
    std::vector<std::vector<std::string>> lines(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      std::string& field = lines.back().back();
      if (quoted) {
        if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
        else if (c == '"') quoted = false;
        else field += c;
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        lines.back().emplace_back();
      } else if (c == '\n') {
        lines.emplace_back(1);
      } else {
        field += c;
      }
    }
    if (lines.back().size() == 1 && lines.back()[0].empty()) lines.pop_back();  // after the last line end
    header = lines.front();
    rows.assign(lines.begin() + 1, lines.end());
  }
  // The row's cell in the named column; a missing column fails the test.
  std::string cell(std::size_t row, const std::string& column) const {
    const auto at = std::find(header.begin(), header.end(), column);
    EXPECT_NE(at, header.end()) << "no column " << column;
    if (at == header.end() || row >= rows.size() || rows[row].size() != header.size()) return "(missing)";
    return rows[row][static_cast<std::size_t>(at - header.begin())];
  }
};
}  // namespace adiabat_test
