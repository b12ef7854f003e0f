// The rest of the fuel-air cycle after combustion: the expansion stroke to
// bottom dead centre, the net work, the fuel conversion efficiency and the
// indicated mean effective pressure. Silent: the caller decides what to show.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"
#include "chemistry/six_species_gas.h"
#include "equilibrium/expansion.h"
#include "gas/path.h"
#include "model/model.h"
#include "pass/pass.h"

namespace adiabat {

struct ExpansionOptions {
  // Polytropic index m of the expansion (P V^m constant); isentropic when absent.
  std::optional<double> polytropic_index;
  // With dissociation, the products keep state 3's composition instead of
  // following the equilibrium.
  bool frozen = false;
};

// A point of the P-V curve, and state 4 as the cycle's figures show it: the
// six-species model's record of a state (the full model's states written in
// it, their minor species left out), with the entropy its model gives it on
// the curve (J/K; not a number in state 4 of the figures).
struct ExpansionPoint : ProductState {
  double S = std::numeric_limits<double>::quiet_NaN();
};

enum class CycleVerdict {
  valid,
  combustionNotValid,  // too rich, not converged, not physical, or a rejected root
  noExpansionStroke,   // V3 >= V1
  endNotFound,         // no temperature at V4 satisfies the law
  // The figures were had but cannot be those of an engine:
  efficiencyOutOfRange,  // efficiency not between 0 and 1
  endNotCooler,          // isentropic, and T4 not between 0 and T3
  polytropeTakesHeat,    // the polytrope does more work than the isentrope from state 3
  polytropeGainsHeat,    // no isentrope's end to compare (beyond the data), and U4 - U3 + W34 > 0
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
           verdict == CycleVerdict::endNotCooler || verdict == CycleVerdict::polytropeTakesHeat ||
           verdict == CycleVerdict::polytropeGainsHeat;
  }
};

// A cycle's figures before its expansion, whatever the products: state 4's
// volume (the rest of it not a number), the air-standard efficiencies (the
// cut-off ratio V3/V2 at constant pressure), the charge's exponent, W12 and Q.
// After an isentropic compression W12 is the state's compression_work, and
// no heat enters.
CycleFigures cycleBeforeExpansion(const CycleState& state, const FuelProperties& fuel, double V3);

// One cycle after its combustion, over a product model (gas/path.h): the
// figures, and the expansion they came from.
template <class Products>
struct CycleOf {
  CycleFigures figures;
  bool expanded = false;  // the path was made (the combustion was valid)
  gas::ExpansionPath<Products> path;
  gas::ExpansionEnd<Products> end;
  // With a polytropic expansion: the isentrope's end and work from state 3,
  // which the polytrope is judged against.
  gas::ExpansionEnd<Products> isentropic_end;
};

// State 4 and the cycle's figures of a finished combustion pass whose
// products, `products`, ended combustion at state3 (V3 is V2 at constant
// volume); combustion_valid is the pass's own verdict. The one pipeline of
// every product model: W12 to W_net, the efficiency, the IMEP, the
// air-standard figures, the verdicts and notes. Figures that cannot be had
// are NaN.
template <class Products>
CycleOf<Products> cycleFigures(const CycleState& state, const FuelProperties& fuel, const Products& products,
                               const typename Products::State& state3, bool combustion_valid,
                               const ExpansionOptions& options = {},
                               typename Products::Observer* observer = nullptr);

// `points` states (at least 2) from V3 to V4, evenly spaced in ln V, both
// ends included, the last state 4, each with its entropy by the model; empty
// when the cycle has no expansion stroke or state 4, or a state is not found.
// Meant for a cycle whose figures are valid.
constexpr int kExpansionCurvePoints = 40;
template <class Products>
std::vector<ExpansionPoint> expansionCurve(const CycleOf<Products>& cycle, int points = kExpansionCurvePoints);

extern template CycleOf<SixSpeciesProducts> cycleFigures(const CycleState&, const FuelProperties&,
                                                         const SixSpeciesProducts&, const ProductState&, bool,
                                                         const ExpansionOptions&, ExpansionObserver*);
extern template CycleOf<equilibrium::FullProducts> cycleFigures(const CycleState&, const FuelProperties&,
                                                                const equilibrium::FullProducts&,
                                                                const equilibrium::Equilibrium&, bool,
                                                                const ExpansionOptions&,
                                                                equilibrium::EquilibriumObserver*);
extern template std::vector<ExpansionPoint> expansionCurve(const CycleOf<SixSpeciesProducts>&, int);
extern template std::vector<ExpansionPoint> expansionCurve(const CycleOf<equilibrium::FullProducts>&, int);

// A finished six-species pass's products and its state 3 as the expansion
// starts from it (V3 = V2 at constant volume). `fuel` is the products' fuel
// (productsFuel of the pass's charge), which the products point to: it
// outlives them.
SixSpeciesProducts sixSpeciesProducts(const CycleState& state, const FuelProperties& fuel,
                                      const SpeciesData& species);
ProductState stateThree(const CycleState& state);

// Its expansion path.
SixSpeciesPath expansionPath(const CycleState& state, const FuelProperties& fuel, const SpeciesData& species,
                             const ExpansionOptions& options = {});

// The ideal pumping loop of a cycle whose intake stroke is at P1 and exhaust
// stroke at P_exhaust: W_pump = (P_e - P1) (V1 - V2), a loss when positive
// (a throttled intake), a gain when the intake is boosted; and the cycle's
// figures net of it, over the same Q and swept volume. Not a number where
// the cycle's figures were not had.
struct PumpingLoop {
  double W_pump = CycleFigures::kNone;  // J
  double pmep = CycleFigures::kNone;    // Pa: P_e - P1
  double pmep_bar = CycleFigures::kNone;
  double W_net = CycleFigures::kNone;  // J: W_net - W_pump
  double efficiency_net = CycleFigures::kNone;
  double imep_net = CycleFigures::kNone;  // Pa: (W_net - W_pump) / (V1 - V2)
  double imep_net_bar = CycleFigures::kNone;
};
PumpingLoop pumpingLoop(const CycleState& state, const CycleFigures& figures, double P_exhaust);

// The composition the options ask for.
inline gas::Composition expansionComposition(const ExpansionOptions& options) {
  return options.frozen ? gas::Composition::frozen : gas::Composition::shifting;
}

// The verdict's text, the note of a compression that takes in heat (the
// efficiency it overstates named only where there is one) and the note of Kp
// held below the table, "; "-separated; empty when there is nothing to say.
std::string cycleNotes(const CycleFigures& figures);

}  // namespace adiabat
