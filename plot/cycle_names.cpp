/*
 * Turns the chosen cycles into the panels, colours and labels of a diagram. The constructor
 * settles the number of fuels, collects the drawn cycles' points sorted and without duplicates,
 * and notes which inputs vary; the methods then look things up in that. The cycles and the fuel
 * names are held by reference, so both must outlive the object.
 */
#include "plot/cycle_names.h"

#include <algorithm>
#include <cmath>

namespace adiabat {

namespace {

// Whether two values are one: a missing value (NaN) is one with another.
bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The first input that differs decides, so points sort as the study nests them: of two points
// alike but for the ratio, 1.0 comes before 1.2.
bool pointBefore(const CycleNames::Point& a, const CycleNames::Point& b) {
  for (int i = 0; i < kStudyInputCount; ++i)
    if (!sameValue(a[i], b[i])) return a[i] < b[i];
  return false;
}

}  // namespace

const char* cycleProductsLabel(Products products) {
  static const char* const kLabels[kProductsCount] = {"without dissociation", "with dissociation", "full equilibrium"};
  return kLabels[static_cast<int>(products)];
}

CycleNames::CycleNames(const std::vector<PvCycle>& cycles, const std::vector<std::string>& fuels,
                       const std::vector<bool>& drawn)
    : cycles_(cycles), names_(fuels) {
  std::size_t count = std::max<std::size_t>(fuels.size(), 1);
  // An index counts only below the number of names plus cycles, so a stray huge one cannot ask for
  // that many panels: with 2 names and 3 cycles, index 4 gives 5 fuels and index 5 is passed over.
  for (const PvCycle& cycle : cycles)
    if (cycle.fuel_index >= 0 && static_cast<std::size_t>(cycle.fuel_index) < fuels.size() + cycles.size())
      count = std::max(count, static_cast<std::size_t>(cycle.fuel_index) + 1);
  fuels_ = static_cast<int>(count);
  for (std::size_t i = 0; i < cycles.size(); ++i)
    if (i < drawn.size() && drawn[i]) points_.push_back(pointOf(cycles[i]));
  for (const PvCycle& cycle : cycles) {
    for (int i = 0; i < kInputPhi; ++i)
      varying_[i] = varying_[i] || !sameValue(cycle.inputs[i], cycles.front().inputs[i]);
    lambda_ = lambda_ || !std::isnan(cycle.lambda);
  }
  // Equal points must stand side by side for unique, and pointIndex's binary search needs this
  // same order.
  std::sort(points_.begin(), points_.end(), pointBefore);
  points_.erase(std::unique(points_.begin(), points_.end(), samePoint), points_.end());
}

CycleNames::Point CycleNames::pointOf(const PvCycle& cycle) {
  Point point{};
  std::copy(cycle.inputs.begin(), cycle.inputs.end(), point.begin());
  point[kInputPhi] = std::isnan(cycle.lambda) ? cycle.phi : cycle.lambda;
  return point;
}

bool CycleNames::samePoint(const Point& a, const Point& b) { return std::equal(a.begin(), a.end(), b.begin(), sameValue); }

int CycleNames::fuelOf(const PvCycle& cycle) const {
  return cycle.fuel_index >= 0 && cycle.fuel_index < fuels_ ? cycle.fuel_index : 0;
}

std::string CycleNames::fuelName(int f) const {
  if (static_cast<std::size_t>(f) < names_.size()) return names_[f];
  for (const PvCycle& cycle : cycles_)
    if (fuelOf(cycle) == f) return cycle.fuel;
  return "fuel " + std::to_string(f + 1);
}

int CycleNames::pointIndex(const PvCycle& cycle) const {
  // For a point that is not among the drawn ones this is the place where it would go, which may be
  // points_.size().
  return static_cast<int>(std::lower_bound(points_.begin(), points_.end(), pointOf(cycle), pointBefore) -
                          points_.begin());
}

std::string CycleNames::pointLabel(const Point& point) const {
  std::string text;
  for (int i = 0; i < kInputPhi; ++i)
    if (varying_[i]) text += studyValueText(i, point[i]) + ", ";
  return text + studyValueText(kInputPhi, point[kInputPhi], lambda_);
}

std::string CycleNames::label(const PvCycle& cycle) const {
  return (fuels_ > 1 ? fuelName(fuelOf(cycle)) + ", " : "") + pointLabel(pointOf(cycle)) + ", " +
         cycleProductsLabel(cycle.products);
}

}  // namespace adiabat
