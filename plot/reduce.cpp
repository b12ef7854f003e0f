/*
 * Thins streamed plot data to a bounded number of items per pixel column. Both collectors append
 * to a buffer and compact it in place once it has grown past a threshold, so memory follows the
 * column count rather than the row count. Queries compact a copy, leaving the buffer ready for
 * more adds. Both map x to a column through the same function, and arrival order settles ties
 * between items.
 */
#include "plot/reduce.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace adiabat {

namespace {

// A column keeps all its points up to this many.
constexpr std::size_t kKeptPerColumn = 6;

// Values outside the axis fall into the first or last column, and a NaN or an empty range gives
// column 0. With 0 to 10 in 5 columns, 3.9 gives 1 and 10 gives 4.
int columnOf(double x, double low, double high, int columns) {
  double fraction = high > low ? (x - low) / (high - low) : 0.0;
  // Dividing before subtracting avoids an overflow in x - low.
  if (!std::isfinite(fraction)) fraction = high > low ? x / (high - low) - low / (high - low) : 0.0;
  if (!(fraction > 0.0)) return 0;
  if (fraction >= 1.0) return columns - 1;
  return std::min(columns - 1, static_cast<int>(fraction * columns));
}

bool along(const SeriesPoint& a, const SeriesPoint& b) { return std::tie(a.x, a.order) < std::tie(b.x, b.order); }

}  // namespace

int ReducedSeries::column(double x) const { return columnOf(x, low_, high_, columns_); }

void ReducedSeries::add(double x, double value, std::uint64_t order) {
  ++added_;
  points_.push_back({x, value, order});
  // Compaction leaves at most six points per column, so at least half the buffer is freed each
  // time: 100 columns compact at 1200 points and keep at most 600.
  if (points_.size() >= 2 * kKeptPerColumn * static_cast<std::size_t>(columns_)) compact(points_);
}

void ReducedSeries::compact(std::vector<SeriesPoint>& points) const {
  std::stable_sort(points.begin(), points.end(), [this](const SeriesPoint& a, const SeriesPoint& b) {
    return column(a.x) < column(b.x);
  });
  std::vector<SeriesPoint> kept;
  for (std::size_t start = 0; start < points.size();) {
    std::size_t end = start;
    while (end < points.size() && column(points[end].x) == column(points[start].x)) ++end;
    if (end - start <= kKeptPerColumn) {
      kept.insert(kept.end(), points.begin() + start, points.begin() + end);
    } else {
      // The leftmost and rightmost with a value and break, the lowest and highest value.
      const SeriesPoint* pick[6] = {};
      for (std::size_t i = start; i < end; ++i) {
        const SeriesPoint& p = points[i];
        const bool gap = std::isnan(p.value);
        const SeriesPoint*& left = pick[gap ? 4 : 0];
        const SeriesPoint*& right = pick[gap ? 5 : 1];
        if (!left || along(p, *left)) left = &p;
        if (!right || along(*right, p)) right = &p;
        // A NaN must not reach the value picks: once stored there, no comparison would replace it.
        if (gap) continue;
        if (!pick[2] || p.value < pick[2]->value) pick[2] = &p;
        if (!pick[3] || p.value > pick[3]->value) pick[3] = &p;
      }
      std::vector<SeriesPoint> chosen;
      // One point can fill several picks, such as leftmost and lowest, but is kept once.
      for (const SeriesPoint* p : pick)
        if (p && std::none_of(chosen.begin(), chosen.end(), [p](const SeriesPoint& q) { return q.order == p->order && q.x == p->x; }))
          chosen.push_back(*p);
      kept.insert(kept.end(), chosen.begin(), chosen.end());
    }
    start = end;
  }
  points.swap(kept);
}

std::vector<SeriesPoint> ReducedSeries::points() const {
  std::vector<SeriesPoint> points = points_;
  compact(points);
  std::stable_sort(points.begin(), points.end(), along);
  return points;
}

void LeftOutRows::add(LeftOutRow row) {
  rows_.push_back(std::move(row));
  if (limit_ == 0) limit_ = 4 * static_cast<std::size_t>(columns_);
  if (rows_.size() >= 2 * limit_) {
    compact(rows_);
    // Many groups and products keep more: the next compaction comes when they have doubled.
    limit_ = std::max(limit_, rows_.size());
  }
}

void LeftOutRows::compact(std::vector<LeftOutRow>& rows) const {
  auto key = [this](const LeftOutRow& r) {
    return std::make_tuple(r.group, r.products, columnOf(r.x, low_, high_, columns_), r.order);
  };
  // Order comes last in the key, so unique keeps the earliest row of each group, products and
  // column.
  std::sort(rows.begin(), rows.end(), [&](const LeftOutRow& a, const LeftOutRow& b) { return key(a) < key(b); });
  rows.erase(std::unique(rows.begin(), rows.end(),
                         [&](const LeftOutRow& a, const LeftOutRow& b) {
                           return std::get<0>(key(a)) == std::get<0>(key(b)) &&
                                  std::get<1>(key(a)) == std::get<1>(key(b)) &&
                                  std::get<2>(key(a)) == std::get<2>(key(b));
                         }),
             rows.end());
  std::sort(rows.begin(), rows.end(), [](const LeftOutRow& a, const LeftOutRow& b) { return a.order < b.order; });
}

std::vector<LeftOutRow> LeftOutRows::rows() const {
  std::vector<LeftOutRow> rows = rows_;
  // Up to limit_ rows are returned unthinned, 400 for 100 columns at first.
  if (rows.size() > limit_ && limit_ > 0) compact(rows);
  return rows;
}

}  // namespace adiabat
