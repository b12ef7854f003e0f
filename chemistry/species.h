// Species data: the gas constant, the species order and the coefficient table.
#pragma once

#include <array>

#include "model/model.h"

namespace adiabat {

// Mole fractions in the fixed order CO2, CO, H2O, H2, O2, N2, HC (fuel vapour).
using SpeciesVector = std::array<double, 7>;

enum SpeciesIndex { kCO2 = 0, kCO, kH2O, kH2, kO2, kN2, kHC, kSpeciesCount };

// Amounts of the products, kmol per kmol of fuel, in the species order without
// HC: CO2, CO, H2O, H2, O2, N2.
using ProductAmounts = std::array<double, kHC>;

// The species' names, and as three-character labels in the gas composition table.
constexpr const char* kSpeciesNames[kSpeciesCount] = {"CO2", "CO", "H2O", "H2", "O2", "N2", "HC"};
constexpr const char* kSpeciesLabels[kSpeciesCount] = {"CO2", " CO", "H2O", " H2", " O2", " N2", " HC"};

// Universal gas constant, J/(kmol K).
constexpr double R = single(8314.3f);

// Columns of a species row: energy constant e, then a, b, c, d of
// h = e + R*T*(a + b*T + c*T^2 + d*T^3).
enum SpeciesColumn { kE = 0, kA, kB, kC, kD, kColumnCount };

struct SpeciesData {
  double row[kSpeciesCount][kColumnCount];
};

// The table as it stands before the fuel is chosen: the HC row is zero.
constexpr SpeciesData kInitialSpeciesData = {{
    {single(-3.9364e8f), single(3.0959f), single(2.73114e-3f), single(-7.88542e-7f), single(8.66002e-11f)},
    {single(-1.1395e8f), single(3.317f), single(3.7697e-4f), single(-3.2208e-8f), single(-2.1945e-12f)},
    {single(-2.39225e8f), single(3.74292f), single(5.6559e-4f), single(4.9524e-8f), single(-1.81802e-11f)},
    {0.0, single(3.43328f), single(-8.181e-6f), single(9.6699e-8f), single(-1.44393e-11f)},
    {0.0, single(3.25304f), single(6.5235e-4f), single(-1.49524e-7f), single(1.53897e-11f)},
    {0.0, single(3.34435f), single(2.9426e-4f), single(1.953e-9f), single(-6.5747e-12f)},
    {0.0, 0.0, 0.0, 0.0, 0.0},
}};

}  // namespace adiabat
