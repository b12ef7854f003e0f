// The rest of the fuel-air cycle after combustion: the expansion stroke to
// bottom dead centre, the net work, the fuel conversion efficiency and the
// indicated mean effective pressure. Silent: the caller decides what to show.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"
#include "pass/pass.h"
#include "model/model.h"

namespace adiabat {

struct ExpansionOptions {
  // Polytropic index m of the expansion (P V^m constant); isentropic when absent.
  std::optional<double> polytropic_index;
  // With dissociation, the products keep state 3's composition instead of
  // following the equilibrium.
  bool frozen = false;
};

// The products during expansion: complete combustion without dissociation;
// with it, shifting equilibrium or state 3's composition held.
enum class ExpansionProducts { complete, shifting, frozen };

// One state on the expansion.
struct ExpansionPoint {
  double V = 0.0;  // m^3
  double P = 0.0;  // Pa
  double T = 0.0;  // K
  Mixture products;
  // J/K, where the expansion knows it (the full equilibrium's states); NaN elsewhere.
  double S = std::numeric_limits<double>::quiet_NaN();
};

// Sees every temperature the search for a state on the expansion tries, with
// the residual there: S - S3 (J/K) on an isentrope, n R T - P V (J) on a polytrope.
class ExpansionObserver {
 public:
  virtual ~ExpansionObserver() = default;
  virtual void tried(double V, double T, double residual) = 0;
};

// The start of the expansion (state 3 as reported) and the law it follows.
// Refers to the fuel and the species table it was made from.
struct ExpansionPath {
  const FuelProperties* fuel = nullptr;
  const SpeciesData* species = nullptr;
  double phi = 0.0;
  ExpansionProducts products = ExpansionProducts::complete;
  std::optional<double> polytropic_index;
  double T3 = 0.0;  // K
  double V3 = 0.0;  // m^3: V2 at constant volume
  double P3 = 0.0;  // Pa
  Mixture products3;  // the products of the last evaluation of the combustion
  double S3 = 0.0;    // J/K, of products3 at T3 and V3
  double U3 = 0.0;    // J, of products3 at T3
  double V4 = 0.0;    // m^3: V1, bottom dead centre
};

// The path of a finished combustion pass (after solveCombustion).
ExpansionPath expansionPath(const CycleState& state, const FuelProperties& fuel, const SpeciesData& species,
                            const ExpansionOptions& options = {});

// The state at volume V on the path, its temperature found by bisection to
// adjacent doubles; nothing when it is not bracketed.
std::optional<ExpansionPoint> expansionState(const ExpansionPath& path, double V,
                                             ExpansionObserver* observer = nullptr);

// `points` states (at least 2) from V3 to V4, evenly spaced in ln V, both ends
// included, the last one state 4 itself; empty when there is no expansion
// stroke or a state is not found. Meant for a cycle whose figures are valid.
constexpr int kExpansionCurvePoints = 40;
std::vector<ExpansionPoint> expansionCurve(const ExpansionPath& path, int points = kExpansionCurvePoints,
                                           ExpansionObserver* observer = nullptr);

enum class CycleVerdict {
  valid,
  combustionNotValid,  // too rich, not converged, not physical, or a rejected root
  noExpansionStroke,   // V3 >= V1
  endNotFound,         // no temperature at V4 satisfies the law
  // The figures were had but cannot be those of an engine:
  efficiencyOutOfRange,  // efficiency not between 0 and 1
  endNotCooler,          // isentropic, and T4 not between 0 and T3
  polytropeTakesHeat,    // the polytrope does more work than the isentrope from state 3
};

// The verdict in words, for a row's notes; empty for a valid cycle.
const char* cycleVerdictText(CycleVerdict verdict);

// The efficiency of the air-standard cycle with heat capacity ratio 1.4 at
// compression ratio r and cut-off ratio rc: Otto when rc is 1, else Diesel,
// 1 - r^(1-g) (rc^g - 1) / (g (rc - 1)).
double airStandardEfficiency(double r, double rc);

// The figures of one cycle; NaN where they cannot be had.
struct CycleFigures {
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

  CycleVerdict verdict = CycleVerdict::combustionNotValid;
  bool kp_held = false;  // a shifting-equilibrium expansion ended below the Kp table's lowest temperature
  ExpansionPoint state4;  // V4 = V1
  double P4_bar = kNone;
  double S3 = kNone, U3 = kNone, U4 = kNone;  // J/K, J, J (U4 = n4 u(T4))
  // J: compression work done on the charge, combustion, expansion, net.
  double W12 = kNone, W23 = kNone, W34 = kNone, W_net = kNone;
  double Q = kNone;           // J: n_fuel molar_mass lcv 1000
  double efficiency = kNone;  // W_net / Q
  double imep = kNone;        // Pa: W_net / (V1 - V2)
  double imep_bar = kNone;
  double efficiency_otto = kNone;  // 1 - r^(1 - 1.4)
  // The matching air-standard cycle: Otto at constant volume, Diesel with the
  // pass's cut-off ratio V3/V2 at constant pressure.
  double efficiency_air_standard = kNone;
  // The charge's isentropic exponent (cv + R) / cv at T2; a compression index
  // above it means heat enters during compression, which Q does not count.
  double charge_gamma = kNone;
  bool compression_takes_heat = false;

  bool valid() const { return verdict == CycleVerdict::valid; }
  // Whether state 4 and the figures were had, sound or not.
  bool had() const {
    return verdict == CycleVerdict::valid || verdict == CycleVerdict::efficiencyOutOfRange ||
           verdict == CycleVerdict::endNotCooler || verdict == CycleVerdict::polytropeTakesHeat;
  }
};

// A cycle's figures before its expansion, whatever the products: state 4's
// volume (the rest of it not a number), the air-standard efficiencies (the
// cut-off ratio V3/V2 at constant pressure), the charge's exponent, W12 and Q.
CycleFigures cycleBeforeExpansion(const CycleState& state, const FuelProperties& fuel, double V3);

// State 4 and the cycle's figures for a finished combustion pass; combustion_valid
// is the pass's own verdict. Figures that cannot be had are NaN.
CycleFigures cycleFigures(const CycleState& state, const FuelProperties& fuel, const SpeciesData& species,
                          bool combustion_valid, const ExpansionOptions& options = {},
                          ExpansionObserver* observer = nullptr);

// The verdict's text, the note of a compression that takes in heat (the
// efficiency it overstates named only where there is one) and the note of Kp
// held below the table, "; "-separated; empty when there is nothing to say.
std::string cycleNotes(const CycleFigures& figures);

}  // namespace adiabat
