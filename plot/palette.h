// The plots' colours, in one place.
#pragma once

#include "chemistry/species.h"

namespace adiabat {

// Series told apart by colour alone: the P-V diagram's cycles, in turn
// (after the tenth, again from the first), and the first five product
// species of the sweep's plot.
constexpr const char* kSeriesColours[] = {"#1b9e77", "#d95f02", "#7570b3", "#e7298a", "#66a61e",
                                          "#e6ab02", "#a6761d", "#666666", "#1f78b4", "#b2182b"};
constexpr int kSeriesColourCount = sizeof kSeriesColours / sizeof kSeriesColours[0];

// The products' colours: the series colours, nitrogen a grey of its own.
constexpr const char* speciesColour(int k) { return k == kN2 ? "#555555" : kSeriesColours[k]; }

// One colour per fuel when the sweep has several: after the eighth, again from the first.
constexpr const char* kFuelColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                        "#9467bd", "#8c564b", "#e377c2", "#17becf"};
constexpr int kFuelColourCount = sizeof kFuelColours / sizeof kFuelColours[0];

// The sweep's panels of one quantity.
constexpr const char* kTemperatureColour = "#b2182b";
constexpr const char* kPressureColour = "#2166ac";
constexpr const char* kEfficiencyColour = "#1b7837";
constexpr const char* kOttoColour = "#999999";
constexpr const char* kImepColour = "#762a83";

// What is left out: a row without a valid result, a cycle not drawn.
constexpr const char* kInvalidColour = "#b2182b";

// Grid lines at the ticks, and fainter ones between decades.
constexpr const char* kGridColour = "#e0e0e0";
constexpr const char* kMinorGridColour = "#f3f3f3";

// The dash of a line with dissociation; without, lines are solid.
constexpr const char* kDash = "7 4";

}  // namespace adiabat
