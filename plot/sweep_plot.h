// The sweep's plot: panels of the rows' quantities over the equivalence ratio.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "sweep/sweep.h"

namespace adiabat {

struct SweepPlotInfo {
  // Drawn whole: on a second line, then smaller, when it is wider than the
  // plot; cut with an ellipsis only beyond that (the tooltip keeps it whole).
  std::string title;
  bool constant_pressure = false;
  // The run's fuels, by the name the plot gives them (SweepRow::fuel indexes it).
  std::vector<std::string> fuels;
  // The rows carry the rest of the cycle: efficiency and IMEP panels.
  bool cycle = false;
};

// Panels over the shared phi axis: T3; P3 (or the expansion ratio at
// constant pressure); the product mole fractions on a log axis from 1e-5 to
// 1; with `cycle`, the fuel conversion efficiency beside the air-standard
// Otto value, and the IMEP. Only valid rows are drawn; each invalid row is a
// small cross on the phi axis of every panel, its notes in its tooltip.
//
// One series per quantity, products (solid without dissociation, dashed
// with, dotted for the full equilibrium) and fuel, in a group with id
// "<quantity>-<no|yes|full>" (quantities T3, P3, expansion, CO2, CO, H2O, H2,
// O2, N2, efficiency, imep, and for the full rows OH, H, O, NO, N too) and
// "air-standard" (one per fuel, whatever the products); with more than one
// fuel, "-<n>" follows, n the fuel's index from 1, and each fuel has its own
// colour in every panel, the species then a small panel each. A mole
// fraction of 0 or less breaks its line (a log axis has no place for it);
// one between 0 and 1e-5 is drawn on the panel's bottom edge, one above 1 on
// its top. Up to 60 ratios every point has a marker, filled without
// dissociation and open otherwise.
std::string sweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info);

// The same plot written to `file` as it is drawn. Returns the errno of the
// first write that failed, or 0.
int writeSweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info, std::FILE* file);

}  // namespace adiabat
