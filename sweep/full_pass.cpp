// The full products of a row: state 2 from the pass, state 3 and the
// expansion from the full equilibrium, the cycle's figures by the formulas
// the other rows use.
#include "sweep/full_pass.h"
#include "sweep/ts_path.h"
#include "text/numbers.h"

#include <cmath>
#include <limits>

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
void takeNox(const kinetics::NoxFigures& figures, SweepRow& row) {
  row.NO_exhaust_ppm = figures.NO_exhaust_ppm;
  row.NOx_g_per_kWh = figures.NOx_g_per_kWh;
  row.NO_freeze_deg = figures.NO_freeze_deg;
  addNote(row.notes, figures.note);
}

ExpansionPoint pointOf(const eq::Equilibrium& state) {
  ExpansionPoint point;
  point.V = state.V;
  point.P = state.P;
  point.T = state.T;
  const int six[] = {eq::kCO2, eq::kCO, eq::kH2O, eq::kH2, eq::kO2, eq::kN2};
  for (int k = kCO2; k <= kN2; ++k) point.products.x[k] = state.n[six[k]] / state.n_total;
  point.products.n = state.n_total;
  point.S = state.S;
  return point;
}

}  // namespace

CycleFigures fullCycleFigures(const CycleState& state, const FuelProperties& fuel, FullPass& full,
                              bool combustion_valid, const ExpansionOptions& options,
                              eq::EquilibriumObserver* observer) {
  const eq::Equilibrium& s3 = full.combustion.products;
  CycleFigures f = cycleBeforeExpansion(state, fuel, s3.V);

  if (!combustion_valid) {
    f.verdict = CycleVerdict::combustionNotValid;
    return f;
  }
  const eq::ExpansionLaw law = options.frozen ? eq::ExpansionLaw::frozen : eq::ExpansionLaw::shifting;
  full.path = eq::expansionPath(s3, state.V1, law, options.polytropic_index);
  full.expanded = true;
  f.S3 = full.path.S3;
  f.U3 = full.path.U3;
  f.W23 = state.constant_pressure ? s3.P * (s3.V - state.V2) : 0.0;
  if (!(s3.V < state.V1)) {
    f.verdict = CycleVerdict::noExpansionStroke;
    return f;
  }
  // A constant-volume combustion ends on a solution at (T3, V3): the shifting
  // expansion starts from it as it is.
  const bool from_state3 = !state.constant_pressure && law == eq::ExpansionLaw::shifting && s3.dpotentials_dlnV_set;
  full.end = eq::expansionEnd(full.path, observer, from_state3 ? &s3 : nullptr);
  if (!full.end.state4.ok()) {
    f.verdict = CycleVerdict::endNotFound;
    return f;
  }
  const eq::Equilibrium& s4 = full.end.state4;
  f.state4 = pointOf(s4);
  f.state4.V = state.V1;
  f.P4_bar = displayBar(s4.P);
  f.U4 = full.end.U4;
  f.W34 = full.end.W34;
  f.W_net = (f.W34 + f.W23) - f.W12;
  f.efficiency = f.W_net / f.Q;
  f.imep = f.W_net / (state.V1 - state.V2);
  f.imep_bar = displayBar(f.imep);

  f.verdict = CycleVerdict::valid;
  if (options.polytropic_index) {
    // Judged against the isentrope of the same products from state 3.
    full.isentropic_end = eq::expansionEnd(eq::expansionPath(s3, state.V1, law));
    if (full.isentropic_end.state4.ok()) {
      const double W_isentropic = full.isentropic_end.W34;
      if (f.W34 > W_isentropic + 1e-9 * std::fabs(W_isentropic)) f.verdict = CycleVerdict::polytropeTakesHeat;
    }
  } else if (!(s4.T > 0.0 && s4.T < s3.T)) {
    f.verdict = CycleVerdict::endNotCooler;
  }
  if (f.verdict == CycleVerdict::valid && !(f.efficiency > 0.0 && f.efficiency < 1.0))
    f.verdict = CycleVerdict::efficiencyOutOfRange;
  return f;
}

std::vector<ExpansionPoint> fullExpansionCurve(const FullPass& full, int points) {
  std::vector<ExpansionPoint> curve;
  const eq::ExpansionPath& path = full.path;
  if (!full.expanded || !full.end.state4.ok() || !(path.state3.V < path.V4)) return curve;
  const int count = points < 2 ? 2 : points;
  const double log_ratio = std::log(path.V4 / path.state3.V);
  curve.reserve(count);
  curve.push_back(pointOf(path.state3));
  eq::Equilibrium previous = path.state3;
  for (int i = 1; i < count - 1; ++i) {
    const double V = path.state3.V * std::exp(log_ratio * i / (count - 1));
    const eq::Equilibrium state = eq::expansionState(path, V, i == 1 ? nullptr : &previous);
    if (!state.ok()) return {};
    curve.push_back(pointOf(state));
    previous = state;
  }
  curve.push_back(pointOf(full.end.state4));
  curve.back().V = path.V4;
  return curve;
}

void fullSweepPass(Fuel& fuel, const CycleInputs& conditions, const SweepCycle& cycle, SweepRow& row, PvCycle* pv,
                   SweepPassWatcher* watcher, SweepNoxReuse* reuse) {
  // State 2 as the other rows have it: the pass's charge and compression.
  CycleState state;
  static_cast<CycleInputs&>(state) = conditions;
  state.phi = row.phi;
  state.dissociation = false;
  prepareCharge(state, fuel.properties);
  compressCharge(state);
  chargeEnergy(state, fuel.species);  // the charge's cv, for the cycle's note on the compression index

  FullPass full;
  full.formula = fuelFormula(fuel);
  full.charge = eq::chargeOf(full.formula, row.phi, state.T2);
  row.T2 = state.T2;
  row.P2_bar = displayBar(state.P2);
  row.V2 = state.V2;
  row.n_charge = full.charge.n;
  row.T3 = row.P3_bar = row.V3 = row.n_products = row.expansion_ratio = kNaN;
  row.x_products.fill(kNaN);
  if (!(state.T2 >= eq::kTmin && state.T2 <= eq::kTmax)) {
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

  CycleFigures figures;
  if (cycle.on) {
    figures = fullCycleFigures(state, fuel.properties, full, row.valid, cycle.expansion,
                               watcher ? watcher->expansionObserver() : nullptr);
    takeCycleFigures(row, figures);
    if (figures.verdict == CycleVerdict::endNotFound) addNote(row.notes, eq::statusText(full.end.status));
    row.rpm = cycle.engine.rpm;
    if (reuse) reuse->notes = row.notes;
    // NO down the stroke of the shifting isentrope that ended at state 4.
    if (cycleComputesNo(cycle) && figures.had() && full.expanded) {
      full.nox = kinetics::noxRow(full.path, state.V2, state.compression_ratio, cycle.engine, figures.W_net);
      full.nox_figures = full.nox.status == eq::Status::converged ? full.nox.at_engine_speed
                                                                 : kinetics::noxAtSpeed(full.nox, cycle.engine.rpm);
      full.nox_computed = true;
      takeNox(full.nox_figures, row);
    }
    if (reuse) {
      reuse->kept = true;
      reuse->nox_computed = full.nox_computed;
      if (full.nox_computed) reuse->nox = full.nox;
    }
    if (pv) {
      pvStates(*pv, row, state, s3.P);
      if (row.valid) {
        pv->expansion = fullExpansionCurve(full);
        if (pv->expansion.empty()) pv->valid = false;
        takeTsPath(*pv, state, fuel);
      }
    }
  }
  if (watcher) watcher->finished(state, row, cycle.on ? &figures : nullptr, &full);
}

SweepRow rowAtSpeed(const RowSpec& spec, const SweepRow& row, const SweepNoxReuse& reuse) {
  const double rpm = spec.cycle.engine.rpm;
  SweepRow out = row;
  out.fuel = spec.fuel;
  out.inputs = spec.inputs;
  out.rpm = rpm;
  if (reuse.nox_computed) {
    out.notes = reuse.notes;
    takeNox(kinetics::noxAtSpeed(reuse.nox, rpm), out);
  }
  return out;
}

}  // namespace adiabat
