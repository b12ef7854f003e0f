// The sweep's computation: a fuel taken once, then one combustion pass per
// equivalence ratio and dissociation setting, on the interactive program's
// own charge, compression and combustion routines.
#pragma once

#include <string>
#include <vector>

#include "pass/pass.h"
#include "expansion/expansion.h"
#include "fuel/fuel.h"
#include "sweep/study.h"

namespace adiabat {

// The rest of the cycle after combustion, when the sweep is asked for it.
struct SweepCycle {
  bool on = false;
  ExpansionOptions expansion;
};

// What a row of the table shows and the plot draws, nothing more.
struct SweepRow {
  int fuel = 0;  // which of the run's fuels, from 0
  // The inputs besides phi, by StudyInput, in the table's units (P1 in bar).
  RowInputs inputs{};
  double phi = 0.0;
  bool dissociation = false;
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
  SpeciesVector x_products{};
  // The rest of the cycle (SweepCycle on); not a number where it cannot be had.
  // Figures that were had but are no engine's are kept, the row not valid.
  bool cycle = false;
  double T4 = CycleFigures::kNone, P4_bar = CycleFigures::kNone;
  double W_net = CycleFigures::kNone;  // J
  double efficiency = CycleFigures::kNone, efficiency_otto = CycleFigures::kNone;
  // Otto at constant volume, Diesel at constant pressure.
  double efficiency_air_standard = CycleFigures::kNone;
  double imep_bar = CycleFigures::kNone;
  std::string notes;
};

// One closed cycle of the P-V diagram: states 1 to 4 and the expansion
// curve between states 3 and 4 (empty when the row is not valid).
struct PvCycle {
  std::string fuel;  // the fuel's name, for the legend
  int fuel_index = 0;  // which of the run's fuels, from 0
  RowInputs inputs{};  // as the row's
  double phi = 0.0;
  bool dissociation = false;
  bool valid = false;
  std::string notes;
  double V1 = 0.0, P1 = 0.0;  // m^3, Pa
  double V2 = 0.0, P2 = 0.0;
  double V3 = 0.0, P3 = 0.0;  // V3 is V2 at constant volume
  double compression_index = 0.0;
  bool constant_pressure = false;
  std::vector<ExpansionPoint> expansion;  // V3 to V4 = V1
};

// Watches one pass of the sweep, for a trace: every step of it (the
// observers), the solver's messages as the dialogue would print them, and the
// finished pass.
class SweepPassWatcher : public PassObserver, public ExpansionObserver {
 public:
  virtual void message(const std::string& records) = 0;
  // cycle is null when the sweep is not asked for the rest of the cycle.
  virtual void finished(const CycleState& state, const SweepRow& row, const CycleFigures* cycle) = 0;
};

// A row's value of an input (StudyInput), phi included.
inline double inputValue(const SweepRow& row, int input) { return input == kInputPhi ? row.phi : row.inputs[input]; }

// One pass at the conditions' fixed answers with the given ratio and
// dissociation setting, and with `cycle` on the rest of the cycle. A ratio too
// rich for the fuel gives a row with a note only. With `pv`, the pass's cycle
// for the P-V diagram; with a watcher, every step of it. The row's inputs are
// the conditions' (P1 / 1e5 bar): a caller that knows P1 as given in bar puts
// it in their place.
SweepRow sweepPass(Fuel& fuel, const CycleInputs& conditions, double phi, bool dissociation,
                   const SweepCycle& cycle = {}, PvCycle* pv = nullptr, SweepPassWatcher* watcher = nullptr);

// The molar mass of the air as the charge holds it: 0.21 O2 at 32 and 0.79 N2
// at 28 kg/kmol (whole atomic masses, as the fuel's molar mass takes them),
// the shares their single-precision values: 28.840000391 kg/kmol.
double airMolarMass();

// kg of air per kg of fuel at phi = 1: the charge's stoich_o2 x 4.76 kmol of
// air per kmol of fuel, ((stoich_o2 x 4.76) x M_air) / M_fuel. At phi the
// charge holds this over phi.
double stoichiometricAirFuelRatio(const FuelProperties& fuel);

// A number in six significant digits, for notes and titles.
std::string shortNumber(double value);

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
