// One combustion pass per row, in the interactive program's order.
#include "sweep/sweep.h"
#include "sweep/ts_path.h"

#include <cmath>

#include "messages/messages.h"
#include "pass/pass_constants.h"

#include "chemistry/chemistry.h"
#include "exchange/gases.h"
#include "sweep/engine_pass.h"
#include "sweep/full_pass.h"
#include "text/numbers.h"

namespace adiabat {

namespace {

std::string timesText(int count) { return count == 1 ? "" : " (" + std::to_string(count) + " times)"; }

}  // namespace

double airMolarMass() { return single(kAirOxygenShare) * 32.0 + single(kAirNitrogenShare) * 28.0; }

double stoichiometricAirFuelRatio(const FuelProperties& fuel) {
  return ((fuel.stoich_o2 * single(kAirPerOxygen)) * airMolarMass()) / fuel.molar_mass;
}

const char* productsWord(Products products) {
  switch (products) {
    case Products::complete:
      return "no";
    case Products::six:
      return "yes";
    case Products::full:
      return "full";
  }
  return "";
}

equilibrium::FuelFormula fuelFormula(const Fuel& fuel) {
  const FuelProperties& p = fuel.properties;
  equilibrium::FuelFormula formula;
  formula.carbon = p.carbon_atoms;
  formula.hydrogen = p.hydrogen_atoms;
  formula.oxygen = p.oxygen_atoms;
  formula.lcv = p.lcv;
  formula.molar_mass = p.molar_mass;
  for (int i = 0; i < 4; ++i) formula.e[i] = fuel.e[i];
  return formula;
}

void takeCycleFigures(SweepRow& row, const CycleFigures& figures) {
  if (figures.had()) {
    row.T4 = figures.state4.T;
    row.P4_bar = figures.P4_bar;
    row.W_net = figures.W_net;
    row.efficiency = figures.efficiency;
    row.imep_bar = figures.imep_bar;
    row.efficiency_otto = figures.efficiency_otto;
    row.efficiency_air_standard = figures.efficiency_air_standard;
  }
  row.valid = figures.valid();
  const std::string notes = cycleNotes(figures);
  if (!notes.empty()) row.notes += (row.notes.empty() ? "" : "; ") + notes;
}

void judgeCoolerEnd(SweepRow& row) {
  if (!row.valid || !(row.T3 < row.T2)) return;
  row.valid = false;
  row.notes += std::string(row.notes.empty() ? "" : "; ") + "the end of combustion is cooler than its start (T3 = " +
               shortNumber(row.T3) + " K, T2 = " + shortNumber(row.T2) +
               " K): the reaction takes in heat, which no combustion does";
}

void pvStates(PvCycle& pv, const SweepRow& row, const CycleState& state, double P3) {
  pv.valid = row.valid;
  pv.notes = row.notes;
  pv.V1 = state.V1;
  pv.P1 = state.P1;
  pv.T1 = state.T1;  // the mixture's, with the gas exchange
  pv.V2 = state.V2;
  pv.P2 = state.P2;
  pv.V3 = row.V3;
  pv.P3 = P3;
  // An isentrope is drawn as the polytrope through states 1 and 2.
  pv.compression_index = state.isentropic_compression
                             ? std::log(state.P2 / state.P1) / std::log(state.compression_ratio)
                             : state.compression_index;
  pv.constant_pressure = state.constant_pressure;
}

std::vector<PvPoint> pvCurve(const std::vector<ExpansionPoint>& curve) {
  std::vector<PvPoint> points;
  points.reserve(curve.size());
  for (const ExpansionPoint& point : curve) points.push_back({point.V, point.P, point.T});
  return points;
}

RowSpec rowSpec(const CycleInputs& conditions, double phi, Products products, const SweepCycle& cycle) {
  RowSpec spec;
  spec.inputs[kInputPressure] = conditions.P1 / kPascalPerBar;
  spec.inputs[kInputTemperature] = conditions.T1;
  spec.inputs[kInputCompressionRatio] = conditions.compression_ratio;
  spec.inputs[kInputIndex] = conditions.isentropic_compression ? kIsentropicIndex : conditions.compression_index;
  spec.inputs[kInputExpansionIndex] = cycle.expansion.polytropic_index.value_or(CycleFigures::kNone);
  spec.inputs[kInputResidual] = cycle.gas_exchange ? CycleFigures::kNone : conditions.residual_fraction;
  spec.inputs[kInputEgr] = conditions.egr_fraction;
  spec.inputs[kInputExhaustPressure] = cycle.exhaust_pressure / kPascalPerBar;
  spec.inputs[kInputCycle] = cycle.engine_cycle ? kEngineCycle : kIdealCycle;
  spec.inputs[kInputBurnStart] = cycle.burn.mbt ? kMbtStart : cycle.burn.start;
  spec.inputs[kInputBurnDuration] = cycle.burn.duration;
  spec.inputs[kInputWiebeA] = cycle.burn.wiebe_a;
  spec.inputs[kInputWiebeM] = cycle.burn.wiebe_m;
  spec.inputs[kInputHeatTransfer] = cycle.burn.woschni ? kWoschniHeatTransfer : kNoHeatTransfer;
  spec.inputs[kInputWallTemperature] = cycle.burn.wall_temperature;
  spec.inputs[kInputOctane] = cycle.burn.octane;
  spec.inputs[kInputRpm] = cycle.engine.rpm;
  spec.conditions = conditions;
  spec.cycle = cycle;
  spec.phi = phi;
  spec.products = products;
  return spec;
}

void takeCharge(SweepRow& row, const CycleState& state, double n_charge) {
  row.residual = state.residual_fraction;
  row.T1 = state.T1;
  row.x_burned_charge = gas::burnedAmount(state.charge.burned) / n_charge;
}

void takePumping(SweepRow& row, const CycleState& state, const CycleFigures& figures, double P_exhaust) {
  const PumpingLoop loop = pumpingLoop(state, figures, P_exhaust);
  row.pmep_bar = loop.pmep_bar;
  row.imep_net_bar = loop.imep_net_bar;
  row.efficiency_net = loop.efficiency_net;
}

void takeExchange(SweepRow& row, const exchange::Outcome& outcome, double T_intake) {
  row.T_intake = T_intake;
  row.T_exhaust = outcome.last.T_exhaust;
  row.exchange_cycles = outcome.cycles;
  if (outcome.end == exchange::End::converged) return;
  row.valid = false;
  std::string note = exchange::endText(outcome.end);
  if (outcome.end == exchange::End::notConverged)
    note += " in " + std::to_string(outcome.cycles) + " cycles (the residual fraction went from " +
            shortNumber(outcome.last.residual) + " to " + shortNumber(outcome.last.next_residual) + " in the last)";
  row.notes += (row.notes.empty() ? "" : "; ") + note;
}

exchange::Setting exchangeSetting(const CycleInputs& conditions, const SweepCycle& cycle) {
  exchange::Setting setting;
  setting.P_intake = conditions.P1;
  setting.T_intake = conditions.T1;
  setting.P_exhaust = cycle.exhaust_pressure;
  setting.compression_ratio = conditions.compression_ratio;
  setting.egr = conditions.egr_fraction;
  return setting;
}

namespace {

// A six-species row's pass at `inputs` and with the cycle its figures, into
// row (which holds its run's columns), state and six; products_fuel is the
// products' fuel, which six's path points to.
void sixSpeciesCycle(const Fuel& fuel, const CycleInputs& inputs, const SweepCycle& cycle, SweepRow& row,
                     CycleState& state, FuelProperties& products_fuel, CycleOf<SixSpeciesProducts>& six,
                     SweepPassWatcher* watcher) {
  NotingReport report(watcher);
  const CombustionSteps steps = runPass(inputs, fuel.properties, fuel.species, report, state);
  row.newton_steps = steps.first + steps.second;
  row.valid = report.sound();
  row.T2 = state.T2;
  row.P2_bar = displayBar(state.P2);
  row.T3 = state.T3;
  row.P3_bar = displayBar(state.P3);
  row.V2 = state.V2;
  row.V3 = inputs.constant_pressure ? state.V3 : state.V2;
  row.expansion_ratio = state.expansion_ratio;
  row.n_charge = state.n_charge;
  row.n_products = state.n_products;
  row.x_products = state.x_products;
  row.notes = report.notes(state.T3);
  takeCharge(row, state, state.n_charge);
  judgeCoolerEnd(row);
  if (!cycle.on) return;
  products_fuel = productsFuel(fuel.properties, state.charge);
  six = cycleFigures(state, fuel.properties, sixSpeciesProducts(state, products_fuel, fuel.species), stateThree(state),
                     row.valid, cycle.expansion, watcher);
  takeCycleFigures(row, six.figures);
  takePumping(row, state, six.figures, cycle.exhaust_pressure);
}

// A six-species row's state 4 at `inputs` as near as the gas exchange's
// iteration needs it (gas::nearStateOnPath); nothing where the row has no
// state 4 (its combustion not sound, no expansion stroke, none found).
std::optional<exchange::StateFour> sixSpeciesStateFour(const Fuel& fuel, const CycleInputs& inputs,
                                                       const SweepCycle& cycle) {
  CycleState state;
  NotingReport report;
  runPass(inputs, fuel.properties, fuel.species, report, state);
  if (!report.sound() || state.T3 < state.T2) return std::nullopt;
  const FuelProperties products_fuel = productsFuel(fuel.properties, state.charge);
  const SixSpeciesPath path = expansionPath(state, products_fuel, fuel.species, cycle.expansion);
  if (!(path.state3.V < path.V4)) return std::nullopt;
  const std::optional<ProductState> four = gas::nearStateOnPath(path, path.V4);
  if (!four || !SixSpeciesProducts::found(*four)) return std::nullopt;
  return exchange::StateFour{four->T, four->P};
}

}  // namespace

SweepRow sweepPass(const Fuel& fuel, const RowSpec& spec, PvCycle* pv, SweepPassWatcher* watcher, SweepNoxReuse* reuse,
                   std::vector<cylinder::CrankStep>* crank) {
  const CycleInputs& conditions = spec.conditions;
  const SweepCycle& cycle = spec.cycle;
  const double phi = spec.phi;
  const Products products = spec.products;
  SweepRow row;
  row.fuel = spec.fuel;
  row.inputs = spec.inputs;
  row.phi = phi;
  row.lambda = spec.lambda;
  row.products = products;
  row.cycle = cycle.on;
  row.engine_cycle = cycle.engine_cycle;
  if (cycle.engine_cycle && !cycle.burn.mbt) row.burn_start = cycle.burn.start;
  if (cycle.gas_exchange) row.T_intake = conditions.T1;
  if (pv) {
    *pv = PvCycle{};
    pv->fuel = fuel.name;
    pv->fuel_index = spec.fuel;
    pv->inputs = spec.inputs;
    pv->phi = phi;
    pv->lambda = spec.lambda;
    pv->products = products;
    pv->T1 = conditions.T1;
    pv->heat = ((1.0 * fuel.properties.molar_mass) * fuel.properties.lcv) * 1000.0;
  }
  if (tooRich(fuel.properties, phi)) {
    row.too_rich = true;
    row.notes = "too rich for this fuel: the air cannot burn all its carbon even to CO";
    if (!cycle.gas_exchange) row.residual = conditions.residual_fraction;
    if (pv) {
      pv->notes = row.notes;
      pv->engine = cycle.engine_cycle;
    }
    return row;
  }
  if (cycle.engine_cycle) {
    engineSweepPass(fuel, spec, row, pv, watcher, crank);
    return row;
  }
  if (products == Products::full) {
    fullSweepPass(fuel, spec, row, pv, watcher, reuse);
    return row;
  }
  CycleInputs inputs = conditions;
  inputs.phi = phi;
  inputs.dissociation = products == Products::six;
  CycleState state;
  FuelProperties products_fuel;
  CycleOf<SixSpeciesProducts> six;
  if (cycle.gas_exchange) {
    const SweepRow start = row;
    const exchange::SixSpeciesGas gas(fuel.properties, fuel.species, phi, exchangeSetting(conditions, cycle));
    const exchange::Outcome outcome = exchange::iterate(
        gas,
        [&](double residual, double T1) {
          inputs.residual_fraction = residual;
          inputs.T1 = T1;
          return sixSpeciesStateFour(fuel, inputs, cycle);
        },
        [&](double residual, double T1) -> std::optional<exchange::StateFour> {
          row = start;
          inputs.residual_fraction = residual;
          inputs.T1 = T1;
          sixSpeciesCycle(fuel, inputs, cycle, row, state, products_fuel, six, nullptr);
          if (!six.figures.had()) return std::nullopt;
          return exchange::StateFour{six.figures.state4.T, six.figures.state4.P};
        },
        watcher ? watcher->exchangeObserver() : nullptr);
    if (watcher) {
      row = start;
      sixSpeciesCycle(fuel, inputs, cycle, row, state, products_fuel, six, watcher);
    }
    takeExchange(row, outcome, conditions.T1);
  } else {
    sixSpeciesCycle(fuel, inputs, cycle, row, state, products_fuel, six, watcher);
  }
  if (cycle.on && pv) {
    pvStates(*pv, row, state, state.P3);
    if (row.valid) {
      const std::vector<ExpansionPoint> curve = expansionCurve(six);
      pv->expansion = pvCurve(curve);
      if (pv->expansion.empty()) pv->valid = false;
      takeTsPath(*pv, curve, state, fuel);
    }
  }
  if (watcher) watcher->finished(state, row, cycle.on ? &six.figures : nullptr, nullptr);
  return row;
}

void NotingReport::outOfRange(double T) {
  if (watcher_) watcher_->message(outOfRangeText(T));
  ++out_of_range_;
}

void NotingReport::rejectedRoot(const RejectedRoot& rejected) {
  if (watcher_) watcher_->message(rejectedRootText(rejected));
  ++rejected_;
  last_rejected_ = rejected;
}

void NotingReport::notConverged() {
  if (watcher_) watcher_->message(notConvergedText());
  ++not_converged_;
}

void NotingReport::notPhysical() {
  if (watcher_) watcher_->message(notPhysicalText());
  ++not_physical_;
}

std::string NotingReport::notes(double T3) const {
  std::string text;
  auto add = [&text](const std::string& note) {
    if (!text.empty()) text += "; ";
    text += note;
  };
  if (out_of_range_ > 0 && (T3 < kpTableLowestT() || T3 > kpTableHighestT())) {
    add("temperature outside the equilibrium tables (" + shortNumber(kpTableLowestT()) + " to " +
        shortNumber(kpTableHighestT()) + " K) at " + shortNumber(T3) + " K: their end values taken");
  }
  if (rejected_ > 0) {
    add("no root of the dissociation equation between 0 and the carbon atoms" + timesText(rejected_) +
        " (last " + shortNumber(last_rejected_.root) + " at " + shortNumber(last_rejected_.T) +
        " K): CO2 taken as 0.99 times the carbon atoms");
  }
  if (not_converged_ > 0) add("combustion temperature did not converge");
  if (not_physical_ > 0) add("end state not physical: T3 or the products' heat capacity not above 0");
  return text;
}

}  // namespace adiabat
