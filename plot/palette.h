// The plots' colours, in one place.
#pragma once

#include "chemistry/species.h"

namespace adiabat {

// One palette of ten distinct colours for the series of a plot: the P-V
// diagram's points, the groups of the sweep's plot and the first five product
// species. Beyond the tenth series the colours come round again with another
// marker shape (circle, square, triangle, diamond), so that 40 series stay
// apart; the line styles are never used for it, as they tell the products
// apart (and NO at state 3 from the exhaust's).
constexpr const char* kSeriesColours[] = {"#1f77b4", "#d95f02", "#1b9e77", "#d62728", "#7570b3",
                                          "#8c564b", "#e7298a", "#666666", "#bcbd22", "#17becf"};
constexpr int kSeriesColourCount = sizeof kSeriesColours / sizeof kSeriesColours[0];

constexpr const char* seriesColour(int series) { return kSeriesColours[series % kSeriesColourCount]; }

enum class MarkerShape { circle, square, triangle, diamond };
constexpr int kMarkerShapeCount = 4;
constexpr int kDistinctSeries = kSeriesColourCount * kMarkerShapeCount;

constexpr MarkerShape seriesMarker(int series) {
  return static_cast<MarkerShape>((series / kSeriesColourCount) % kMarkerShapeCount);
}

// The products' colours: the series colours, nitrogen a grey of its own.
constexpr const char* speciesColour(int k) { return k == kN2 ? "#555555" : kSeriesColours[k]; }

// Line styles (stroke-dasharray, "" solid) by products: without
// dissociation, with it, the full equilibrium.
constexpr const char* kProductsDashes[3] = {"", "7 4", "2 3"};

constexpr const char* lineDash(bool dissociation) { return kProductsDashes[dissociation ? 1 : 0]; }

// The same by the products' column: 0 complete combustion, 1 the six-species
// dissociation, 2 the full equilibrium.
constexpr const char* productsDash(int products) { return kProductsDashes[products]; }

// The air-standard cycle beside the fuel-air one in the P-V and T-s diagrams.
constexpr const char* kAirStandardDash = "10 3 2 3";

// The full equilibrium's OH, H, O, NO and N: the series colours the six
// products leave free, and one of their own.
constexpr const char* kMinorSpeciesColours[5] = {"#8c564b", "#e7298a", "#bcbd22", "#17becf", "#a6761d"};

// The sweep's panels of one quantity.
constexpr const char* kTemperatureColour = "#b2182b";
constexpr const char* kPressureColour = "#2166ac";
constexpr const char* kEfficiencyColour = "#1b7837";
constexpr const char* kOttoColour = "#999999";
constexpr const char* kExhaustColour = "#e66101";
constexpr const char* kImepColour = "#762a83";
// Engine-out NO: the equilibrium at state 3 and the exhaust's.
constexpr const char* kNoColour = "#17becf";
constexpr const char* kExhaustNoColour = "#8c510a";

// What is left out: a row without a valid result, a cycle not drawn.
constexpr const char* kInvalidColour = "#b2182b";

// Grid lines at the ticks, and fainter ones between decades.
constexpr const char* kGridColour = "#e0e0e0";
constexpr const char* kMinorGridColour = "#f3f3f3";

// The dash of a line with dissociation; without, lines are solid.
constexpr const char* kDash = "7 4";

// The strip under a panel that holds the crosses of the invalid rows.
constexpr const char* kStripColour = "#faf0f0";

}  // namespace adiabat
