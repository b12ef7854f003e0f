// What the chemistry's tests share: fuels by their formula, amounts from
// fractions, relative comparisons, a report that records PAREQ6's, and a
// dissociation case with the balances and equilibria it must keep.
#pragma once

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chemistry/chemistry.h"
#include "chemistry/dissociation.h"

namespace adiabat::chemistry_cases {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

inline FuelProperties makeFuel(double nC, double nH, double s) {
  FuelProperties fuel;
  fuel.carbon_atoms = nC;
  fuel.hydrogen_atoms = nH;
  fuel.stoich_o2 = s;
  fuel.n_fuel = 1.0;
  return fuel;
}

const FuelProperties kMethane = makeFuel(1.0, 4.0, 2.0);
const FuelProperties kOctane = makeFuel(8.0, 18.0, 12.5);
const FuelProperties kHydrogen = makeFuel(0.0, 2.0, 0.5);

// A fuel as a parameter prints as its formula.
inline void printFuel(const FuelProperties& fuel, std::ostream* os) {
  *os << 'C' << fuel.carbon_atoms << " H" << fuel.hydrogen_atoms;
}

// Species amounts (kmol) from fractions and the total.
inline SpeciesVector amountsOf(const SpeciesVector& x, double n) {
  SpeciesVector a;
  for (int i = 0; i < kSpeciesCount; ++i) a[i] = x[i] * n;
  return a;
}

// |actual - expected| within tol of scale (the expected value unless given).
inline void expectRelative(double actual, double expected, double tol, double scale, const char* what) {
  EXPECT_LE(std::fabs(actual - expected), tol * std::fabs(scale))
      << what << ": actual " << actual << ", expected " << expected;
}
inline void expectRelative(double actual, double expected, double tol, const char* what) {
  expectRelative(actual, expected, tol, expected, what);
}

// A report that records what PAREQ6 tells it.
class RecordingReport : public DissociationReport {
 public:
  void outOfRange(double T) override { out_of_range.push_back(T); }
  void rejectedRoot(const RejectedRoot& rejected) override { rejections.push_back(rejected); }

  std::vector<double> out_of_range;
  std::vector<RejectedRoot> rejections;
};

// A number for a test's name: "1099_9", "Minus50", "PlusInfinity".
inline std::string nameOf(double value) {
  if (std::isinf(value)) return value < 0 ? "MinusInfinity" : "PlusInfinity";
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::fabs(value));
  std::string name = value < 0 ? "Minus" : "";
  for (const char* c = text; *c; ++c) name += (*c == '.') ? '_' : *c;
  return name;
}

const double k376 = single(3.76f);

struct DissociationCase {
  const char* name;
  FuelProperties fuel;
  double phi;
  double T;
  double V;
  RootRule rule = RootRule::accepted;
};
inline void PrintTo(const DissociationCase& c, std::ostream* os) {
  *os << c.name << ": ";
  printFuel(c.fuel, os);
  *os << " at phi " << c.phi << ", " << c.T << " K, " << c.V << " m3";
}

const FuelProperties kPetrol = makeFuel(8.0, 17.0, 12.25);
const FuelProperties kBenzene = makeFuel(6.0, 6.0, 7.5);

inline double oxygenIn(const FuelProperties& fuel, double phi) {
  return ((fuel.carbon_atoms + 0.25 * fuel.hydrogen_atoms) * 2.0) / phi;
}

// The four element balances, to 1e-12 of what enters.
inline void expectElementBalances(const FuelProperties& fuel, double phi, const SpeciesVector& a) {
  const double nC = fuel.carbon_atoms, nH = fuel.hydrogen_atoms;
  expectRelative(a[kCO2] + a[kCO], nC, 1e-12, "C balance");
  expectRelative(2.0 * a[kH2O] + 2.0 * a[kH2], nH, 1e-12, "H balance");
  expectRelative(2.0 * a[kCO2] + a[kCO] + a[kH2O] + 2.0 * a[kO2], oxygenIn(fuel, phi), 1e-12, "O balance");
  expectRelative(a[kN2], (nC + 0.25 * nH) * k376 / phi, 1e-12, "N2");
}

// Both equilibria, as the amounts of H2 and O2 they call for, within
// tol_h2 and 1e-12 of the oxygen brought in.
inline void expectEquilibria(const DissociationCase& c, const SpeciesVector& a, double tol_h2) {
  const KpValues kp = lookupKp(c.T);
  const double atm = c.fuel.n_fuel * R * c.T / (c.V * 101300.0);  // partial pressure per kmol
  const double oxygen = oxygenIn(c.fuel, c.phi);
  const double h2 = kp.kp1 * a[kCO] * a[kH2O] / a[kCO2];
  const double root_o2 = a[kCO2] / (a[kCO] * kp.kp2);
  expectRelative(a[kH2], h2, tol_h2, oxygen, "H2 by KP1");
  expectRelative(a[kO2], root_o2 * root_o2 / atm, 1e-12, oxygen, "O2 by KP2");
}

// PAREQ6 on a case, with its amounts, the rule taken and what it reported.
struct Dissociated {
  SpeciesVector x;
  double nprod = 0.0;
  SpeciesVector amounts;
  RootRule rule;
  RecordingReport report;

  explicit Dissociated(const DissociationCase& c) {
    rule = PAREQ6(c.fuel, c.T, c.V, c.phi, report, x, nprod);
    amounts = amountsOf(x, nprod);
  }
};

}  // namespace adiabat::chemistry_cases
