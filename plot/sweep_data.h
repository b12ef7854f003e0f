// What the sweep's plot draws, gathered as the rows stream by: each panel's
// series per group and products, reduced to what its pixel columns show, the
// crosses of the rows left out, and what the rows have.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "plot/axis.h"
#include "plot/reduce.h"
#include "plot/sweep_plot.h"
#include "sweep/sweep.h"

namespace adiabat {

// What a quantity's panel needs of the rows.
enum class PanelNeeds { any, constantPressure, cycle, full, nox };

// A quantity the plot can draw, by the table's column that holds it.
struct PlotQuantity {
  const char* column;   // --plot's name
  const char* id;       // the series' id starts with it
  const char* tooltip;  // a series' tooltip starts with it
  const char* label;    // the panel's axis
  const char* colour;   // its lines with one group
  double (*value)(const SweepRow& row);
  PanelNeeds needs;
};

// Every quantity, the mole fractions and the air-standard efficiency among
// them; kQuantityCount of them.
const std::vector<PlotQuantity>& plotQuantities();
int quantityNamed(const std::string& column);  // -1 when none

// The panel kinds: one quantity; the mole fractions on a log axis (small
// multiples, a panel per species, with several groups); the efficiency beside
// the air-standard one; NO at state 3 and in the exhaust.
enum class PanelKind { quantity, fractions, efficiency, nox };

struct PanelChoice {
  PanelKind kind = PanelKind::quantity;
  int quantity = -1;         // PanelKind::quantity
  std::vector<int> species;  // fractions: indices of kFractionNames; empty: every one the rows have
  bool state_no = true, exhaust_no = true;  // nox
  bool shown_always = true;  // false: today's NO panel, drawn only when rows have engine-out NO
};

// The mole fractions' species: the six, then OH, H, O, NO and N.
constexpr int kFractionCount = 11;
constexpr int kSixFractions = 6;
const char* fractionName(int k);

// The panels of --plot's names in their order (the mole fractions' and NO's
// names each gather into one panel, where the first of them stands), or
// today's set for none. "" or what is wrong with a name.
std::string choosePanels(const std::vector<std::string>& names, bool constant_pressure, bool cycle,
                         std::vector<PanelChoice>& panels);

// The rows' series, kept as they stream by.
class SweepPlotData {
 public:
  // The axis's range is info.x_low to info.x_high when both are numbers;
  // otherwise `rows` gives it (and is not added).
  SweepPlotData(const SweepPlotInfo& info, const std::vector<SweepRow>* range_rows = nullptr);
  void add(const SweepRow& row);

  const SweepPlotInfo& info() const { return info_; }
  const std::vector<PanelChoice>& panels() const { return panels_; }
  int xInput() const { return x_input_; }
  int fuels() const { return fuels_; }
  std::size_t combos() const { return combos_; }
  int groups() const { return groups_; }
  bool several() const { return groups_ > 1; }
  bool fullRows() const { return full_rows_; }
  bool noxRows() const { return nox_rows_; }
  bool anyInvalid() const { return !crosses_.empty(); }
  bool shown(int products) const { return shown_[products]; }
  bool anyRows() const { return rows_ > 0; }
  double xLow() const { return x_low_; }
  double xHigh() const { return x_high_; }
  const Axis& xAxis() const { return x_axis_; }
  // Rows in the largest group and products.
  std::size_t ratios() const { return ratios_; }
  bool groupHasRows(int g) const;

  // A series' points: quantity q of group g and products p (null when it has none).
  const ReducedSeries* series(int q, int g, int p) const;
  // The air-standard efficiency of group g, each place along the axis once.
  std::vector<SeriesPoint> airStandard(int g) const;
  std::vector<LeftOutRow> crosses() const { return crosses_.rows(); }

  // A row's group: its fuel, then its value of each series.
  int groupIndex(const SweepRow& row) const;
  double xValue(const SweepRow& row) const { return inputValue(row, x_input_); }

 private:
  std::uint64_t key(int q, int g, int p) const {
    return (static_cast<std::uint64_t>(q) * static_cast<std::uint64_t>(groups_) + static_cast<std::uint64_t>(g)) * 3u +
           static_cast<std::uint64_t>(p);
  }
  ReducedSeries fresh() const { return ReducedSeries(x_axis_.low, x_axis_.high, columns_); }

  SweepPlotInfo info_;
  std::vector<PanelChoice> panels_;
  std::vector<bool> needed_;  // by quantity
  int x_input_;
  int fuels_;
  std::size_t combos_;
  int groups_;
  int columns_;
  double x_low_ = INFINITY, x_high_ = -INFINITY;
  Axis x_axis_{};
  bool full_rows_ = false, nox_rows_ = false;
  bool shown_[kProductsCount] = {};
  std::uint64_t rows_ = 0;
  std::size_t ratios_ = 0;
  std::map<std::uint64_t, ReducedSeries> series_;
  std::map<std::uint64_t, std::size_t> counts_;  // rows per group and products
  std::map<int, ReducedSeries> air_standard_;
  LeftOutRows crosses_;
};

}  // namespace adiabat
