// The cycle after combustion over any product model: the expansion from
// state 3 to bottom dead centre, the work, efficiency and mean effective
// pressure, the verdicts and the P-V curve.
#include "expansion/expansion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "text/numbers.h"

namespace adiabat {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Ratio of heat capacities of the air-standard cycle the efficiency is set
// beside. A constant of that comparison, not of the model's data: a plain double.
constexpr double kAirStandardGamma = 1.4;

// The air-standard efficiency with r^(1-g) already taken.
double airStandardEfficiencyFrom(double r_power, double rc) {
  const double g = kAirStandardGamma;
  if (rc == 1.0) return 1.0 - r_power;
  return 1.0 - (r_power * (std::pow(rc, g) - 1.0)) / (g * (rc - 1.0));
}

}  // namespace

double airStandardEfficiency(double r, double rc) {
  return airStandardEfficiencyFrom(std::pow(r, 1.0 - kAirStandardGamma), rc);
}

const char* cycleVerdictText(CycleVerdict verdict) {
  switch (verdict) {
    case CycleVerdict::valid:
      return "";
    case CycleVerdict::combustionNotValid:
      return "no cycle: the end of combustion is not a sound state";
    case CycleVerdict::noExpansionStroke:
      return "no expansion stroke: V3 >= V1";
    case CycleVerdict::endNotFound:
      return "end of expansion not found";
    case CycleVerdict::efficiencyOutOfRange:
      return "not an engine's cycle: the efficiency is not between 0 and 1";
    case CycleVerdict::endNotCooler:
      return "not an engine's cycle: T4 is not between 0 and T3";
    case CycleVerdict::polytropeTakesHeat:
      return "not an engine's cycle: the polytropic expansion does more work than the isentropic one from state 3, "
             "so it takes in heat";
    case CycleVerdict::polytropeGainsHeat:
      return "not an engine's cycle: the polytropic expansion takes in heat (U4 - U3 + W34 > 0; the isentropic one "
             "from state 3 leaves the data)";
  }
  return "";
}

CycleFigures cycleBeforeExpansion(const CycleState& state, const FuelProperties& fuel, double V3) {
  CycleFigures f;
  f.state4.V = state.V1;
  f.state4.P = kNaN;
  f.state4.T = kNaN;
  f.state4.products.x.fill(kNaN);
  f.state4.products.n = kNaN;

  const double r = state.compression_ratio;
  const double k = state.compression_index;
  const double r_power = std::pow(r, 1.0 - kAirStandardGamma);
  f.efficiency_otto = 1.0 - r_power;
  f.efficiency_air_standard =
      state.constant_pressure ? airStandardEfficiencyFrom(r_power, V3 / state.V2) : f.efficiency_otto;
  f.charge_gamma = (state.cv_charge + R) / state.cv_charge;
  f.compression_takes_heat = !state.isentropic_compression && k > f.charge_gamma;
  if (state.isentropic_compression)
    f.W12 = state.compression_work;
  else if (k == 1.0)
    f.W12 = (state.P1 * state.V1) * std::log(r);
  else
    f.W12 = (state.P2 * state.V2 - state.P1 * state.V1) / (k - 1.0);
  f.Q = ((fuel.n_fuel * fuel.molar_mass) * fuel.lcv) * 1000.0;
  return f;
}

namespace {

ExpansionPoint curvePoint(const ProductState& state) { return {state}; }

// A full state in the six species' record: their fractions of the whole.
ExpansionPoint curvePoint(const equilibrium::Equilibrium& state) {
  namespace eq = equilibrium;
  ExpansionPoint point;
  point.V = state.V;
  point.P = state.P;
  point.T = state.T;
  const int six[] = {eq::kCO2, eq::kCO, eq::kH2O, eq::kH2, eq::kO2, eq::kN2};
  for (int k = kCO2; k <= kN2; ++k) point.products.x[k] = state.n[six[k]] / state.n_total;
  point.products.n = state.n_total;
  return point;
}

// Whether figures that were had can be those of an engine.
template <class Products>
CycleVerdict engineVerdict(CycleOf<Products>& cycle) {
  const CycleFigures& f = cycle.figures;
  const gas::ExpansionPath<Products>& path = cycle.path;
  if (path.polytropic_index) {
    cycle.isentropic_end = gas::expansionEnd(gas::isentropeOf(path));
    if (cycle.isentropic_end.found) {
      // Beyond rounding: a polytrope with the gas's own exponent is the isentrope.
      const double W_isentropic = cycle.isentropic_end.W34;
      if (f.W34 > W_isentropic + 1e-9 * std::fabs(W_isentropic)) return CycleVerdict::polytropeTakesHeat;
    } else if ((f.U4 - f.U3) + f.W34 > 1e-9 * std::fabs(f.W34)) {
      // No isentrope's end to compare with (it leaves the data): the first
      // law's heat into the polytrope, Q34 = U4 - U3 + W34.
      return CycleVerdict::polytropeGainsHeat;
    }
  } else if (!(f.state4.T > 0.0 && f.state4.T < path.state3.T)) {
    return CycleVerdict::endNotCooler;
  }
  if (!(f.efficiency > 0.0 && f.efficiency < 1.0)) return CycleVerdict::efficiencyOutOfRange;
  return CycleVerdict::valid;
}

}  // namespace

template <class Products>
CycleOf<Products> cycleFigures(const CycleState& state, const FuelProperties& fuel, const Products& products,
                               const typename Products::State& state3, bool combustion_valid,
                               const ExpansionOptions& options, typename Products::Observer* observer) {
  CycleOf<Products> cycle;
  CycleFigures& f = cycle.figures;
  f = cycleBeforeExpansion(state, fuel, state3.V);
  if (!combustion_valid) {
    f.verdict = CycleVerdict::combustionNotValid;
    return cycle;
  }
  cycle.path = gas::expansionPath(products, state3, state.V1, expansionComposition(options), options.polytropic_index);
  cycle.expanded = true;
  const gas::ExpansionPath<Products>& path = cycle.path;
  f.S3 = path.S3;
  f.U3 = path.U3;
  f.W23 = state.constant_pressure ? state3.P * (state3.V - state.V2) : 0.0;
  if (!(state3.V < path.V4)) {
    f.verdict = CycleVerdict::noExpansionStroke;
    return cycle;
  }
  cycle.end = gas::expansionEnd(path, Products::chainFromState3(path), observer);
  if (!cycle.end.found) {
    f.verdict = CycleVerdict::endNotFound;
    return cycle;
  }
  const typename Products::State& s4 = cycle.end.state4;
  f.state4 = curvePoint(s4);
  f.state4.V = state.V1;
  f.P4_bar = displayBar(s4.P);
  f.U4 = cycle.end.U4;
  f.W34 = cycle.end.W34;
  f.W_net = (f.W34 + f.W23) - f.W12;
  f.efficiency = f.W_net / f.Q;
  f.imep = f.W_net / (state.V1 - state.V2);
  f.imep_bar = displayBar(f.imep);
  f.kp_held = Products::heldBelowData(path, s4);
  f.verdict = engineVerdict(cycle);
  return cycle;
}

template <class Products>
std::vector<ExpansionPoint> expansionCurve(const CycleOf<Products>& cycle, int points) {
  std::vector<ExpansionPoint> curve;
  const gas::ExpansionPath<Products>& path = cycle.path;
  const double V3 = path.state3.V;
  if (!cycle.expanded || !cycle.end.found || !(V3 < path.V4)) return curve;
  const int count = points < 2 ? 2 : points;
  const double log_ratio = std::log(path.V4 / V3);
  curve.reserve(count);
  typename Products::Chain chain{};
  for (int i = 0; i < count; ++i) {
    const bool first = i == 0, last = i == count - 1;
    if (Products::kCurveEndsKnown && (first || last)) {
      const typename Products::State& known = first ? path.state3 : cycle.end.state4;
      curve.push_back(curvePoint(known));
      curve.back().S = Products::entropy(path.products, known);
      if (last) curve.back().V = path.V4;
      continue;
    }
    const double V = first ? V3 : last ? path.V4 : V3 * std::exp(log_ratio * i / (count - 1));
    const std::optional<typename Products::State> state = gas::stateOnPath(path, V, chain);
    if (!state || !Products::found(*state)) return {};
    curve.push_back(curvePoint(*state));
    curve.back().S = Products::entropy(path.products, *state);
  }
  return curve;
}

template CycleOf<SixSpeciesProducts> cycleFigures(const CycleState&, const FuelProperties&, const SixSpeciesProducts&,
                                                  const ProductState&, bool, const ExpansionOptions&,
                                                  ExpansionObserver*);
template CycleOf<equilibrium::FullProducts> cycleFigures(const CycleState&, const FuelProperties&,
                                                         const equilibrium::FullProducts&,
                                                         const equilibrium::Equilibrium&, bool,
                                                         const ExpansionOptions&, equilibrium::EquilibriumObserver*);
template std::vector<ExpansionPoint> expansionCurve(const CycleOf<SixSpeciesProducts>&, int);
template std::vector<ExpansionPoint> expansionCurve(const CycleOf<equilibrium::FullProducts>&, int);

SixSpeciesProducts sixSpeciesProducts(const CycleState& state, const FuelProperties& fuel,
                                      const SpeciesData& species) {
  return {&fuel, &species, state.phi, state.dissociation};
}

ProductState stateThree(const CycleState& state) {
  ProductState s3;
  s3.T = state.T3;
  s3.V = state.constant_pressure ? state.V3 : state.V2;
  s3.P = state.P3;
  s3.products.x = state.x_products;
  s3.products.n = state.n_products;
  return s3;
}

SixSpeciesPath expansionPath(const CycleState& state, const FuelProperties& fuel, const SpeciesData& species,
                             const ExpansionOptions& options) {
  return gas::expansionPath(sixSpeciesProducts(state, fuel, species), stateThree(state), state.V1,
                            expansionComposition(options), options.polytropic_index);
}

PumpingLoop pumpingLoop(const CycleState& state, const CycleFigures& figures, double P_exhaust) {
  PumpingLoop loop;
  if (!figures.had()) return loop;
  const double swept = state.V1 - state.V2;
  loop.pmep = P_exhaust - state.P1;
  loop.pmep_bar = displayBar(loop.pmep);
  loop.W_pump = loop.pmep * swept;
  loop.W_net = figures.W_net - loop.W_pump;
  loop.efficiency_net = loop.W_net / figures.Q;
  loop.imep_net = loop.W_net / swept;
  loop.imep_net_bar = displayBar(loop.imep_net);
  return loop;
}

std::string cycleNotes(const CycleFigures& figures) {
  std::string notes = cycleVerdictText(figures.verdict);
  if (figures.compression_takes_heat) {
    if (!notes.empty()) notes += "; ";
    notes += "the compression index is above the charge's isentropic exponent " + generalText(figures.charge_gamma, 6) +
             " at T2: heat enters during compression" +
             (figures.had() ? ", which Q does not count, so the efficiency is overstated" : "");
  }
  if (figures.kp_held) {
    if (!notes.empty()) notes += "; ";
    const std::string lowest = shortestText(kpTableLowestT()) + " K";
    notes += "the shifting equilibrium ends below " + lowest + ", where the equilibrium constants are held at their " +
             lowest + " values";
  }
  return notes;
}

}  // namespace adiabat
