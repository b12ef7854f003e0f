// Constants of a pass, named once: the pass computes with them and the
// sweep's trace states them. The decimal ones are single-precision values,
// widened where they are used (single()).
#pragma once

namespace adiabat {

// Air per kmol of oxygen, and its oxygen and nitrogen shares.
constexpr float kAirPerOxygen = 4.76f;
constexpr float kAirOxygenShare = 0.21f;
constexpr float kAirNitrogenShare = 0.79f;

// Newton's method on T3 stops when its correction is below this, K.
constexpr float kTemperatureTolerance = 0.1f;

// The starting estimate T3 = 2500 phi + T2 - 700 max(phi - 1, 0), K.
constexpr double kEstimatePerPhi = 2500.0;
constexpr double kEstimateRichDrop = 700.0;

}  // namespace adiabat
