/*
 * Decides what a sweep plot draws and gathers its points as rows arrive one at a time. A static
 * table ties column names to labels, colours and row readers, and an index into it identifies a
 * quantity throughout. The SweepPlotData constructor settles the panels, the number of groups, the
 * x axis and the quantities needed, in that order, because add() builds map keys from the group
 * count and new series from the axis. add() then files each row under quantity, group and
 * products, and the lookups at the end read those maps back.
 */
#include "plot/sweep_data.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "plot/palette.h"

namespace adiabat {

namespace {

// Gives the table below a plain function of one row to point at, like the lambdas beside it.
double relativeEfficiencyOf(const SweepRow& row) { return relativeEfficiency(row); }

}  // namespace

// Indices 0 to 5 read the first name table and 6 onwards the second, so 7 gives
// kMinorSpeciesNames[1]. There is no range check: k must lie from 0 to kFractionCount - 1.
const char* fractionName(int k) { return k < kSixFractions ? kSpeciesNames[k] : kMinorSpeciesNames[k - kSixFractions]; }

// The table is built on the first call and kept, so the reference and the indices into it stay
// good for the whole run.
const std::vector<PlotQuantity>& plotQuantities() {
  using R = const SweepRow&;
  // The eleven x_ rows must stay together and in the order of fractionName(), because other code
  // reaches them as firstFraction() + k: x_CO2 is entry 5, so k = 9 is entry 14, x_NO. They leave
  // label and colour blank. Entries outside that block can move freely, since they are looked up
  // by name.
  static const std::vector<PlotQuantity> quantities = {
      {"T2_K", "T2", "T2", "Compression end temperature T2 (K)", kTemperatureColour, [](R r) { return r.T2; },
       PanelNeeds::any},
      {"P2_bar", "P2", "P2", "Compression end pressure P2 (bar)", kPressureColour, [](R r) { return r.P2_bar; },
       PanelNeeds::any},
      {"T3_K", "T3", "T3", "End temperature T3 (K)", kTemperatureColour, [](R r) { return r.T3; }, PanelNeeds::any},
      {"P3_bar", "P3", "P3", "End pressure P3 (bar)", kPressureColour, [](R r) { return r.P3_bar; }, PanelNeeds::any},
      {"expansion_ratio", "expansion", "V3/V2", "Expansion ratio V3/V2 (-)", kPressureColour,
       [](R r) { return r.expansion_ratio; }, PanelNeeds::constantPressure},
      {"x_CO2", "CO2", "CO2", "", nullptr, [](R r) { return r.x_products[kCO2]; }, PanelNeeds::any},
      {"x_CO", "CO", "CO", "", nullptr, [](R r) { return r.x_products[kCO]; }, PanelNeeds::any},
      {"x_H2O", "H2O", "H2O", "", nullptr, [](R r) { return r.x_products[kH2O]; }, PanelNeeds::any},
      {"x_H2", "H2", "H2", "", nullptr, [](R r) { return r.x_products[kH2]; }, PanelNeeds::any},
      {"x_O2", "O2", "O2", "", nullptr, [](R r) { return r.x_products[kO2]; }, PanelNeeds::any},
      {"x_N2", "N2", "N2", "", nullptr, [](R r) { return r.x_products[kN2]; }, PanelNeeds::any},
      {"x_OH", "OH", "OH", "", nullptr, [](R r) { return r.x_minor[0]; }, PanelNeeds::full},
      {"x_H", "H", "H", "", nullptr, [](R r) { return r.x_minor[1]; }, PanelNeeds::full},
      {"x_O", "O", "O", "", nullptr, [](R r) { return r.x_minor[2]; }, PanelNeeds::full},
      {"x_NO", "NO", "NO", "", nullptr, [](R r) { return r.x_minor[3]; }, PanelNeeds::full},
      {"x_N", "N", "N", "", nullptr, [](R r) { return r.x_minor[4]; }, PanelNeeds::full},
      {"T4_K", "T4", "T4", "Exhaust temperature T4 (K)", kExhaustColour, [](R r) { return r.T4; }, PanelNeeds::cycle},
      {"P4_bar", "P4", "P4", "Exhaust pressure P4 (bar)", kExhaustColour, [](R r) { return r.P4_bar; },
       PanelNeeds::cycle},
      {"W_net_J", "W", "net work", "Net work W (J)", kImepColour, [](R r) { return r.W_net; }, PanelNeeds::cycle},
      {"efficiency", "efficiency", "fuel conversion efficiency", "Efficiency (-)", kEfficiencyColour,
       [](R r) { return r.efficiency; }, PanelNeeds::cycle},
      {"imep_bar", "imep", "IMEP", "IMEP (bar)", kImepColour, [](R r) { return r.imep_bar; }, PanelNeeds::cycle},
      {"efficiency_relative", "relative-efficiency", "relative efficiency",
       "Efficiency / air-standard efficiency (-)", kEfficiencyColour, relativeEfficiencyOf, PanelNeeds::cycle},
      {"NO_ppm", "NO3", "equilibrium NO at state 3", "NO (ppm)", kNoColour, [](R r) { return r.NO_ppm; },
       PanelNeeds::full},
      {"NO_exhaust_ppm", "NO-exhaust", "exhaust NO", "NO (ppm)", kExhaustNoColour,
       [](R r) { return r.NO_exhaust_ppm; }, PanelNeeds::nox},
      {"NOx_g_per_kWh", "NOx", "NOx", "NOx as NO2 (g/kWh)", kExhaustNoColour, [](R r) { return r.NOx_g_per_kWh; },
       PanelNeeds::nox},
      {"NO_freeze_deg", "NO-freeze", "NO freezing angle", "NO freezing crank angle (degrees)", kNoColour,
       [](R r) { return r.NO_freeze_deg; }, PanelNeeds::nox},
      {"efficiency_air_standard", "air-standard", "air-standard efficiency", "Efficiency (-)", kOttoColour,
       [](R r) { return r.efficiency_air_standard; }, PanelNeeds::cycle},
  };
  return quantities;
}

// Compares whole column names, not ids: "T3_K" gives 2 while "T3" gives -1. Callers in this code
// that pass a fixed name use the result unchecked, so renaming a column means changing those names
// too.
int quantityNamed(const std::string& column) {
  const std::vector<PlotQuantity>& all = plotQuantities();
  for (std::size_t q = 0; q < all.size(); ++q)
    if (column == all[q].column) return static_cast<int>(q);
  return -1;
}

namespace {

int firstFraction() { return quantityNamed("x_CO2"); }

// Leaves quantity at -1, so a gathered panel cannot be mistaken for a quantity's own panel when
// choosePanels() looks for duplicates.
PanelChoice panelOf(PanelKind kind) {
  PanelChoice choice;
  choice.kind = kind;
  return choice;
}

PanelChoice quantityPanel(int q) {
  PanelChoice choice;
  choice.quantity = q;
  return choice;
}
// With the fractions starting at entry 5, this accepts 5 to 15 and turns away 16, T4_K.
bool isFraction(int q) { return q >= firstFraction() && q < firstFraction() + kFractionCount; }

}  // namespace

// Stops at the first bad name and returns its message, leaving in panels whatever was added before
// it, so a caller must not use the panels after a non-empty result.
std::string choosePanels(const std::vector<std::string>& names, bool constant_pressure, bool cycle,
                         std::vector<PanelChoice>& panels) {
  panels.clear();
  // No names gives three panels, or seven with a cycle. The NO panel among them is marked as not
  // shown always, so it can be left out when no row has exhaust NO.
  if (names.empty()) {
    panels.push_back(quantityPanel(quantityNamed("T3_K")));
    panels.push_back(quantityPanel(quantityNamed(constant_pressure ? "expansion_ratio" : "P3_bar")));
    panels.push_back(panelOf(PanelKind::fractions));
    if (cycle) {
      panels.push_back(quantityPanel(quantityNamed("T4_K")));
      panels.push_back(panelOf(PanelKind::efficiency));
      panels.push_back(quantityPanel(quantityNamed("imep_bar")));
      PanelChoice nox = panelOf(PanelKind::nox);
      nox.shown_always = false;
      panels.push_back(nox);
    }
    return "";
  }
  // Places in panels of the gathered panels, -1 until one is made. They are indices rather than
  // pointers because a later push_back may move the elements.
  int fractions = -1, nox = -1;
  for (const std::string& name : names) {
    const int q = quantityNamed(name);
    // The air-standard efficiency is in the table but is refused as a panel of its own, and
    // plotPanelNames() leaves it out of the list to match.
    if (q < 0 || name == "efficiency_air_standard")
      return "'" + name + "' is not a column the plot draws (" + plotPanelNames() + ")";
    const PlotQuantity& quantity = plotQuantities()[q];
    // Mode and cycle are known before there are rows, so they are checked here. A quantity needing
    // full rows passes, and add() sorts that out row by row.
    if (quantity.needs == PanelNeeds::constantPressure && !constant_pressure)
      return "'" + name + "' needs --mode pressure";
    if (quantity.needs == PanelNeeds::cycle && !cycle) return "'" + name + "' needs --cycle";
    if (quantity.needs == PanelNeeds::nox && !cycle) return "'" + name + "' needs --cycle";
    if (isFraction(q)) {
      if (fractions < 0) {
        fractions = static_cast<int>(panels.size());
        panels.push_back(panelOf(PanelKind::fractions));
      }
      std::vector<int>& species = panels[fractions].species;
      // Species are stored as fraction indices, not table indices: x_OH is 11 - 5 = 6. A repeated
      // name adds nothing.
      if (std::find(species.begin(), species.end(), q - firstFraction()) == species.end())
        species.push_back(q - firstFraction());
    } else if (name == "NO_ppm" || name == "NO_exhaust_ppm") {
      if (nox < 0) {
        nox = static_cast<int>(panels.size());
        PanelChoice choice = panelOf(PanelKind::nox);
        // Both NO curves start switched off, so that the names given switch on just what was asked
        // for.
        choice.state_no = choice.exhaust_no = false;
        panels.push_back(choice);
      }
      (name == "NO_ppm" ? panels[nox].state_no : panels[nox].exhaust_no) = true;
    } else if (name == "efficiency") {
      if (std::none_of(panels.begin(), panels.end(), [](const PanelChoice& p) { return p.kind == PanelKind::efficiency; }))
        panels.push_back(panelOf(PanelKind::efficiency));
    } else if (std::none_of(panels.begin(), panels.end(), [q](const PanelChoice& p) { return p.quantity == q; })) {
      panels.push_back(quantityPanel(q));
    }
  }
  // Species come out in table order however they were named: x_OH before x_CO2 still gives 0, 6.
  for (PanelChoice& panel : panels)
    if (panel.kind == PanelKind::fractions) std::sort(panel.species.begin(), panel.species.end());
  return "";
}

std::string plotPanelNames() {
  std::string names;
  for (const PlotQuantity& q : plotQuantities())
    if (std::string(q.column) != "efficiency_air_standard") names += (names.empty() ? "" : ", ") + std::string(q.column);
  return names;
}

// An x input out of range falls back to kInputPhi, and a bad panel name to the default panels, so
// construction reports no error; a caller who wants the message must call choosePanels() first.
SweepPlotData::SweepPlotData(const SweepPlotInfo& info, const std::vector<SweepRow>* range_rows)
    : info_(info), x_input_(info.x >= 0 && info.x < kStudyInputCount ? info.x : kInputPhi) {
  if (!choosePanels(info.panels, info.constant_pressure, info.cycle, panels_).empty())
    choosePanels({}, info.constant_pressure, info.cycle, panels_);
  // As many fuels as names, or as the rows' indices say if they say more; an
  // index below 0, or beyond what any rows could need, counts as the first.
  std::size_t fuels = std::max<std::size_t>(info.fuels.size(), 1);
  // With two names and three rows the limit is 5: fuel index 4 raises the count to 5, while index
  // 7 is passed over and groupIndex() later puts that row with fuel 0.
  if (range_rows) {
    const std::size_t most = info.fuels.size() + range_rows->size();
    for (const SweepRow& row : *range_rows)
      if (row.fuel >= 0 && static_cast<std::size_t>(row.fuel) < most)
        fuels = std::max(fuels, static_cast<std::size_t>(row.fuel) + 1);
  }
  fuels_ = static_cast<int>(std::min<std::size_t>(fuels, INT_MAX / 2));
  // Multiplies the series' lengths, so 3 and 2 values make 6 combinations, and 2 fuels then make
  // 12 groups. An empty series counts as one, which keeps the product above zero, and the cap at
  // each step keeps it within an int.
  std::size_t combos = 1;
  for (const SweepPlotSeries& series : info.series)
    combos = std::min<std::size_t>(combos * std::max<std::size_t>(series.values.size(), 1), INT_MAX / 2);
  combos_ = combos;
  groups_ = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(fuels_) * combos_, INT_MAX / 2));
  columns_ = info.columns > 0 ? info.columns : 2048;

  // A single NaN bound is enough for the range to come from the rows instead.
  if (std::isnan(info.x_low) || std::isnan(info.x_high)) {
    if (range_rows)
      for (const SweepRow& row : *range_rows) {
        // The running bound must stay the first argument: std::min and std::max return the first
        // when the other is NaN, so a row without an x leaves the range alone.
        x_low_ = std::min(x_low_, xValue(row));
        x_high_ = std::max(x_high_, xValue(row));
      }
  } else {
    x_low_ = info.x_low;
    x_high_ = info.x_high;
  }
  x_axis_ = x_input_ == kInputPhi ? phiAxis(x_low_, x_high_) : niceAxis(x_low_, x_high_, false);
  // Waits for the axis, since the crosses are reduced over the same range and columns as the
  // series.
  crosses_ = LeftOutRows(x_axis_.low, x_axis_.high, columns_);

  needed_.assign(plotQuantities().size(), false);
  for (const PanelChoice& panel : panels_) {
    switch (panel.kind) {
      case PanelKind::quantity: needed_[panel.quantity] = true; break;
      case PanelKind::fractions:
        for (int k = 0; k < kFractionCount; ++k)
          if (panel.species.empty() || std::find(panel.species.begin(), panel.species.end(), k) != panel.species.end())
            needed_[firstFraction() + k] = true;
        break;
      case PanelKind::efficiency: needed_[quantityNamed("efficiency")] = true; break;
      case PanelKind::nox:
        // Both NO columns are gathered even when the panel was asked for one of them.
        needed_[quantityNamed("NO_ppm")] = needed_[quantityNamed("NO_exhaust_ppm")] = true;
        break;
    }
  }
}

// Numbers the group like digits of mixed size, the fuel first and the last series changing
// fastest. With series of 3 and 2 values, indices 2 and 1 give (0 * 3 + 2) * 2 + 1 = 5, and fuel 1
// gives 1 * 6 + 5 = 11. Each series' values must be sorted for lower_bound, and must equal the
// row's input exactly; a value not found counts as index 0.
int SweepPlotData::groupIndex(const SweepRow& row) const {
  std::size_t combo = 0;
  for (const SweepPlotSeries& series : info_.series) {
    const std::vector<double>& values = series.values;
    const auto at = std::lower_bound(values.begin(), values.end(), inputValue(row, series.input));
    const std::size_t index = at != values.end() && *at == inputValue(row, series.input) ? at - values.begin() : 0;
    combo = combo * std::max<std::size_t>(values.size(), 1) + index;
  }
  const int fuel = row.fuel >= 0 && row.fuel < fuels_ ? row.fuel : 0;
  return static_cast<int>(std::min<std::size_t>(fuel * combos_ + combo, groups_ - 1));
}

void SweepPlotData::add(const SweepRow& row) {
  // The arrival number, from 0, goes with each point and cross.
  const std::uint64_t order = rows_++;
  const int g = groupIndex(row);
  const int p = static_cast<int>(row.products);
  const double x = xValue(row);
  shown_[p] = true;
  full_rows_ = full_rows_ || row.products == Products::full;
  nox_rows_ = nox_rows_ || (info_.cycle && !std::isnan(row.NO_exhaust_ppm));
  // Counted under quantity 0 simply to share key(). Invalid rows count too, so ratios_ is the most
  // rows of one group and products, valid or not.
  ratios_ = std::max(ratios_, ++counts_[key(0, g, p)]);
  const std::vector<PlotQuantity>& quantities = plotQuantities();
  for (std::size_t q = 0; q < quantities.size(); ++q) {
    if (!needed_[q]) continue;
    const PanelNeeds needs = quantities[q].needs;
    // The full rows' own quantities are series of the full rows only.
    if ((needs == PanelNeeds::full || needs == PanelNeeds::nox) && row.products != Products::full) continue;
    // Looks first and emplaces second, so that fresh() does not build a series for each row that
    // already has one.
    auto at = series_.find(key(static_cast<int>(q), g, p));
    if (at == series_.end()) at = series_.emplace(key(static_cast<int>(q), g, p), fresh()).first;
    // An invalid row still enters at its x, with NAN as its value.
    at->second.add(x, row.valid ? quantities[q].value(row) : NAN, order);
  }
  if (info_.cycle && row.valid && std::isfinite(row.efficiency_air_standard)) {
    auto at = air_standard_.find(g);
    if (at == air_standard_.end()) at = air_standard_.emplace(g, fresh()).first;
    // At one place along the axis the products in their order, then the rows in theirs.
    at->second.add(x, row.efficiency_air_standard, (static_cast<std::uint64_t>(p) << 48) | order);
  }
  if (!row.valid) crosses_.add({x, g, p, row.notes, order});
}

bool SweepPlotData::groupHasRows(int g) const {
  for (int p = 0; p < kProductsCount; ++p)
    if (counts_.count(key(0, g, p))) return true;
  return false;
}

// The map's entries do not move, so the pointer holds while further rows are added. Null also
// covers a quantity that no panel needs.
const ReducedSeries* SweepPlotData::series(int q, int g, int p) const {
  const auto at = series_.find(key(q, g, p));
  return at == series_.end() ? nullptr : &at->second;
}

// std::unique drops equal neighbours only and keeps the first of them, so this relies on points()
// giving equal x values side by side.
std::vector<SeriesPoint> SweepPlotData::airStandard(int g) const {
  const auto at = air_standard_.find(g);
  if (at == air_standard_.end()) return {};
  std::vector<SeriesPoint> points = at->second.points();
  points.erase(std::unique(points.begin(), points.end(),
                           [](const SeriesPoint& a, const SeriesPoint& b) { return a.x == b.x; }),
               points.end());
  return points;
}

}  // namespace adiabat
