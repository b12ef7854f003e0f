// Combustion chemistry: mixture properties, complete-combustion products,
// equilibrium constants and the dissociation equilibrium.
#pragma once

#include <optional>

#include "numeric/bisection.h"
#include "chemistry/species.h"
#include "model/model.h"

namespace adiabat {

// The standard pressure of the equilibrium constants and of the entropies, Pa.
constexpr double kStandardPressure = 101300.0;

// kmol of N2 the air brings with each kmol of O2.
constexpr double kNitrogenPerOxygen = single(3.76f);

// The CO2 amount taken for a rejected root of the dissociation equation, as a
// share of the carbon atoms.
constexpr double kRejectedRootShare = single(0.99f);

// QUART takes at most this many Newton steps, then bisects.
constexpr int kQuartMaxSteps = 100;

// A gas mixture: mole fractions and amount (kmol).
struct Mixture {
  SpeciesVector x{};
  double n = 0.0;
};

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

// The temperature range the tables cover, K.
inline double kpTableLowestT() { return kKpTables.temperature[0]; }
inline double kpTableHighestT() { return kKpTables.temperature[kKpPoints - 1]; }

// Linear interpolation in an ascending table of n points. index is 1-based
// (point 1 is xtab[0]): on entry the point the forward search starts from,
// on return the left end of the interval used.
void INTANG(const double* xtab, const double* ytab, int n, double x, double& y, int& index);

struct KpValues {
  double ln_kp1;
  double ln_kp2;
  double kp1;
  double kp2;
  // Where the values come from: interpolated in the interval whose left
  // point (1-based) is `point`, or, when `held`, taken at `point` itself, the
  // table's first or last point. 0 when T is not a number.
  int point = 0;
  bool held = false;
};

// Both equilibrium constants at temperature T.
KpValues lookupKp(double T);

// Sees the steps of a dissociation solution, for a trace. PAREQ6 asks its
// report for one once per call; without one, nothing of this is gathered.
class DissociationObserver;

// Newton's method on coef[0]*z^4 + ... + coef[4], from start; an observer, if
// given, sees every iterate and its step.
void QUART(const double coef[5], double& root, double start);
void QUART(const double coef[5], double& root, double start, DissociationObserver& observer);

// Root of the quartic in [0, nC] by bisection, when the quartic changes sign
// there; nothing otherwise.
std::optional<double> bracketedQuarticRoot(const double coef[5], double nC);

// The dissociation balance written in the CO amount y, with z = nC - y the CO2
// amount: F(y) = ((2 z y^2 + 4 z^2 / kp2_factor) - 2 oxygen_surplus y^2)
// (kp1_term z + nC) - nH y^3. It is positive at y = 0 and -(2 oxygen_surplus +
// nH) nC^3 at y = nC, and stays well conditioned where CO is scarce, where the
// quartic in the CO2 amount does not.
struct CarbonMonoxideBalance {
  double nC;
  double nH;
  double oxygen_surplus;
  double kp2_factor;
  double kp1_term;
  double nO = 0.0;  // the fuel's own oxygen atoms

  double operator()(double y) const {
    const double z = nC - y;
    const double yy = y * y;
    const double t1 = (2.0 * z) * yy;
    const double t2 = (4.0 * (z * z)) / kp2_factor;
    const double t3 = (2.0 * oxygen_surplus) * yy;
    return ((t1 + t2) - t3) * (kp1_term * z + nC) - nH * (yy * y);
  }
};

// The CO amount in [0, nC] where the balance changes sign, by bisection to
// adjacent doubles; nothing when the constants are not finite and positive as
// needed or the balance does not fall from above 0 at y = 0 to below 0 at y =
// nC. This one evaluates the balance at every midpoint;
// bracketedCarbonMonoxide gives the same amount to the bit with a few.
std::optional<double> bisectedCarbonMonoxide(const CarbonMonoxideBalance& balance);

// bisectedCarbonMonoxide's amount to the bit, by Newton's method and the
// bisection replayed next to its root (the trail's way below, from a fresh
// trail), or the bisection itself where the replay cannot vouch for a sign.
std::optional<double> bracketedCarbonMonoxide(const CarbonMonoxideBalance& balance);

// What a search that solves the balance again and again at nearby
// temperatures keeps between its solutions: the last CO amount and the
// brackets its bisection went through.
struct CarbonMonoxideTrail {
  double y = 0.0;  // 0: none yet
  BisectionPath path;
  // Where a shifting equilibrium on the trail was last solved, and dy/dT there.
  double T = 0.0;
  double slope = 0.0;
};

// The same amount to the bit, found faster from the last one on `trail`
// (any trail will do; a fresh one saves the least), which it extends.
std::optional<double> bracketedCarbonMonoxide(const CarbonMonoxideBalance& balance, CarbonMonoxideTrail& trail);

// A root PAREQ6 rejected, and the CO2 amount it goes on with instead.
struct RejectedRoot {
  double T;
  KpValues kp;
  double root;        // the root QUART returned
  double coef[5];     // the quartic
  double nC;
  double substitute;  // nC * kRejectedRootShare
};

// What PAREQ6 meets, for whoever drives it to show; PAREQ6 itself writes
// nothing and goes on when the report returns.
class DissociationReport {
 public:
  virtual ~DissociationReport() = default;
  // T lies outside the range of the equilibrium tables.
  virtual void outOfRange(double T) = 0;
  // QUART's root lies outside [0, nC] or is not a number, and the balance in
  // the CO amount brackets no root either.
  virtual void rejectedRoot(const RejectedRoot& rejected) = 0;
  // Who sees each step of the solution; nobody unless one is set.
  DissociationObserver* dissociationObserver() const { return dissociation_observer_; }

 protected:
  void setDissociationObserver(DissociationObserver* observer) { dissociation_observer_ = observer; }

 private:
  DissociationObserver* dissociation_observer_ = nullptr;
};

// Which CO2 amount PAREQ6 went on with.
enum class RootRule {
  accepted,             // QUART's root: in [0, nC], the oxygen balance kept
  bracketedOutside,     // QUART's root outside [0, nC]: the bracketed CO amount
  bracketedUnbalanced,  // QUART's root loses oxygen: the bracketed CO amount
  rejected,             // outside [0, nC], nothing bracketed: nC * kRejectedRootShare
  keptUnbalanced,       // in [0, nC] but unbalanced, nothing bracketed: QUART's root
  carbonFree,           // no carbon: the water equilibrium alone
};

// Products with dissociation at temperature T and volume V. QUART's root is
// taken when it lies in [0, nC] and keeps the oxygen balance; otherwise the CO
// amount bracketed by CarbonMonoxideBalance; only when neither exists is a
// root outside [0, nC] reported and replaced by nC * kRejectedRootShare.
// nprod is that of the charge's n_fuel kmol of fuel (1 in every pass
// without burned gas), as PRDCTS's is; the observer sees the solution per
// kmol of fuel.
RootRule PAREQ6(const FuelProperties& fuel, double T, double V, double phi, DissociationReport& report,
            SpeciesVector& products, double& nprod);

// One dissociation solution as PAREQ6 reached it.
struct DissociationSolution {
  double T = 0.0, V = 0.0, phi = 0.0;
  KpValues kp{};
  double kp2_factor = 0.0;
  double oxygen_surplus = 0.0;
  double kp1_term = 0.0;
  double coef[5] = {};     // the quartic; zeros for a fuel without carbon
  double quart_root = 0.0;  // what QUART returned; not a number without carbon
  RootRule rule = RootRule::accepted;
  ProductAmounts amounts{};
  double nprod = 0.0;
};

class DissociationObserver {
 public:
  virtual ~DissociationObserver() = default;
  // QUART's iterate x and its Newton step (the next iterate is x - step).
  virtual void quartStep(double x, double step) = 0;
  // The solution PAREQ6 returns, once per call.
  virtual void solved(const DissociationSolution& solution) = 0;
};

// Products in shifting equilibrium at T and V: PAREQ6's amounts with the CO
// amount the bisection of CarbonMonoxideBalance gives on [0, nC], which keeps
// every element balance and varies smoothly with T (QUART is not used, nothing
// is reported). A carbon-free fuel takes PAREQ6's water equilibrium. Nothing
// when no CO amount is bracketed (except at the richest ratio, where the
// balance is 0 at y = nC and all carbon is CO) or an amount comes out negative
// or not a number.
std::optional<Mixture> shiftingEquilibrium(const FuelProperties& fuel, double T, double V, double phi);

// Standard entropies of the six product species at 298.15 K and the standard
// pressure, J/(kmol K), in SpeciesVector order. The CO and H2 values are set so
// that the entropies agree with the equilibrium-constant tables. They belong to
// the entropy, not to the original model's data: held as the doubles nearest
// the decimals, not as single-precision values.
constexpr double kEntropyReferenceTemperature = 298.15;  // K, a double like the entropies
constexpr double kStandardEntropy[kHC] = {213790.0, 197016.0, 188830.0, 131203.0, 205150.0, 191610.0};

// The fuel vapour's molar entropy at 298.15 K and the standard pressure as
// the entropy takes it: the table holds none, and the entropy of a charge of
// fixed composition (its isentrope) does not depend on it.
constexpr double kFuelReferenceEntropy = 0.0;

// Molar entropy of species j at T and the standard pressure, J/(kmol K), from
// the table's cp = R (a + 2 b T + 3 c T^2 + 4 d T^3): of a product species
// (CO2 to N2) from its standard entropy, of the fuel vapour (HC) from
// kFuelReferenceEntropy.
double speciesEntropy(const SpeciesData& data, int j, double T);

// sum of x_j s_j(T) over CO2 to N2 at the standard pressure, J/(kmol K): a
// mixture's entropy per kmol less its mixing and pressure terms.
double standardEntropy(const SpeciesData& data, const SpeciesVector& x, double T);

// Entropy (J/K) of n kmol of a mixture with fractions x at T and V:
// sum of n_j (s_j(T) - R ln(n_j R T / (V p0))); a species with no amount
// contributes nothing (products hold no HC; a charge's fuel vapour enters
// from kFuelReferenceEntropy).
double productEntropy(const SpeciesData& data, const SpeciesVector& x, double n, double T, double V);


// What a search along T asks of the shifting equilibrium: products and
// entropy to the bit as shiftingEquilibrium and productEntropy give them, or,
// for a Newton step, nearly (the CO amount from Newton's method alone) with
// the entropy's derivative in T.
enum class ShiftingPurpose { exact, newtonStep };

// The products in shifting equilibrium at T and V and their entropy, the CO
// amount found from `trail`, which it extends. For a Newton step, also dS/dT
// at fixed V along the equilibrium (for a fuel without carbon, with its water
// equilibrium held). Nothing where shiftingEquilibrium gives nothing.
struct ShiftingEntropy {
  Mixture products;
  double S = 0.0;      // J/K
  double dS_dT = 0.0;  // J/K^2, for a Newton step
};
std::optional<ShiftingEntropy> shiftingEntropy(const FuelProperties& fuel, const SpeciesData& data, double T, double V,
                                               double phi, CarbonMonoxideTrail& trail, ShiftingPurpose purpose);

}  // namespace adiabat
