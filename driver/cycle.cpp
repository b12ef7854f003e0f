// The interactive run: fuel, fixed dialogue, then one pass per equivalence ratio.
#include <cstring>

#include "console/console.h"
#include "driver/cycle.h"
#include "fuel/fuel.h"

namespace adiabat {

namespace {

constexpr EditFormat kAnswer("(A1)");

void readAnswer(CycleState& state) {
  editRead(consoleInput(), kAnswer, {EditInItem(&state.answer, 1)});
}

}  // namespace

void runCycle() {
  // Everything the run keeps lives here, for the whole run.
  static FuelProperties fuel;
  static FuelChoice choice;
  static SpeciesData species = kInitialSpeciesData;
  static CycleState state;
  fuel = FuelProperties{};
  choice = FuelChoice{};
  species = kInitialSpeciesData;
  state = CycleState{};
  std::memset(choice.fuel_name, ' ', kFuelNameLength);

  FUDATA(fuel, choice, species);

  state.compression_ratio = kPresetCompressionRatio;
  state.compression_index = kPresetCompressionIndex;
  state.T1 = kPresetT1;
  state.P1 = kPresetP1;

  listWrite({"Enter the initial pressure     ? "});
  double pressure_bar = 0.0;
  // An answer without a value keeps the preset, which is already in Pa.
  if (listRead(pressure_bar)) state.P1 = pressure_bar * 100000.0;
  listWrite({"Enter the initial temperature  ? "});
  listRead(state.T1);
  listWrite({"Enter the compresssion ratio   ? "});
  listRead(state.compression_ratio);
  listWrite({"Enter the compresssion index   ? "});
  listRead(state.compression_index);
  listWrite({"Enter 'P' for constant pressure combustion ?"});
  readAnswer(state);
  state.constant_pressure = state.answer == 'P' || state.answer == 'p';

  for (;;) {
    listWrite({"Enter the equivalence ratio    ? "});
    listRead(state.phi);
    if (state.phi <= 0.0) endRun();
    if (tooRich(fuel, state.phi)) {
      listWrite({"Equivalence ratio too rich for this fuel"});
      continue;
    }
    listWrite({"Do you want to take account of dissociation ? "});
    readAnswer(state);
    state.dissociation = state.answer == 'Y' || state.answer == 'y';

    prepareCharge(state, fuel);
    FUSHOW(fuel, choice);
    printPassHeader(state);
    compressCharge(state);

    chargeEnergy(state, species);
    printStartBlock(state);
    solveCombustion(state, fuel, species, consoleReport());
    printEndBlock(state);
  }
}

}  // namespace adiabat
