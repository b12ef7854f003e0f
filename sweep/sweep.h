// The sweep's computation: a fuel taken once, then one combustion pass per
// equivalence ratio and products, on the interactive program's own charge,
// compression and combustion routines, and for the full products on the full
// equilibrium (equilibrium/) from the same state 2.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "equilibrium/combustion.h"
#include "equilibrium/compression.h"
#include "equilibrium/equilibrium.h"
#include "equilibrium/expansion.h"
#include "pass/pass.h"
#include "expansion/expansion.h"
#include "fuel/fuel.h"
#include "engine/engine.h"
#include "engine/nox.h"
#include "exchange/exchange.h"
#include "sweep/study.h"

namespace adiabat {

namespace cylinder {
struct CrankStep;
}
struct EnginePass;

// The products of a row: complete combustion, the model's six-species
// dissociation equilibrium, or the full equilibrium of eleven species on
// published data (equilibrium/). The table calls them no, yes and full.
enum class Products { complete, six, full };
constexpr int kProductsCount = 3;
constexpr Products kEveryProducts[kProductsCount] = {Products::complete, Products::six, Products::full};

// "no", "yes" or "full".
const char* productsWord(Products products);

// The six-species model's two settings: without or with dissociation.
constexpr Products sixSpecies(bool dissociation) { return dissociation ? Products::six : Products::complete; }

// The species of the full equilibrium beyond the six: OH, H, O, NO and N.
constexpr int kMinorSpeciesCount = 5;
using MinorFractions = std::array<double, kMinorSpeciesCount>;
constexpr const char* kMinorSpeciesNames[kMinorSpeciesCount] = {"OH", "H", "O", "NO", "N"};

// The rest of the cycle after combustion, when the sweep is asked for it, and
// the engine whose NO a full row with it gives.
// The exhaust pressure of a sweep without --exhaust-pressure, Pa.
constexpr double kPresetExhaustPressure = 101325.0;

// The engine cycle's burn, heat loss and knock (cylinder/cycle.h), as its
// study inputs give them; these are their presets.
struct EngineBurn {
  bool mbt = false;      // the start of the most gross IMEP, found by the row
  double start = -15.0;  // degrees after top dead centre
  double duration = 50.0;  // degrees
  double wiebe_a = 5.0;
  double wiebe_m = 2.0;
  bool woschni = true;
  double wall_temperature = 450.0;  // K
  double octane = 95.0;
};

struct SweepCycle {
  bool on = false;
  // The engine cycle by crank angle in place of the ideal one (a row's
  // cycle input), and its burn.
  bool engine_cycle = false;
  EngineBurn burn;
  ExpansionOptions expansion;
  engine::Engine engine;
  // The exhaust stroke's pressure: the pumping loop's, and the gas
  // exchange's (exchange/exchange.h), which with gas_exchange gives each row
  // its residual fraction and T1 (the row's T1 then the intake's).
  double exhaust_pressure = kPresetExhaustPressure;  // Pa
  bool gas_exchange = false;
};

// What a row is computed from, and nothing else: which of the run's fuels,
// its point as the table shows it, the passes' answers and the rest of the
// cycle there, the ratio and the products. The fuel itself is the caller's.
struct RowSpec {
  int fuel = 0;  // which of the run's fuels, from 0
  // The inputs besides phi, by StudyInput, in the table's units (P1 in bar as given).
  RowInputs inputs{};
  // The answers at the point, P1 in Pa; their phi and dissociation are the row's below.
  CycleInputs conditions;
  SweepCycle cycle;  // with the point's expansion and engine speed
  double phi = 0.0;
  // The ratio as --lambda gave it, phi its 1 / lambda; not a number when the
  // ratio was given as phi.
  double lambda = CycleFigures::kNone;
  Products products = Products::complete;
};

// Puts the swept ratio into a row's spec: phi, or with `lambda` the ratio as
// lambda and phi = 1 / lambda.
inline void setRatio(RowSpec& spec, double ratio, bool lambda) {
  spec.lambda = lambda ? ratio : CycleFigures::kNone;
  spec.phi = lambda ? 1.0 / ratio : ratio;
}

// The ratio as the run gives it: the lambda given, or phi.
inline double ratioAsGiven(const RowSpec& spec) { return std::isnan(spec.lambda) ? spec.phi : spec.lambda; }

// A row at these answers and cycle, its inputs theirs (P1 / 1e5 bar), of
// the run's first fuel.
RowSpec rowSpec(const CycleInputs& conditions, double phi, Products products, const SweepCycle& cycle = {});

// Whether a full row with this cycle computes engine-out NO: the NO model
// follows the shifting isentrope, so only with the isentropic, shifting
// expansion (not --frozen, no --expansion-index).
inline bool cycleComputesNo(const SweepCycle& cycle) {
  return cycle.on && !cycle.expansion.frozen && !cycle.expansion.polytropic_index;
}

// What a row of the table shows and the plot draws, nothing more.
struct SweepRow {
  int fuel = 0;  // which of the run's fuels, from 0
  // The inputs besides phi, by StudyInput, in the table's units (P1 in bar).
  RowInputs inputs{};
  double phi = 0.0;
  double lambda = CycleFigures::kNone;  // as the spec's
  Products products = Products::complete;
  bool too_rich = false;  // nothing computed
  // False when too rich, not converged, not physical, or a rejected root was
  // replaced by 0.99 nC: the row's numbers are not a sound end state.
  bool valid = false;
  int newton_steps = 0;
  double T2 = 0.0, P2_bar = 0.0;  // the start of combustion; pressures as the report shows them
  double T3 = 0.0, P3_bar = 0.0;  // the end of combustion
  double V2 = 0.0, V3 = 0.0;      // V3 is V2 at constant volume
  double expansion_ratio = 0.0;   // constant pressure only
  double n_charge = 0.0, n_products = 0.0;
  // CO2 to N2 (HC 0); of the full products on a full row.
  SpeciesVector x_products{};
  // The full products' OH, H, O, NO and N, and NO in parts per million of the
  // wet gas at state 3: NaN on the other rows.
  MinorFractions x_minor = {CycleFigures::kNone, CycleFigures::kNone, CycleFigures::kNone, CycleFigures::kNone,
                            CycleFigures::kNone};
  double NO_ppm = CycleFigures::kNone;
  // The rest of the cycle (SweepCycle on); not a number where it cannot be had.
  // Figures that were had but are no engine's are kept, the row not valid.
  bool cycle = false;
  double T4 = CycleFigures::kNone, P4_bar = CycleFigures::kNone;
  double W_net = CycleFigures::kNone;  // J
  double efficiency = CycleFigures::kNone, efficiency_otto = CycleFigures::kNone;
  // Otto at constant volume, Diesel at constant pressure.
  double efficiency_air_standard = CycleFigures::kNone;
  double imep_bar = CycleFigures::kNone;
  // Engine-out NO, on full rows with the cycle: the engine speed (every such
  // row), and where NO was computed its amount at bottom dead centre in ppm of
  // the wet gas there, as NO2 in g per kWh of W_net, and the crank angle after
  // which it stays within 1 % of that.
  double rpm = CycleFigures::kNone;
  double NO_exhaust_ppm = CycleFigures::kNone;
  double NOx_g_per_kWh = CycleFigures::kNone;
  double NO_freeze_deg = CycleFigures::kNone;
  // The charge's burned gas: the residual fraction (given, or the gas
  // exchange's), the temperature of state 1 (the mixture's with the gas
  // exchange) and the burned gas's mole fraction of the trapped charge.
  double residual = CycleFigures::kNone;
  double T1 = CycleFigures::kNone;
  double x_burned_charge = CycleFigures::kNone;
  // The gas exchange's: the intake temperature, the exhaust's after the
  // blowdown, and the whole cycles iterated.
  double T_intake = CycleFigures::kNone;
  double T_exhaust = CycleFigures::kNone;
  double exchange_cycles = CycleFigures::kNone;
  // The pumping loop (with the cycle, where state 4 was found): P_e - P1,
  // and the figures net of it.
  double pmep_bar = CycleFigures::kNone;
  double imep_net_bar = CycleFigures::kNone;
  double efficiency_net = CycleFigures::kNone;
  // An engine cycle's row (its cycle input engine): the burn's start (the
  // one found with mbt), and the cycle's own figures where it was run; T4,
  // P4_bar, the efficiency and imep_bar above are its gross ones.
  bool engine_cycle = false;
  double burn_start = CycleFigures::kNone;  // degrees
  double heat_loss_fraction = CycleFigures::kNone;
  double P_max_bar = CycleFigures::kNone;
  double theta_P_max = CycleFigures::kNone;  // degrees
  double CA10 = CycleFigures::kNone, CA50 = CycleFigures::kNone, CA90 = CycleFigures::kNone;
  double T_burned_max = CycleFigures::kNone;
  double unburned_fraction = CycleFigures::kNone;
  double knock_deg = CycleFigures::kNone;
  double knock_integral = CycleFigures::kNone;
  std::string notes;
};

// A point of a P-V cycle's expansion curve.
struct PvPoint {
  double V = 0.0, P = 0.0, T = 0.0;  // m^3, Pa, K
};

// A point of an engine cycle's closed path: the crank angle after top dead
// centre of firing, the cylinder's own volume and its pressure.
struct EnginePvPoint {
  double theta = 0.0;  // degrees
  double V = 0.0;      // m^3
  double P = 0.0;      // Pa
};

// One closed cycle of the P-V diagram: states 1 to 4 and the expansion
// curve between states 3 and 4 (empty when the row is not valid), its
// volumes, pressures and temperatures only (a diagram keeps every cycle
// until it is drawn). An engine row's cycle is its closed path by crank
// angle instead, its expansion and ts empty; its V1 and V2 (V1 / V2 its
// compression ratio), P1, T1 and heat are as an ideal row's at the same
// point (the air-standard cycle beside it is drawn from them).
struct PvCycle {
  std::string fuel;  // the fuel's name, for the legend
  int fuel_index = 0;  // which of the run's fuels, from 0
  RowInputs inputs{};  // as the row's
  double phi = 0.0;
  double lambda = CycleFigures::kNone;  // as the row's
  Products products = Products::complete;
  bool valid = false;
  std::string notes;
  double V1 = 0.0, P1 = 0.0;  // m^3, Pa
  double V2 = 0.0, P2 = 0.0;
  double V3 = 0.0, P3 = 0.0;  // V3 is V2 at constant volume
  double compression_index = 0.0;
  bool constant_pressure = false;
  std::vector<PvPoint> expansion;  // V3 to V4 = V1
  double T1 = 0.0;    // K
  double heat = 0.0;  // J: the fuel's heat n_fuel M_fuel LCV 1000, which the air-standard cycle takes
  // The T-s diagram's closed path (ts_path.h): entropy in J/(kg K) of the
  // charge, temperature; empty when not had.
  std::vector<std::pair<double, double>> ts;
  std::array<std::size_t, 5> ts_corners{};  // states 1, 2, 3, 4, and the products back at T1
  double charge_mass = 0.0;  // kg, with ts
  // An engine row: its closed path from -180 to +180 degrees in the order of
  // the crank angle (at least two points when valid), the angle where the
  // burn starts and where knock sets in (not a number: none).
  bool engine = false;
  std::vector<EnginePvPoint> engine_path;
  double burn_start = CycleFigures::kNone;
  double knock_deg = CycleFigures::kNone;
};

// What a full row computed, for a trace: the fuel as a formula, the charge
// burnt at state 2, state 3, and with the cycle the expansion and its end.
struct FullPass {
  equilibrium::FuelFormula formula;
  // An isentropic compression on the full model's data (the inputs'
  // isentropic_compression): state 2 of the full row.
  equilibrium::Compression compression;
  equilibrium::Charge charge;
  equilibrium::CombustionStart start;  // where the combustion's search started
  equilibrium::Combustion combustion;
  std::string combustion_note;  // why state 3 was not found, or empty
  // With the cycle: the expansion, its end and with a polytrope the
  // isentrope's, and the figures.
  CycleOf<equilibrium::FullProducts> expansion;
  // Engine-out NO (cycleComputesNo and a state 4 found): the crank path and
  // the figures at the row's speed.
  bool nox_computed = false;
  engine::NoxRow nox;
  engine::NoxFigures nox_figures;
};

// What a full row with NO keeps to give itself at another engine speed: its
// crank path, and its notes before NO's. Asked to leave NO out, the pass
// builds no crank path and the row has no NO (its notes are those before
// NO's): nox_computed then says whether NO would have been computed, and
// the row takes its NO from another speed's path (rowAtSpeed).
struct SweepNoxReuse {
  bool leave_out_no = false;  // asked of the pass
  bool kept = false;          // a full row with the cycle: it may be reused
  bool nox_computed = false;  // its NO was computed: nox holds the path (unless left out)
  engine::NoxRow nox;
  std::string notes;          // the row's notes before NO's
};

// Watches one pass of the sweep, for a trace: every step of it (the
// observers; on a full row the equilibrium's), the solver's messages as the
// dialogue would print them, and the finished pass.
class SweepPassWatcher : public PassObserver, public ExpansionObserver {
 public:
  virtual void message(const std::string& records) = 0;
  // Who sees each cycle of a row's gas exchange; the row's steps are then
  // those of its last cycle, run again. Nobody when null.
  virtual exchange::Observer* exchangeObserver() { return nullptr; }
  // Who sees a full row's equilibria: those of its combustion, then those of
  // its expansion; nobody when null.
  virtual equilibrium::EquilibriumObserver* combustionObserver() { return nullptr; }
  // Who sees the temperature steps of a full row's isentropic compression.
  virtual equilibrium::EquilibriumObserver* fullCompressionObserver() { return nullptr; }
  virtual equilibrium::EquilibriumObserver* expansionObserver() { return nullptr; }
  // cycle is null when the sweep is not asked for the rest of the cycle. On a
  // full row, full is the full products' pass (else null); state holds the
  // charge and its compression only.
  virtual void finished(const CycleState& state, const SweepRow& row, const CycleFigures* cycle,
                        const FullPass* full) = 0;
  // An engine cycle's row instead (engine_pass.h): its charge, settings,
  // figures and steps.
  virtual void engineFinished(const SweepRow& row, const EnginePass& pass) {
    static_cast<void>(row), static_cast<void>(pass);
  }
};

// The efficiency as a fraction of the matching air-standard cycle's, the
// relative efficiency: efficiency / efficiency_air_standard.
inline double relativeEfficiency(const SweepRow& row) { return row.efficiency / row.efficiency_air_standard; }

// A row's value of an input (StudyInput), the ratio included as the run
// gives it (phi, or the lambda given).
inline double inputValue(const SweepRow& row, int input) {
  if (input != kInputPhi) return row.inputs[input];
  return std::isnan(row.lambda) ? row.phi : row.lambda;
}

// The row of `spec`, of `fuel` (the spec's). A ratio too rich for the fuel
// gives a row with a note only. With `pv`, the pass's cycle for the P-V
// diagram; with a watcher, every step of it. A row depends on its own spec
// only: no solution starts from another row's.
// With `reuse`, a full row with NO keeps in it what noAtSpeed and rowAtSpeed need.
// A row of the engine cycle (spec.cycle.engine_cycle) runs it by crank angle
// (engine_pass.h), its steps into `crank` if given, its P-V cycle its closed
// path by crank angle.
SweepRow sweepPass(const Fuel& fuel, const RowSpec& spec, PvCycle* pv = nullptr, SweepPassWatcher* watcher = nullptr,
                   SweepNoxReuse* reuse = nullptr, std::vector<cylinder::CrankStep>* crank = nullptr);

// A full row's NO at another engine speed: the cells and the note a row at
// that speed takes.
struct SpeedNo {
  double NO_exhaust_ppm = CycleFigures::kNone;
  double NOx_g_per_kWh = CycleFigures::kNone;
  double NO_freeze_deg = CycleFigures::kNone;
  std::string note;
};

// NO at `rpm` on the crank path a full row kept (reuse.nox_computed).
SpeedNo noAtSpeed(const SweepNoxReuse& reuse, double rpm);

// The row sweepPass gives for `spec`, from `row`, a full row with NO at the
// same point but another engine speed, its notes before NO's and its NO at
// the speed of `spec` (null when the row computed none): only NO is computed
// again, on the same crank path, so the row is the same byte for byte.
SweepRow rowAtSpeed(const RowSpec& spec, const SweepRow& row, const std::string& notes, const SpeedNo* no);

// The fuel as the full equilibrium takes it: its atoms, calorific value,
// molar mass and vapour energy polynomial.
equilibrium::FuelFormula fuelFormula(const Fuel& fuel);

// The molar mass of the air as the charge holds it: 0.21 O2 at 32 and 0.79 N2
// at 28 kg/kmol (whole atomic masses, as the fuel's molar mass takes them),
// the shares their single-precision values: 28.840000391 kg/kmol.
double airMolarMass();

// kg of air per kg of fuel at phi = 1: the charge's stoich_o2 x 4.76 kmol of
// air per kmol of fuel, ((stoich_o2 x 4.76) x M_air) / M_fuel. At phi the
// charge holds this over phi.
double stoichiometricAirFuelRatio(const FuelProperties& fuel);

// The cycle's figures into its row when they were had, its validity, and
// its verdict's note after the row's own.
void takeCycleFigures(SweepRow& row, const CycleFigures& figures);

// A valid row whose combustion ends cooler than it began (T3 < T2, as a very
// rich alcohol's full equilibrium does: its products hold more energy than
// the charge) becomes not valid, noted: no combustion takes in heat.
void judgeCoolerEnd(SweepRow& row);

// The charge's columns from a pass's state (its burned gas's mole fraction
// of n_charge kmol, its residual fraction and T1), and with the cycle the
// pumping loop against the exhaust pressure.
void takeCharge(SweepRow& row, const CycleState& state, double n_charge);
void takePumping(SweepRow& row, const CycleState& state, const CycleFigures& figures, double P_exhaust);

// The gas exchange's columns and note from its outcome.
void takeExchange(SweepRow& row, const exchange::Outcome& outcome, double T_intake);

// The gas exchange's fixed conditions at a row's answers.
exchange::Setting exchangeSetting(const CycleInputs& conditions, const SweepCycle& cycle);

// A P-V cycle's states 1 to 3 and verdict from its row and pass, P3 the
// end of combustion's pressure in Pa.
void pvStates(PvCycle& pv, const SweepRow& row, const CycleState& state, double P3);

// An expansion curve's volumes, pressures and temperatures, for a P-V cycle.
std::vector<PvPoint> pvCurve(const std::vector<ExpansionPoint>& curve);

// Gathers the solver's trouble as notes instead of printing it. A rejected
// root is replaced as in the dialogue, without the pause. A watcher, if any,
// sees every step and the messages the dialogue would print.
class NotingReport final : public CombustionReport {
 public:
  explicit NotingReport(SweepPassWatcher* watcher = nullptr) : watcher_(watcher) { setPassObserver(watcher); }
  void outOfRange(double T) override;
  void rejectedRoot(const RejectedRoot& rejected) override;
  void notConverged() override;
  void notPhysical() override;

  // Whether the end state can be trusted: no rejected root, converged, physical.
  bool sound() const { return rejected_ == 0 && not_converged_ == 0 && not_physical_ == 0; }

  // Everything met so far, as one line of "; "-separated notes. A temperature
  // outside the equilibrium tables is noted only when the end state T3 lies
  // there: Newton's estimates on the way are not results.
  std::string notes(double T3) const;

 private:
  int out_of_range_ = 0;
  int rejected_ = 0;
  RejectedRoot last_rejected_{};
  int not_converged_ = 0;
  int not_physical_ = 0;
  SweepPassWatcher* watcher_;
};

}  // namespace adiabat
