// The full products of a row: state 2 from the pass, state 3 and the
// expansion from the full equilibrium, the cycle's figures by the pipeline
// the other rows go through.
#include "sweep/full_pass.h"
#include "sweep/ts_path.h"

#include <cmath>
#include <limits>

#include "exchange/gases.h"
#include "text/numbers.h"

namespace adiabat {

namespace eq = equilibrium;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void addNote(std::string& notes, const std::string& note) {
  if (note.empty()) return;
  if (!notes.empty()) notes += "; ";
  notes += note;
}

// The products' fractions in the table's order: CO2 to N2, then OH, H, O, NO, N.
void takeFractions(const eq::Equilibrium& products, SweepRow& row) {
  const double n = products.n_total;
  const int six[] = {eq::kCO2, eq::kCO, eq::kH2O, eq::kH2, eq::kO2, eq::kN2};
  for (int k = kCO2; k <= kN2; ++k) row.x_products[k] = products.n[six[k]] / n;
  row.x_products[kHC] = 0.0;
  for (int i = 0; i < kMinorSpeciesCount; ++i) row.x_minor[i] = products.n[eq::kOH + i] / n;
  row.NO_ppm = row.x_minor[eq::kNO - eq::kOH] * 1e6;
}

// A row's NO figures at its speed; a figure not had leaves its cell empty and
// the reason in the notes (the row's validity is the cycle's: NO is a figure
// beside it).
void takeNox(const SpeedNo& no, SweepRow& row) {
  row.NO_exhaust_ppm = no.NO_exhaust_ppm;
  row.NOx_g_per_kWh = no.NOx_g_per_kWh;
  row.NO_freeze_deg = no.NO_freeze_deg;
  addNote(row.notes, no.note);
}

SpeedNo speedNo(const engine::NoxFigures& figures) {
  return {figures.NO_exhaust_ppm, figures.NOx_g_per_kWh, figures.NO_freeze_deg, figures.note};
}

// Why the full model's isentropic compression has no state 2.
std::string compressionNote(double T1, eq::Status status) {
  const std::string data =
      " the full equilibrium's data (" + shortNumber(eq::kTmin) + " to " + shortNumber(eq::kTmax) + " K)";
  if (!(T1 >= eq::kTmin && T1 <= eq::kTmax)) return "the charge at T1 = " + shortNumber(T1) + " K lies outside" + data;
  if (status == eq::Status::aboveData || status == eq::Status::belowData)
    return "the isentropic compression ends outside" + data;
  return std::string("isentropic compression not found: ") + eq::statusText(status);
}

// A full row's charge at `inputs`, its combustion and with the cycle its
// expansion into row, state, full and figures: everything but NO.
void fullCycle(const Fuel& fuel, const CycleInputs& inputs, const SweepCycle& cycle, SweepRow& row, CycleState& state,
               FullPass& full, CycleFigures& figures, SweepPassWatcher* watcher) {
  // State 2 as the other rows have it: the pass's charge and compression.
  state = CycleState{};
  static_cast<CycleInputs&>(state) = inputs;
  state.dissociation = false;
  prepareCharge(state, fuel.properties);
  full = FullPass{};
  full.formula = fuelFormula(fuel);
  std::string compression_note;
  if (state.isentropic_compression) {
    // State 2 on the full model's own isentrope of the charge.
    state.V2 = state.V1 / state.compression_ratio;
    full.compression =
        eq::compressIsentropically(full.formula, eq::frozenCharge(full.formula, state.charge), state.T1, state.V1,
                                   state.V2, watcher ? watcher->fullCompressionObserver() : nullptr);
    if (full.compression.status == eq::Status::converged) {
      state.T2 = full.compression.T2;
      state.P2 = (state.compression_ratio * state.P1) * (state.T2 / state.T1);
      state.compression_work = full.compression.W12;
    } else {
      state.T2 = state.P2 = kNaN;
      compression_note = compressionNote(state.T1, full.compression.status);
    }
  } else {
    compressCharge(state);
  }
  chargeEnergy(state, fuel.species);  // the charge's cv, for the cycle's note on the compression index

  full.charge = eq::chargeOf(full.formula, endOfCompression(state).composition, state.T2);
  row.T2 = state.T2;
  row.P2_bar = displayBar(state.P2);
  row.V2 = state.V2;
  row.n_charge = full.charge.n;
  takeCharge(row, state, full.charge.n);
  row.T3 = row.P3_bar = row.V3 = row.n_products = row.expansion_ratio = kNaN;
  row.x_products.fill(kNaN);
  if (!compression_note.empty()) {
    full.combustion.status = full.compression.status;
    full.combustion_note = compression_note;
  } else if (!(state.T2 >= eq::kTmin && state.T2 <= eq::kTmax)) {
    // The charge's energy would come from the polynomials beyond their data.
    full.combustion.status = state.T2 < eq::kTmin ? eq::Status::belowData : eq::Status::aboveData;
    full.combustion_note = "the charge at T2 = " + shortNumber(state.T2) +
                           " K lies outside the full equilibrium's data (" + shortNumber(eq::kTmin) + " to " +
                           shortNumber(eq::kTmax) + " K)";
  } else {
    // Each row from its own start, never from another row's solution: a row is
    // the same alone as in any sweep.
    eq::EquilibriumObserver* observer = watcher ? watcher->combustionObserver() : nullptr;
    const bool cp = state.constant_pressure;
    full.start = eq::combustionStart(full.charge, state.T2, cp ? state.P2 : state.V2, cp);
    full.combustion = cp ? eq::burnConstantPressure(full.charge, state.T2, state.P2, full.start, observer)
                         : eq::burnConstantVolume(full.charge, state.V2, full.start, observer);
    row.newton_steps = full.combustion.steps;
    if (full.combustion.status != eq::Status::converged)
      full.combustion_note = std::string("end of combustion not found: ") + eq::statusText(full.combustion.status);
  }
  row.notes = full.combustion_note;
  row.valid = full.combustion.status == eq::Status::converged;
  const eq::Equilibrium& s3 = full.combustion.products;
  if (row.valid) {
    row.T3 = s3.T;
    row.P3_bar = displayBar(s3.P);
    row.V3 = state.constant_pressure ? s3.V : state.V2;
    if (state.constant_pressure) row.expansion_ratio = s3.V / state.V2;
    row.n_products = s3.n_total;
    takeFractions(s3, row);
    judgeCoolerEnd(row);
  }

  figures = CycleFigures{};
  if (!cycle.on) return;
  full.expansion = cycleFigures(state, fuel.properties, eq::FullProducts{eq::elementAmounts(s3.n)}, s3, row.valid,
                                cycle.expansion, watcher ? watcher->expansionObserver() : nullptr);
  figures = full.expansion.figures;
  takeCycleFigures(row, figures);
  if (figures.verdict == CycleVerdict::endNotFound) addNote(row.notes, eq::statusText(full.expansion.end.state4.status));
  takePumping(row, state, figures, cycle.exhaust_pressure);
}

}  // namespace

void fullSweepPass(const Fuel& fuel, const RowSpec& spec, SweepRow& row, PvCycle* pv, SweepPassWatcher* watcher,
                   SweepNoxReuse* reuse) {
  const SweepCycle& cycle = spec.cycle;
  CycleInputs inputs = spec.conditions;
  inputs.phi = spec.phi;
  inputs.dissociation = false;
  CycleState state;
  FullPass full;
  CycleFigures figures;
  if (cycle.gas_exchange) {
    const SweepRow start = row;
    const exchange::FullGas gas(fuel.properties, fuelFormula(fuel), spec.phi, exchangeSetting(spec.conditions, cycle));
    // The full cycle's state 4 is its search's quick way already: each cycle is whole.
    const auto whole = [&](double residual, double T1) -> std::optional<exchange::StateFour> {
      row = start;
      inputs.residual_fraction = residual;
      inputs.T1 = T1;
      fullCycle(fuel, inputs, cycle, row, state, full, figures, nullptr);
      if (!figures.had()) return std::nullopt;
      return exchange::StateFour{figures.state4.T, figures.state4.P};
    };
    const exchange::Outcome outcome =
        exchange::iterate(gas, whole, whole, watcher ? watcher->exchangeObserver() : nullptr);
    if (watcher) {
      row = start;
      fullCycle(fuel, inputs, cycle, row, state, full, figures, watcher);
    }
    takeExchange(row, outcome, spec.conditions.T1);
  } else {
    fullCycle(fuel, inputs, cycle, row, state, full, figures, watcher);
  }

  if (cycle.on) {
    row.rpm = cycle.engine.rpm;
    if (reuse) reuse->notes = row.notes;
    // NO down the stroke of the shifting isentrope that ended at state 4.
    const bool computes_no = cycleComputesNo(cycle) && figures.had() && full.expansion.expanded;
    if (computes_no && !(reuse && reuse->leave_out_no)) {
      full.nox = engine::noxRow(full.expansion.path, state.V2, state.compression_ratio, cycle.engine, figures.W_net);
      full.nox_figures = full.nox.status == eq::Status::converged ? full.nox.at_engine_speed
                                                                 : engine::noxAtSpeed(full.nox, cycle.engine.rpm);
      full.nox_computed = true;
      takeNox(speedNo(full.nox_figures), row);
    }
    if (reuse) {
      reuse->kept = true;
      reuse->nox_computed = computes_no;
      // The path is the watcher's too.
      if (full.nox_computed) reuse->nox = watcher ? full.nox : std::move(full.nox);
    }
    if (pv) {
      pvStates(*pv, row, state, full.combustion.products.P);
      if (row.valid) {
        const std::vector<ExpansionPoint> curve = expansionCurve(full.expansion);
        pv->expansion = pvCurve(curve);
        if (pv->expansion.empty()) pv->valid = false;
        takeTsPath(*pv, curve, state, fuel);
      }
    }
  }
  if (watcher) watcher->finished(state, row, cycle.on ? &figures : nullptr, &full);
}

SpeedNo noAtSpeed(const SweepNoxReuse& reuse, double rpm) { return speedNo(engine::noxAtSpeed(reuse.nox, rpm)); }

SweepRow rowAtSpeed(const RowSpec& spec, const SweepRow& row, const std::string& notes, const SpeedNo* no) {
  SweepRow out = row;
  out.fuel = spec.fuel;
  out.inputs = spec.inputs;
  out.rpm = spec.cycle.engine.rpm;
  if (no) {
    out.notes = notes;
    takeNox(*no, out);
  }
  return out;
}

}  // namespace adiabat
