// The sweep's plot: its rows grouped by fuel, series values and products,
// the panels it has and the series each draws.
#include "plot/sweep_plot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "expansion/expansion.h"
#include "plot/sweep_plot_parts.h"

namespace adiabat {
namespace sweep_plot {

SweepPlot::SweepPlot(const std::vector<SweepRow>& rows, const SweepPlotInfo& info, std::FILE* file)
    : rows_(rows),
      info_(info),
      x_input_(info.x >= 0 && info.x < kStudyInputCount ? info.x : kInputPhi),
      fuels_(fuelCount(rows, info)),
      combos_(comboCount(info)),
      groups_(static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(fuels_) * combos_, INT_MAX / 2))),
      full_rows_(anyFull(rows)),
      nox_rows_(info.cycle && anyNox(rows)),
      species_(full_rows_ ? kMinorBase + kMinorSpeciesCount : kMinorBase),
      strip_(anyInvalid(rows) ? (full_rows_ ? kFullStripHeight : kStripHeight) : 0.0),
      height_(layout()),
      svg_(kWidth, height_, file) {
  std::vector<std::size_t> counts(kProducts * static_cast<std::size_t>(groups_));
  for (const SweepRow& row : rows) {
    x_low_ = std::min(x_low_, xValue(row));
    x_high_ = std::max(x_high_, xValue(row));
    shown_[productsIndex(row.products)] = true;
    any_invalid_ = strip_ > 0.0;
    ++counts[bucket(row)];
  }
  x_axis_ = x_input_ == kInputPhi ? phiAxis(x_low_, x_high_) : niceAxis(x_low_, x_high_, false);
  // The rows of each group and products in the axis's order, for every series.
  buckets_.resize(counts.size());
  for (std::size_t b = 0; b < buckets_.size(); ++b) buckets_[b].reserve(counts[b]);
  for (const SweepRow& row : rows) buckets_[bucket(row)].push_back(&row);
  const auto along = [this](const SweepRow* a, const SweepRow* b) { return xValue(*a) < xValue(*b); };
  for (Rows& points : buckets_) {
    std::stable_sort(points.begin(), points.end(), along);
    ratios_ = std::max(ratios_, points.size());
  }
  markers_ = ratios_ <= kMostMarkedRatios;
  if (!info.cycle) return;
  if (ottoCurve()) {
    // The Otto efficiency depends on r alone: one curve across the axis.
    const int count = x_high_ > x_low_ ? kReferencePoints : rows.empty() ? 0 : 1;
    reference_.resize(count);
    for (int i = 0; i < count; ++i) {
      SweepRow& point = reference_[i];
      // The fraction first: a span near the largest double stays finite.
      const double r = i + 1 == count ? x_high_ : x_low_ + (x_high_ - x_low_) * (i / (count - 1.0));
      point.inputs[kInputCompressionRatio] = r;
      point.valid = true;
      point.efficiency_air_standard = adiabat::airStandardEfficiency(r, 1.0);
    }
    otto_.resize(1);
    for (const SweepRow& point : reference_) otto_[0].push_back(&point);
    return;
  }
  // The air-standard efficiency is the same whatever the products: each
  // value of the axis once, from any products' valid row.
  otto_.resize(groups_);
  for (int g = 0; g < groups_; ++g) {
    Rows& otto = otto_[g];
    for (int p = 0; p < kProducts; ++p) {
      const Rows& rows_of = buckets_[kProducts * g + p];
      Rows merged;
      std::merge(otto.begin(), otto.end(), rows_of.begin(), rows_of.end(), std::back_inserter(merged), along);
      otto.swap(merged);
    }
    otto.erase(std::remove_if(otto.begin(), otto.end(),
                              [](const SweepRow* r) {
                                return !r->valid || !std::isfinite(r->efficiency_air_standard);
                              }),
               otto.end());
    otto.erase(std::unique(otto.begin(), otto.end(),
                           [this](const SweepRow* a, const SweepRow* b) { return xValue(*a) == xValue(*b); }),
               otto.end());
  }
}

std::string SweepPlot::draw() {
  svg_.element("rect", {{"width", kWidth}, {"height", height_}, {"fill", "white"}});
  drawTitle();

  int panel = 0;
  drawPanel(panel++, "End temperature T3 (K)", series("T3", "T3", kTemperatureColour, endTemperature), false);
  if (info_.constant_pressure)
    drawPanel(panel++, "Expansion ratio V3/V2 (-)", series("expansion", "V3/V2", kPressureColour, expansionRatio),
              false);
  else
    drawPanel(panel++, "End pressure P3 (bar)", series("P3", "P3", kPressureColour, endPressure), false);

  if (several()) {
    // A small panel per species, the fuels' colours in each.
    const double top = boxes_[panel].top, bottom = boxes_[panel + species_ - 1].bottom();
    const double middle = (top + bottom) / 2.0;
    svg_.text("text", {{"x", 22.0}, {"y", middle}, {"text-anchor", "middle"},
                       {"transform", "rotate(-90 22 " + fixedText(middle, 2) + ")"}},
              "Product mole fraction (-)");
    for (int k = 0; k < species_; ++k) drawPanel(panel++, "", fractionSeries(k), true, fractionName(k));
  } else {
    std::vector<Series> fractions;
    for (int k = 0; k < species_; ++k) {
      std::vector<Series> species = fractionSeries(k);
      fractions.insert(fractions.end(), species.begin(), species.end());
    }
    drawPanel(panel++, "Product mole fraction (-)", fractions, true);
  }

  if (info_.cycle) {
    drawPanel(panel++, "Exhaust temperature T4 (K)", series("T4", "T4", kExhaustColour, exhaustTemperature), false);
    // The reference lines first, under the groups' own.
    std::vector<Series> efficiencies;
    if (ottoCurve())
      efficiencies.push_back({"air-standard", airStandardName() + " efficiency", kOttoColour, "", &otto_[0],
                              airStandardEfficiency, 0, false});
    else
      for (int g = 0; g < groups_; ++g)
        if (!buckets_[kProducts * g].empty() || !buckets_[kProducts * g + 1].empty() ||
            !buckets_[kProducts * g + 2].empty())
          efficiencies.push_back({"air-standard" + groupSuffix(g), airStandardName() + " efficiency" + groupOf(g),
                                  kOttoColour, "", &otto_[g], airStandardEfficiency, 0, false});
    std::vector<Series> own = series("efficiency", "fuel conversion efficiency", kEfficiencyColour, efficiency);
    efficiencies.insert(efficiencies.end(), own.begin(), own.end());
    efficiency_panel_ = panel;
    drawPanel(panel++, "Efficiency (-)", efficiencies, false);
    drawPanel(panel++, "IMEP (bar)", series("imep", "IMEP", kImepColour, imep), false);
    if (nox_rows_) {
      std::vector<Series> no = series("NO3", "equilibrium NO at state 3", kNoColour, stateNo, 0, true);
      for (Series& s : no) s.dash = kStateNoDash;
      std::vector<Series> exhaust = series("NO-exhaust", "exhaust NO", kExhaustNoColour, exhaustNo, 0, true);
      no.insert(no.end(), exhaust.begin(), exhaust.end());
      nox_panel_ = panel;
      drawPanel(panel++, "NO (ppm)", no, false);
    }
  }

  const Box& last = boxes_.back();
  svg_.text("text", {{"x", (kLeft + kRight) / 2.0}, {"y", last.bottom() + strip_ + 42.0},
                     {"text-anchor", "middle"}},
            shownInput(x_input_, info_.lambda).axis);
  drawLegend();
  return svg_.finish();
}

int SweepPlot::fuelCount(const std::vector<SweepRow>& rows, const SweepPlotInfo& info) {
  const std::size_t most = info.fuels.size() + rows.size();
  std::size_t count = std::max<std::size_t>(info.fuels.size(), 1);
  for (const SweepRow& row : rows)
    if (row.fuel >= 0 && static_cast<std::size_t>(row.fuel) < most)
      count = std::max(count, static_cast<std::size_t>(row.fuel) + 1);
  return static_cast<int>(std::min<std::size_t>(count, INT_MAX / 2));
}

std::size_t SweepPlot::comboCount(const SweepPlotInfo& info) {
  std::size_t count = 1;
  for (const SweepPlotSeries& series : info.series)
    count = std::min<std::size_t>(count * std::max<std::size_t>(series.values.size(), 1), INT_MAX / 2);
  return count;
}

bool SweepPlot::anyInvalid(const std::vector<SweepRow>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const SweepRow& row) { return !row.valid; });
}

bool SweepPlot::anyNox(const std::vector<SweepRow>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const SweepRow& row) { return !std::isnan(row.NO_exhaust_ppm); });
}

bool SweepPlot::anyFull(const std::vector<SweepRow>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const SweepRow& row) { return row.products == Products::full; });
}

double SweepPlot::layout() {
  const int big_before = 2, big_after = info_.cycle ? 3 + nox_rows_ : 0;
  double y = kTop;
  auto big = [&] {
    boxes_.push_back({kLeft, kRight, y, kPanelHeight});
    y += kPanelHeight + strip_ + kPanelGap;
  };
  for (int i = 0; i < big_before; ++i) big();
  if (several()) {
    const double width = (kRight - kLeft - kSmallGap) / 2.0;
    for (int k = 0; k < species_; ++k) {
      const double left = kLeft + (k % 2) * (width + kSmallGap);
      boxes_.push_back({left, left + width, y, kSmallHeight});
      if (k % 2 == 1 || k == species_ - 1) y += kSmallHeight + strip_ + kPanelGap;
    }
  } else {
    big();
  }
  for (int i = 0; i < big_after; ++i) big();
  return boxes_.back().bottom() + strip_ + kBottomMargin;
}

int SweepPlot::groupIndex(const SweepRow& row) const {
  std::size_t combo = 0;
  for (const SweepPlotSeries& series : info_.series) {
    const std::vector<double>& values = series.values;
    const auto at = std::lower_bound(values.begin(), values.end(), inputValue(row, series.input));
    const std::size_t index = at != values.end() && *at == inputValue(row, series.input) ? at - values.begin() : 0;
    combo = combo * std::max<std::size_t>(values.size(), 1) + index;
  }
  return static_cast<int>(std::min<std::size_t>(fuelIndex(row) * combos_ + combo, groups_ - 1));
}

std::string SweepPlot::groupName(int g) const {
  std::string name = fuels_ > 1 || info_.series.empty() ? fuelName(g / static_cast<int>(combos_)) : "";
  std::size_t combo = static_cast<std::size_t>(g) % combos_;
  std::string values;
  for (std::size_t s = info_.series.size(); s-- > 0;) {
    const std::vector<double>& list = info_.series[s].values;
    const std::size_t size = std::max<std::size_t>(list.size(), 1);
    if (!list.empty())
      values = studyValueText(info_.series[s].input, list[combo % size], info_.lambda) + (values.empty() ? "" : ", ") +
               values;
    combo /= size;
  }
  return name + (name.empty() || values.empty() ? "" : ", ") + values;
}

std::vector<Series> SweepPlot::series(const std::string& name, const std::string& label, const char* colour,
                                      double (*value)(const SweepRow&, int), int k, bool full_only) {
  std::vector<Series> all;
  for (int g = 0; g < groups_; ++g)
    for (int p = full_only ? productsIndex(Products::full) : 0; p < kProducts; ++p) {
      const Rows& points = buckets_[kProducts * g + p];
      if (points.empty()) continue;
      all.push_back({name + "-" + productsWord(kEveryProducts[p]) + groupSuffix(g),
                     label + " " + productsLabel(p) + groupOf(g), several() ? groupColour(g) : colour, dash(g, p),
                     &points, value, k, true});
    }
  return all;
}

std::vector<Series> SweepPlot::fractionSeries(int k) {
  if (k < kMinorBase) return series(fractionName(k), fractionName(k), fractionColour(k), moleFraction, k);
  return series(fractionName(k), fractionName(k), fractionColour(k), minorFraction, k - kMinorBase, true);
}

}  // namespace sweep_plot

std::string sweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info) {
  return sweep_plot::SweepPlot(rows, info, nullptr).draw();
}

int writeSweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info, std::FILE* file) {
  sweep_plot::SweepPlot plot(rows, info, file);
  plot.draw();
  return plot.writeError();
}

}  // namespace adiabat
