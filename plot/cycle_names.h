// What the diagrams of chosen cycles (P-V, T-s, pressure by crank angle)
// call them: a panel per fuel, a colour per point of the study, a line
// style per products, and the labels of the legend and the tooltips.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "sweep/sweep.h"

namespace adiabat {

// The products in a cycle's name and in the legend.
const char* cycleProductsLabel(Products products);

class CycleNames {
 public:
  // A cycle's inputs as the study nests them, its ratio last.
  using Point = std::array<double, kStudyInputCount>;

  // `drawn[i]`: cycle i is drawn (and has a colour). The fuels are as many
  // as `fuels` names, or as the cycles' indices say if they say more.
  CycleNames(const std::vector<PvCycle>& cycles, const std::vector<std::string>& fuels,
             const std::vector<bool>& drawn);

  int fuels() const { return fuels_; }
  int fuelOf(const PvCycle& cycle) const;
  std::string fuelName(int f) const;
  // The drawn cycles' points, each once, in order.
  const std::vector<Point>& points() const { return points_; }
  // A drawn cycle's colour: its point's place among the drawn points.
  int pointIndex(const PvCycle& cycle) const;
  // The inputs that differ from cycle to cycle, then the ratio: "r 8, phi 1".
  std::string pointLabel(const Point& point) const;
  // With several fuels the fuel first, then the point and the products.
  std::string label(const PvCycle& cycle) const;

  static Point pointOf(const PvCycle& cycle);
  // Whether two points are one, a missing value (NaN) one with another.
  static bool samePoint(const Point& a, const Point& b);

 private:
  const std::vector<PvCycle>& cycles_;
  const std::vector<std::string>& names_;
  int fuels_ = 1;
  std::vector<Point> points_;
  std::array<bool, kRowInputCount> varying_{};  // the inputs that differ between cycles
  bool lambda_ = false;                         // the ratios were given as lambda
};

}  // namespace adiabat
