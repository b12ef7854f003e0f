// The P-V diagram of chosen passes: one closed cycle each, as SVG.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "sweep/sweep.h"

namespace adiabat {

struct PvPlotInfo {
  std::string title;
  std::string subtitle;  // a second line under the title
  bool log_axes = false;  // log-log axes instead of linear ones
  // The run's fuels, by the name the diagram gives them (PvCycle::fuel_index indexes it).
  std::vector<std::string> fuels;
};

// Writes the diagram to `file`: volume as V/V2 from 1 to the compression
// ratio, pressure in bar, on one panel, or with several fuels on a panel per
// fuel sharing the axes. Each valid cycle is a closed path in a group with
// id "cycle-<n>" (n from 1, in the order given): the compression curve from
// state 1 to 2, the combustion line to state 3, the expansion curve to state
// 4 and the blow-down line back to state 1, the four states marked (and
// numbered on the outermost cycle of a panel). The colour is the ratio's,
// the line style the products' (solid without dissociation, dashed with,
// dotted for the full equilibrium, whose expansion curve follows the full
// equilibrium's own expansion). The legend runs below the panels, as many
// lines as it takes; a cycle that is not valid is drawn nothing and named
// there. 0, or the errno of a failed write.
int writePvSvg(const std::vector<PvCycle>& cycles, const PvPlotInfo& info, std::FILE* file);

// The points of a cycle's closed path, as (V/V2, P in bar), state 1 first:
// the compression curve by P V^k constant at `compression_points` volumes,
// then state 3 and the expansion curve, then state 1 again.
std::vector<std::pair<double, double>> pvPath(const PvCycle& cycle, int compression_points = 40);

}  // namespace adiabat
