// Combustion chemistry: mixture properties, complete-combustion products,
// equilibrium constants and the dissociation equilibrium.
#pragma once

#include "chemistry/species.h"
#include "fuel/fuel_properties.h"

namespace adiabat {

// Molar cv (J/(kmol K)) and molar internal energy (J/kmol) of mixture x at T.
void PROPS(const SpeciesData& data, const SpeciesVector& x, double T, double& cv, double& u);

// Products of complete combustion at equivalence ratio phi: mole fractions and kmol.
void PRDCTS(const FuelProperties& fuel, double phi, SpeciesVector& products, double& nprod);

// Natural logarithms of KP1 (CO + H2O <=> CO2 + H2) and KP2 (CO + 1/2 O2 <=> CO2).
constexpr int kKpPoints = 26;
struct KpTables {
  double temperature[kKpPoints];
  double ln_kp1[kKpPoints];
  double ln_kp2[kKpPoints];
};
extern const KpTables kKpTables;

// Linear interpolation in an ascending table of n points. index is 1-based
// (point 1 is xtab[0]): on entry the point the forward search starts from,
// on return the left end of the interval used.
void INTANG(const double* xtab, const double* ytab, int n, double x, double& y, int& index);

struct KpValues {
  double ln_kp1;
  double ln_kp2;
  double kp1;
  double kp2;
};

// Both equilibrium constants at temperature T.
KpValues lookupKp(double T);

// Newton's method on coef[0]*z^4 + ... + coef[4], from start.
void QUART(const double coef[5], double& root, double start);

// Root of f in [a, b] by bisection, where f(a) and f(b) have strictly
// opposite signs (the caller checks).
double bisect(double (*f)(double, const void*), const void* context, double a, double b);

// Root of the quartic in [0, nC] by bisection, when the quartic changes sign
// there; found is false otherwise.
double bracketedQuarticRoot(const double coef[5], double nC, bool& found);

// What PAREQ6 met, for whoever drives it to report and decide.
struct RejectedRoot {
  double T;
  KpValues kp;
  double root;     // the root QUART returned
  double coef[5];  // the quartic
  double nC;
};

class DissociationReport {
 public:
  virtual ~DissociationReport() = default;
  // T lies outside the range of the equilibrium tables.
  virtual void outOfRange(double T) = 0;
  // The root lies outside [0, nC] or is not a number; returns the root to go on with.
  virtual double rejectedRoot(const RejectedRoot& rejected) = 0;
};

// Products with dissociation at temperature T and volume V.
void PAREQ6(const FuelProperties& fuel, double T, double V, double phi, DissociationReport& report,
            SpeciesVector& products, double& nprod);

}  // namespace adiabat
