// The sweep's table: its columns as declared, documented in docs/table.md and
// the manual page.
#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table/columns.h"
#include "tests/file_text.h"

namespace adiabat {
namespace {

std::vector<std::string> columnNames() {
  std::vector<std::string> names;
  for (const CsvColumn& column : csvColumns()) names.push_back(column.name);
  return names;
}

// The columns docs/table.md lists: the first cell of each row of its table
// of columns, a name in a code span.
std::vector<std::string> documentedColumns(const std::string& markdown) {
  std::istringstream text(markdown);
  std::vector<std::string> names;
  std::string line;
  bool in_table = false;
  const std::regex row("^\\| `([^`]*)` \\|.*");
  while (std::getline(text, line)) {
    if (line.rfind("| Column |", 0) == 0) {
      in_table = true;
    } else if (in_table && line.rfind("|", 0) != 0) {
      in_table = false;
    } else if (in_table && line.rfind("|---", 0) != 0) {
      std::smatch match;
      names.push_back(std::regex_match(line, match, row) ? match[1].str() : "(a row without a name: " + line + ")");
    }
  }
  return names;
}

// The columns the manual page's OUTPUT section lists in its first paragraph,
// in bold, each once, in the order they first come; options are left out.
std::vector<std::string> manualColumns(const std::string& page) {
  std::istringstream text(page);
  std::vector<std::string> names;
  std::string line;
  bool in_list = false;
  const std::regex bold("^\\.BR? ([^ ]+).*");
  while (std::getline(text, line)) {
    if (line == ".SH OUTPUT") {
      in_list = true;
    } else if (in_list && (line == ".PP" || line.rfind(".SH", 0) == 0)) {
      break;
    } else if (std::smatch match; in_list && std::regex_match(line, match, bold)) {
      const std::string name = match[1].str();
      if (name.rfind("\\-", 0) != 0 && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    }
  }
  return names;
}

// What is missing from a documented list of columns, what it has that the
// table does not, and whether the rest is in the table's order.
void expectSameColumns(const std::vector<std::string>& documented, const std::string& where) {
  const std::vector<std::string> columns = columnNames();
  bool same = documented.size() == columns.size();
  for (const std::string& name : columns) {
    const auto count = std::count(documented.begin(), documented.end(), name);
    EXPECT_EQ(count, 1) << name << " is not listed once among the columns of " << where;
    same = same && count == 1;
  }
  for (const std::string& name : documented) {
    const bool known = std::find(columns.begin(), columns.end(), name) != columns.end();
    EXPECT_TRUE(known) << name << " is listed among the columns of " << where << " but the table has no such column";
    same = same && known;
  }
  if (same) {
    EXPECT_EQ(documented, columns) << "the columns of " << where << " are not in the table's order";
  }
}

// Every column is documented in docs/table.md and in the manual page, once
// and in the table's order, and neither lists one the table does not have.
TEST(Columns, EachIsDocumentedOnceInTheTablesOrder) {
  const std::string source = ADIABAT_SOURCE_DIR;
  const std::vector<std::string> docs = documentedColumns(adiabat_test::readWhole(source + "/docs/table.md"));
  const std::vector<std::string> page = manualColumns(adiabat_test::readWhole(source + "/man/adiabat-sweep.1.in"));
  ASSERT_FALSE(docs.empty());
  ASSERT_FALSE(page.empty());
  expectSameColumns(docs, "docs/table.md");
  expectSameColumns(page, "man/adiabat-sweep.1.in (OUTPUT)");
}

}  // namespace
}  // namespace adiabat
