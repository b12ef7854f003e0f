// A run's table for Python: the rows' cells gathered column by column as
// the rows come (no Python object is made while they run, so the GIL can be
// let go), then handed over as numpy arrays without a copy of the numbers.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sweep_run/run.h"
#include "table/columns.h"

namespace adiabat::python {

class TableColumns final : public RowWatcher {
 public:
  // The columns `table` has (csvColumns()), for at most `rows` rows.
  TableColumns(const CsvTable& table, std::size_t rows);
  TableColumns(const TableColumns&) = delete;
  TableColumns& operator=(const TableColumns&) = delete;
  ~TableColumns() override;

  void row(const SweepRow& row) override;
  std::size_t rows() const { return rows_; }

  // The columns in the table's order, by name: a number or count as
  // float64 (NaN where the CSV's cell is empty), a flag as bool, a word or
  // a text as str (bytes that are not UTF-8 as U+FFFD). A pandas.DataFrame
  // when pandas imports, else a dict of numpy arrays. Takes the GIL's
  // holder's time; the numbers are not copied.
  pybind11::object result();

 private:
  // A word or text column's cells: each row's code in its distinct texts.
  struct Texts {
    std::vector<std::uint32_t> codes;
    std::vector<std::string> distinct;
    std::unordered_map<std::string, std::uint32_t> index;
    std::uint32_t last = 0;  // the code of the row before, tried first
  };
  struct Column {
    const CsvColumn* column;
    std::size_t at;  // its place among csvColumns()
    std::size_t slot;  // among the number columns, the flags or the texts
  };
  std::uint32_t code(Texts& texts, std::string_view text);

  const CsvTable table_;
  const std::size_t capacity_;
  std::size_t rows_ = 0;
  std::vector<Column> columns_;
  std::vector<std::size_t> number_columns_, flag_columns_, text_columns_;  // indices into columns_
  double* numbers_ = nullptr;  // capacity_ rows by number column, column after column
  std::vector<std::unique_ptr<bool[]>> flags_;
  std::vector<Texts> texts_;
  // One row's cells, by column of csvColumns().
  std::vector<double> row_numbers_;
  std::vector<std::string_view> row_texts_;
};

}  // namespace adiabat::python
