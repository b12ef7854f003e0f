#include "sweep/ts_path.h"

#include <cmath>

#include "chemistry/chemistry.h"

namespace adiabat {

namespace {

// The vapours' standard entropies at 298.15 K and 1 bar, J/(mol K) = kJ/(kmol K):
// NIST-JANAF Thermochemical Tables (4th ed., 1998) for methane; the NIST
// Chemistry WebBook's gas-phase values for propane, n-octane, benzene,
// ethanol and methanol. PETROL, a C8H17 that is no single species, takes
// n-octane's: the C8 alkanes' lie within 10 % of it, which moves the
// compression branch by about 0.01 kJ/(kg K), under 2 % of the diagram's width.
struct VapourEntropy {
  const char* fuel;
  double s0;
};
constexpr VapourEntropy kVapourEntropies[] = {
    {"METHANE", 186.25}, {"PROPANE", 270.31}, {"OCTANE", 467.06}, {"PETROL", 467.06},
    {"BENZENE", 269.20}, {"ETHANOL", 281.62}, {"METHANOL", 239.88},
};

// The points of the compression curve and of the cooling at bottom dead centre.
constexpr int kCompressionPoints = 40;
constexpr int kCoolingPoints = 20;

// Molar masses of O2 and N2 as the charge's air takes them (whole atomic masses).
constexpr double kOxygenMass = 32.0, kNitrogenMass = 28.0;

}  // namespace

std::optional<double> vapourStandardEntropy(const std::string& fuel) {
  for (const VapourEntropy& entry : kVapourEntropies)
    if (fuel == entry.fuel) return entry.s0 * 1000.0;
  return std::nullopt;
}

void takeTsPath(PvCycle& pv, const std::vector<ExpansionPoint>& curve, const CycleState& state, const Fuel& fuel) {
  pv.ts.clear();
  const std::optional<double> s0 = vapourStandardEntropy(fuel.name);
  if (!s0 || curve.size() < 2 || !pv.valid) return;
  const SpeciesData& data = fuel.species;
  const double n_oxygen = state.x_charge[kO2] * state.n_charge;
  const double n_nitrogen = state.x_charge[kN2] * state.n_charge;
  const double n_fuel = state.x_charge[kHC] * state.n_charge;
  double mass = (n_oxygen * kOxygenMass + n_nitrogen * kNitrogenMass) + n_fuel * fuel.properties.molar_mass;
  // Burned gas in the charge (its O2 and N2 are in those above): its CO2, CO,
  // H2O and H2 with their standard entropies and whole atomic masses.
  constexpr int kBurnedOnly[] = {kCO2, kCO, kH2O, kH2};
  constexpr double kBurnedMass[] = {44.0, 28.0, 18.0, 2.0};
  const bool burned = state.charge.holdsBurnedGas();
  if (burned)
    for (int k = 0; k < 4; ++k) mass += (state.x_charge[kBurnedOnly[k]] * state.n_charge) * kBurnedMass[k];
  pv.charge_mass = mass;
  const double T0 = kEntropyReferenceTemperature;
  const double* c = data.row[kHC];
  auto term = [](double n, double s, double T, double V) {
    return n > 0.0 ? n * (s - R * std::log(((n * R) * T) / (V * kStandardPressure))) : 0.0;
  };
  // The charge's entropy, J/K, at T and V.
  auto charge = [&](double T, double V) {
    const double fuel_s = *s0 + R * (((c[kA] * std::log(T / T0) + (2.0 * c[kB]) * (T - T0)) +
                                      (1.5 * c[kC]) * (T * T - T0 * T0)) +
                                     ((4.0 / 3.0) * c[kD]) * (T * T * T - T0 * T0 * T0));
    double S = (term(n_oxygen, speciesEntropy(data, kO2, T), T, V) + term(n_nitrogen, speciesEntropy(data, kN2, T), T, V)) +
               term(n_fuel, fuel_s, T, V);
    if (burned)
      for (int j : kBurnedOnly) S += term(state.x_charge[j] * state.n_charge, speciesEntropy(data, j, T), T, V);
    return S;
  };
  // Compression, P V^k constant, from V1 to V2: T V^(k-1) constant; an
  // isentrope drawn as the curve of that kind through states 1 and 2.
  const double log_ratio = std::log(state.V1 / state.V2);
  const double exponent =
      state.isentropic_compression ? std::log(state.T2 / state.T1) / log_ratio : state.compression_index - 1.0;
  for (int i = 0; i < kCompressionPoints; ++i) {
    const double V = i == kCompressionPoints - 1 ? state.V2 : state.V1 * std::exp(-log_ratio * i / (kCompressionPoints - 1));
    const double T = i == kCompressionPoints - 1 ? state.T2 : state.T1 * std::pow(state.V1 / V, exponent);
    pv.ts.emplace_back(charge(T, V) / mass, T);
  }
  pv.ts_corners[0] = 0;
  pv.ts_corners[1] = pv.ts.size() - 1;
  pv.ts_corners[2] = pv.ts.size();
  for (const ExpansionPoint& point : curve) pv.ts.emplace_back(point.S / mass, point.T);
  pv.ts_corners[3] = pv.ts.size() - 1;
  // The products at bottom dead centre cooled at V1, their composition held.
  const ExpansionPoint& four = curve.back();
  const double S4 = four.S;
  const double S4_six = productEntropy(data, four.products.x, four.products.n, four.T, state.V1);
  for (int i = 1; i <= kCoolingPoints; ++i) {
    const double T = four.T + (state.T1 - four.T) * (static_cast<double>(i) / kCoolingPoints);
    const double S = S4 + (productEntropy(data, four.products.x, four.products.n, T, state.V1) - S4_six);
    pv.ts.emplace_back(S / mass, T);
  }
  pv.ts_corners[4] = pv.ts.size() - 1;
  pv.ts.emplace_back(charge(state.T1, state.V1) / mass, state.T1);
  for (const auto& [s, T] : pv.ts)
    if (!std::isfinite(s) || !std::isfinite(T)) {
      pv.ts.clear();
      return;
    }
}

}  // namespace adiabat
