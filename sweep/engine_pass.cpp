// The engine cycle's row: the pass's charge at state 1, the zones of the
// row's product model, the cycle by crank angle and the row's cells from it.
#include "sweep/engine_pass.h"

#include <cmath>
#include <limits>

#include "exchange/gases.h"
#include "text/numbers.h"
#include "zones/zones.h"

namespace adiabat {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;

void addNote(std::string& notes, const std::string& note) {
  if (note.empty()) return;
  if (!notes.empty()) notes += "; ";
  notes += note;
}

zones::Model zoneModel(Products products) {
  switch (products) {
    case Products::complete:
      return zones::Model::complete;
    case Products::six:
      return zones::Model::six;
    case Products::full:
      return zones::Model::full;
  }
  return zones::Model::complete;
}

// The swept volume as the cycle takes it, m^3.
double displacement(const cylinder::Settings& s) { return kPi / 4.0 * (s.bore * s.bore) * s.stroke; }

// The row's cells of the ideal pass's states, which an engine row has none of.
void clearIdealStates(SweepRow& row) {
  row.T2 = row.P2_bar = row.T3 = row.P3_bar = row.V2 = row.V3 = row.expansion_ratio = row.n_products = kNaN;
  row.x_products.fill(kNaN);
}

// A row's charge and cycle at `inputs` (its residual fraction and T1 as the
// gas exchange has them) into row and pass.
void engineCycle(const Fuel& fuel, const RowSpec& request, const CycleInputs& inputs, SweepRow& row, EnginePass& pass,
                 std::vector<cylinder::CrankStep>* crank) {
  const zones::FuelData data{fuel.properties, fuel.species, fuelFormula(fuel)};
  const zones::Model model = zoneModel(request.products);
  pass = EnginePass{};
  pass.state = zones::chargeState(data, inputs);
  const zones::RowZones zones = zones::zonesOf(model, data, inputs);
  row.n_charge = model == zones::Model::full ? zones.unburned->amount() : pass.state.n_charge;
  takeCharge(row, pass.state, row.n_charge);
  cylinder::Settings settings = engineSettings(request, zones.T1, zones.V1, zones.fuel_energy);
  pass.mbt = request.cycle.burn.mbt;
  if (pass.mbt) {
    const cylinder::BestStart best =
        cylinder::bestBurnStart(*zones.unburned, *zones.burned, settings, kMbtFrom, kMbtTo);
    settings.burn_start = best.burn_start;
    pass.at_end = best.at_end;
    // The cycle at the start found again, for its steps; the same cycle.
    pass.figures = crank ? cylinder::engineCycle(*zones.unburned, *zones.burned, settings, crank) : best.figures;
  } else {
    pass.figures = cylinder::engineCycle(*zones.unburned, *zones.burned, settings, crank);
  }
  pass.settings = settings;
  pass.run = true;

  const cylinder::Figures& f = pass.figures;
  row.burn_start = settings.burn_start;
  row.rpm = settings.rpm;
  row.valid = f.outcome == cylinder::Outcome::done;
  if (!row.valid) {
    addNote(row.notes, f.note);
  } else {
    row.T4 = f.T4;
    row.P4_bar = displayBar(f.P4);
    row.efficiency = f.efficiency;
    row.imep_bar = displayBar(f.imep);
    row.heat_loss_fraction = f.heat_loss_fraction;
    row.P_max_bar = displayBar(f.P_max);
    row.theta_P_max = f.theta_P_max;
    row.CA10 = f.CA10;
    row.CA50 = f.CA50;
    row.CA90 = f.CA90;
    row.T_burned_max = f.T_burned_max;
    row.unburned_fraction = f.unburned_fraction;
    row.knock_deg = f.knock_deg;
    row.knock_integral = f.knock_integral;
    row.NO_exhaust_ppm = f.NO_ppm;
    row.NOx_g_per_kWh = f.NOx_g_per_kWh;
    // The pumping loop against the exhaust pressure, beside the gross figures.
    const double V_d = displacement(settings);
    const double pmep = request.cycle.exhaust_pressure - inputs.P1;
    const double W_pump = pmep * V_d;
    row.pmep_bar = displayBar(pmep);
    row.imep_net_bar = displayBar((f.W - W_pump) / V_d);
    row.efficiency_net = (f.W - W_pump) / (settings.fuel_energy * f.scale);
    if (!(f.efficiency > 0.0 && f.efficiency < 1.0)) {
      row.valid = false;
      addNote(row.notes, cycleVerdictText(CycleVerdict::efficiencyOutOfRange));
    }
  }
  if (pass.mbt)
    addNote(row.notes, pass.at_end ? "the burn start of the most gross IMEP lies at an end of the search, " +
                                         shortNumber(kMbtFrom) + " to " + shortNumber(kMbtTo) +
                                         " degrees: the most may lie beyond it"
                                   : "the burn start is the one of the most gross IMEP (mbt)");
}

// The P-V diagram's cycle of an engine row: its path by crank angle, the
// model charge's state 1 and V2 as the ideal row's at its point.
void pvCycleOf(const SweepRow& row, const EnginePass& pass, const std::vector<cylinder::CrankStep>& steps,
               PvCycle& pv) {
  pv.engine = true;
  pv.valid = row.valid;
  pv.notes = row.notes;
  pv.V1 = pass.state.V1;
  pv.V2 = pass.state.V1 / pass.state.compression_ratio;
  pv.P1 = pass.state.P1;
  pv.T1 = pass.state.T1;
  pv.burn_start = pass.settings.burn_start;
  pv.knock_deg = pass.figures.knock_deg;
  if (!row.valid) return;
  pv.engine_path.reserve(steps.size());
  for (const cylinder::CrankStep& step : steps) pv.engine_path.push_back({step.theta, step.V, step.P});
}

}  // namespace

cylinder::Settings engineSettings(const RowSpec& request, double T1, double V1, double fuel_energy) {
  const EngineBurn& burn = request.cycle.burn;
  const engine::Engine& engine = request.cycle.engine;
  cylinder::Settings s;
  s.burn_start = burn.start;
  s.burn_duration = burn.duration;
  s.wiebe_a = burn.wiebe_a;
  s.wiebe_m = burn.wiebe_m;
  s.woschni = burn.woschni;
  s.wall_temperature = burn.wall_temperature;
  s.octane = burn.octane;
  s.rpm = engine.rpm;
  s.bore = engine.bore_mm / 1000.0;
  s.stroke = engine.stroke_mm / 1000.0;
  s.rod = engine.rod_mm / 1000.0;
  s.compression_ratio = request.conditions.compression_ratio;
  s.T1 = T1;
  s.V1 = V1;
  s.fuel_energy = fuel_energy;
  return s;
}

void engineSweepPass(const Fuel& fuel, const RowSpec& request, SweepRow& row, PvCycle* pv, SweepPassWatcher* watcher,
                     std::vector<cylinder::CrankStep>* crank) {
  const SweepCycle& cycle = request.cycle;
  CycleInputs inputs = request.conditions;
  inputs.phi = request.phi;
  inputs.dissociation = request.products == Products::six;
  clearIdealStates(row);
  EnginePass pass;
  // The steps are kept for the crank output, a trace and the P-V diagram.
  std::vector<cylinder::CrankStep> kept;
  std::vector<cylinder::CrankStep>* steps = crank ? crank : (watcher || pv) ? &kept : nullptr;
  if (cycle.gas_exchange) {
    const SweepRow start = row;
    const exchange::Setting setting = exchangeSetting(request.conditions, cycle);
    const auto whole = [&](double residual, double T1) -> std::optional<exchange::StateFour> {
      row = start;
      inputs.residual_fraction = residual;
      inputs.T1 = T1;
      engineCycle(fuel, request, inputs, row, pass, nullptr);
      if (pass.figures.outcome != cylinder::Outcome::done) return std::nullopt;
      return exchange::StateFour{pass.figures.T4, pass.figures.P4};
    };
    exchange::Observer* observer = watcher ? watcher->exchangeObserver() : nullptr;
    exchange::Outcome outcome;
    if (request.products == Products::full) {
      const exchange::FullGas gas(fuel.properties, fuelFormula(fuel), request.phi, setting);
      outcome = exchange::iterate(gas, whole, whole, observer);
    } else {
      const exchange::SixSpeciesGas gas(fuel.properties, fuel.species, request.phi, setting);
      outcome = exchange::iterate(gas, whole, whole, observer);
    }
    // The last cycle again for its steps: the same cycle.
    if (steps) {
      row = start;
      engineCycle(fuel, request, inputs, row, pass, steps);
    }
    takeExchange(row, outcome, request.conditions.T1);
  } else {
    engineCycle(fuel, request, inputs, row, pass, steps);
  }
  if (pv) pvCycleOf(row, pass, *steps, *pv);
  if (watcher) {
    pass.crank = *steps;
    watcher->engineFinished(row, pass);
  }
}

}  // namespace adiabat
