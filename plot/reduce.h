// A plot's series kept as its rows stream by: no more points than the eye
// can tell apart in each pixel column of the panel's axis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace adiabat {

// A point of a series: where it lies along the axis, its value (not a
// number where the series breaks), and the order it came in, which orders
// points at one place along the axis.
struct SeriesPoint {
  double x = 0.0;
  double value = 0.0;
  std::uint64_t order = 0;
};

// The points of one series, at most a few per column of `columns` across
// the axis from `low` to `high`: a column that gets more than six keeps its
// leftmost and rightmost point with a value, its lowest and highest value,
// and its leftmost and rightmost break, so the line drawn through them looks
// the same as the line through all. A column of six points or fewer keeps
// them all: a plot of few points is drawn exactly.
class ReducedSeries {
 public:
  ReducedSeries() = default;
  ReducedSeries(double low, double high, int columns) : low_(low), high_(high), columns_(columns < 1 ? 1 : columns) {}
  void add(double x, double value, std::uint64_t order);
  // The points kept, along the axis (at one place, in their order).
  std::vector<SeriesPoint> points() const;
  // Every point added, kept or not.
  std::size_t added() const { return added_; }
  bool empty() const { return added_ == 0; }

 private:
  int column(double x) const;
  void compact(std::vector<SeriesPoint>& points) const;
  double low_ = 0.0, high_ = 1.0;
  int columns_ = 1;
  std::vector<SeriesPoint> points_;
  std::size_t added_ = 0;
};

// A row left out of the plot, marked by a cross under each panel: where it
// lies, its group and products, and its notes for the cross's tooltip.
struct LeftOutRow {
  double x = 0.0;
  int group = 0;
  int products = 0;
  std::string notes;
  std::uint64_t order = 0;
};

// The crosses, at most one per column, group and products once they are
// many: the first to come.
class LeftOutRows {
 public:
  LeftOutRows() = default;
  LeftOutRows(double low, double high, int columns) : low_(low), high_(high), columns_(columns < 1 ? 1 : columns) {}
  void add(LeftOutRow row);
  // In the order they came.
  std::vector<LeftOutRow> rows() const;
  bool empty() const { return rows_.empty(); }

 private:
  void compact(std::vector<LeftOutRow>& rows) const;
  double low_ = 0.0, high_ = 1.0;
  int columns_ = 1;
  std::size_t limit_ = 0;  // compacted beyond twice this many
  std::vector<LeftOutRow> rows_;
};

}  // namespace adiabat
