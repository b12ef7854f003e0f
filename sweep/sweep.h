// The sweep's computation: a fuel taken once, then one combustion pass per
// equivalence ratio and dissociation setting, on the interactive program's
// own charge, compression and combustion routines.
#pragma once

#include <string>
#include <vector>

#include "driver/cycle.h"
#include "fuel/fuel.h"

namespace adiabat {

struct SweepFuel {
  FuelProperties properties;
  FuelChoice choice;
  SpeciesData species = kInitialSpeciesData;
  std::string label;  // for titles: the library name, or the file's path
};

// Takes a library fuel named as the dialogue matches it: the first eight
// characters, padded with blanks. False when the library has no such fuel.
bool takeSweepLibraryFuel(const std::string& name, SweepFuel& fuel);

// Reads a fuel data file. A failure goes through the console layer's run
// handlers, which name the file.
void readSweepFuelFile(const std::string& path, SweepFuel& fuel);

// What a row of the table shows and the plot draws, nothing more.
struct SweepRow {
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
  std::string notes;
};

// One pass at the conditions' fixed answers with the given ratio and
// dissociation setting. A ratio too rich for the fuel gives a row with a note only.
SweepRow sweepPass(SweepFuel& fuel, const CycleInputs& conditions, double phi, bool dissociation);

// A number in six significant digits, for notes and titles.
std::string shortNumber(double value);

// Gathers the solver's trouble as notes instead of printing it. A rejected
// root is replaced as in the dialogue, without the pause.
class NotingReport final : public CombustionReport {
 public:
  void outOfRange(double T) override;
  void rejectedRoot(const RejectedRoot& rejected) override;
  void notConverged() override;
  void notPhysical() override;

  // Whether the end state can be trusted: no rejected root, converged, physical.
  bool sound() const { return rejected_ == 0 && not_converged_ == 0 && not_physical_ == 0; }

  // Everything met so far, as one line of "; "-separated notes.
  std::string notes() const;

 private:
  int out_of_range_ = 0;
  double lowest_T_ = 0.0, highest_T_ = 0.0;
  int rejected_ = 0;
  RejectedRoot last_rejected_{};
  int not_converged_ = 0;
  int not_physical_ = 0;
};

}  // namespace adiabat
