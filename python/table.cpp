/*
 * Turns the rows of a run into numpy-backed columns. The constructor sorts the table's columns
 * into numbers, flags and texts and sizes their buffers for a fixed row limit. Each row() call has
 * rowCells() fill one row of scratch cells, then copies them into the buffers at index rows_.
 * result() hands the number and flag buffers over to arrays, builds the text columns, and puts the
 * three groups back in the table's order. It empties the buffers as it goes, so it is to be called
 * once, after the last row and with the GIL held.
 */
#include "python/table.h"

#include <pybind11/numpy.h>

#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>

#include "table/csv.h"

namespace adiabat::python {

namespace py = pybind11;

namespace {

// A number that may be its input's word (the index) is a number too: its
// word's value (isentropic: inf).
bool isNumber(CellKind kind) {
  return kind == CellKind::number || kind == CellKind::count || kind == CellKind::number_or_word;
}

// An array over `data`, which the array frees when it goes.
template <typename T>
py::array adopt(T* data, std::vector<py::ssize_t> shape, std::vector<py::ssize_t> strides, void (*free)(void*)) {
  // The capsule becomes the array's base object, so numpy uses the memory in place and `free` runs
  // only when the last array or view on it has gone.
  py::capsule owner(data, free);
  return py::array(py::dtype::of<T>(), std::move(shape), std::move(strides), data, owner);
}

void freeBools(void* data) { delete[] static_cast<bool*>(data); }

}  // namespace

TableColumns::TableColumns(const CsvTable& table, std::size_t rows) : table_(table), capacity_(rows) {
  const std::vector<CsvColumn>& all = csvColumns();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!hasColumn(table_, all[i])) continue;
    const CellKind kind = all[i].kind;
    std::vector<std::size_t>& group =
        isNumber(kind) ? number_columns_ : kind == CellKind::flag ? flag_columns_ : text_columns_;
    // The slot is the group's size before the push, and the group stores the index just given in
    // columns_. Kinds number, text, number give number_columns_ {0, 2} and text_columns_ {1}.
    columns_.push_back({&all[i], i, group.size()});
    group.push_back(columns_.size() - 1);
  }
  const std::size_t cells = capacity_ * number_columns_.size();
  if (cells > 0) {
    // From malloc, since both the destructor and the array made in result() release it with
    // std::free. With no cells numbers_ stays null.
    numbers_ = static_cast<double*>(std::malloc(cells * sizeof(double)));
    if (!numbers_) throw std::bad_alloc();
  }
  for (std::size_t i = 0; i < flag_columns_.size(); ++i) flags_.emplace_back(new bool[capacity_ > 0 ? capacity_ : 1]);
  texts_.resize(text_columns_.size());
  for (Texts& texts : texts_) texts.codes.reserve(capacity_);
  row_numbers_.assign(all.size(), std::numeric_limits<double>::quiet_NaN());
  row_texts_.assign(all.size(), std::string_view());
}

TableColumns::~TableColumns() { std::free(numbers_); }

// Gives a text its position in `distinct`: a, a, b, a become 0, 0, 1, 0. A repeat of the row
// before is answered without building a std::string. Otherwise try_emplace offers the next free
// position and keeps the old one if the text is known, so `index` and `distinct` must grow
// together.
std::uint32_t TableColumns::code(Texts& texts, std::string_view text) {
  if (!texts.distinct.empty() && texts.distinct[texts.last] == text) return texts.last;
  const auto [at, added] = texts.index.try_emplace(std::string(text), static_cast<std::uint32_t>(texts.distinct.size()));
  if (added) texts.distinct.emplace_back(text);
  texts.last = at->second;
  return texts.last;
}

void TableColumns::row(const SweepRow& row) {
  // Checked before anything is written, because the number and flag buffers do not grow.
  if (rows_ >= capacity_) throw std::logic_error("the study gave more rows than it counted");
  rowCells(row, table_, row_numbers_.data(), row_texts_.data());
  // Columns lie capacity_ cells apart, however many rows have come: with a capacity of 100, row 5
  // of number column 2 goes to cell 205. The strides in result() rely on this.
  for (std::size_t k = 0; k < number_columns_.size(); ++k)
    numbers_[k * capacity_ + rows_] = row_numbers_[columns_[number_columns_[k]].at];
  // Any text but "true", an empty cell included, is stored as false.
  for (std::size_t k = 0; k < flag_columns_.size(); ++k)
    flags_[k][rows_] = row_texts_[columns_[flag_columns_[k]].at] == "true";
  for (std::size_t k = 0; k < text_columns_.size(); ++k)
    texts_[k].codes.push_back(code(texts_[k], row_texts_[columns_[text_columns_[k]].at]));
  ++rows_;
}

py::object TableColumns::result() {
  const auto rows = static_cast<py::ssize_t>(rows_);
  const auto step = static_cast<py::ssize_t>(sizeof(double));
  const auto numbers = static_cast<py::ssize_t>(number_columns_.size());
  // The numbers as one block, a column after another, as pandas keeps them.
  double* block = numbers_ ? numbers_ : static_cast<double*>(std::malloc(sizeof(double)));
  // Without number cells there is no buffer, so a single double gives the empty array a pointer to
  // own.
  if (!block) throw std::bad_alloc();
  // The array is to free the block from here on; left set, the destructor would free it a second
  // time.
  numbers_ = nullptr;
  // The shape takes the rows that came, the stride the capacity. With 40 rows of 100 the second
  // column still starts at byte 800, and the unfilled cells stay out of view.
  const py::array numbers_block =
      adopt(block, {rows, numbers}, {step, static_cast<py::ssize_t>(capacity_) * step}, std::free);

  // Each other column, by its place among the table's.
  std::vector<py::object> others(columns_.size());
  // Number columns get no entry in `others`; the empty object left there is how the loops below
  // tell them apart.
  for (std::size_t k = 0; k < flag_columns_.size(); ++k)
    others[flag_columns_[k]] = adopt(flags_[k].release(), {rows}, {static_cast<py::ssize_t>(sizeof(bool))}, freeBools);
  for (std::size_t k = 0; k < text_columns_.size(); ++k) {
    Texts& texts = texts_[k];
    std::vector<py::object> strings;
    // One Python string for each distinct text, shared by all rows that hold it.
    for (const std::string& text : texts.distinct) {
      PyObject* string = PyUnicode_DecodeUTF8(text.data(), static_cast<py::ssize_t>(text.size()), "replace");
      if (!string) throw py::error_already_set();
      strings.push_back(py::reinterpret_steal<py::object>(string));
    }
    py::array cells(py::dtype("O"), std::vector<py::ssize_t>{rows});
    auto** at = static_cast<PyObject**>(cells.mutable_data());
    for (py::ssize_t r = 0; r < rows; ++r) {
      PyObject* string = strings[texts.codes[static_cast<std::size_t>(r)]].ptr();
      // The array owns one reference per cell, so each use of a shared string adds one, and
      // whatever the new array held there is let go.
      Py_INCREF(string);
      Py_XDECREF(at[r]);
      at[r] = string;
    }
    others[text_columns_[k]] = cells;
    texts = Texts{};
  }

  py::list number_names;
  for (std::size_t index : number_columns_) number_names.append(columns_[index].column->name);
  py::object pandas;
  try {
    pandas = py::module_::import("pandas");
  } catch (const py::error_already_set& error) {
    // Only a failed import leads to the dict below; another error raised while pandas loads goes
    // on to the caller.
    if (!error.matches(PyExc_ImportError)) throw;
  }
  if (pandas) {
    // The frame starts with the number columns alone. Inserting in ascending order keeps each
    // position valid: for word, number, flag it begins as [number], then takes the word at 0 and
    // the flag at 2.
    py::object frame = pandas.attr("DataFrame")(numbers_block, py::arg("columns") = number_names,
                                                py::arg("copy") = false);
    // In the table's order: each other column put in its place.
    for (std::size_t i = 0; i < columns_.size(); ++i)
      if (others[i]) frame.attr("insert")(i, columns_[i].column->name, others[i]);
    return frame;
  }
  py::dict table;
  py::ssize_t number = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (others[i]) {
      table[columns_[i].column->name] = others[i];
    } else {
      // A full slice with one column number gives a view, which keeps the shared block alive.
      // `number` moves on only at number columns, so it follows their order in the block.
      table[columns_[i].column->name] =
          numbers_block[py::make_tuple(py::slice(py::none(), py::none(), py::none()), number++)];
    }
  }
  return std::move(table);
}

}  // namespace adiabat::python
