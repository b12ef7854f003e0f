// The interactive run: fuel, fixed dialogue, then one pass per equivalence ratio.
#include "console/console.h"
#include "dialogue/dialogue.h"

namespace adiabat {

namespace {

constexpr EditFormat kAnswer("(A1)");

void readAnswer(char& answer) {
  editRead(consoleInput(), kAnswer, {EditInItem(&answer, 1)});
}

// The dialogue's view of a pass: the fuel summary, the pass header and the
// start block once the charge is compressed, then the solver's messages.
class DialoguePass final : public ConsoleMessages {
 public:
  explicit DialoguePass(const Fuel& fuel) : fuel_(fuel) {}

  void combustionStarts(const CycleState& state) override {
    FUSHOW(fuel_);
    printPassHeader(state);
    printStartBlock(state);
  }

 private:
  const Fuel& fuel_;
};

}  // namespace

void runCycle() {
  // Everything the run keeps lives here, for the whole run. It is set afresh
  // at every start, so that a program embedding the dialogue (the fuzzer, the
  // benchmark) can run it again and again in one process.
  static Fuel fuel;
  static CycleInputs inputs;
  static CycleState state;
  static char answer;
  fuel = Fuel{};
  inputs = CycleInputs{};  // the presets, and no ratio yet
  state = CycleState{};
  answer = ' ';

  FUDATA(fuel);

  listWrite({"Enter the initial pressure     ? "});
  double pressure_bar = 0.0;
  // An answer without a value keeps the preset, which is already in Pa.
  if (listRead(pressure_bar)) inputs.P1 = pascalsFromBar(pressure_bar);
  listWrite({"Enter the initial temperature  ? "});
  listRead(inputs.T1);
  listWrite({"Enter the compresssion ratio   ? "});
  listRead(inputs.compression_ratio);
  listWrite({"Enter the compresssion index   ? "});
  listRead(inputs.compression_index);
  listWrite({"Enter 'P' for constant pressure combustion ?"});
  readAnswer(answer);
  inputs.constant_pressure = answer == 'P' || answer == 'p';

  DialoguePass pass(fuel);
  for (;;) {
    listWrite({"Enter the equivalence ratio    ? "});
    listRead(inputs.phi);
    if (inputs.phi <= 0.0) endRun();
    if (tooRich(fuel.properties, inputs.phi)) {
      listWrite({"Equivalence ratio too rich for this fuel"});
      continue;
    }
    listWrite({"Do you want to take account of dissociation ? "});
    readAnswer(answer);
    inputs.dissociation = answer == 'Y' || answer == 'y';

    runPass(inputs, fuel.properties, fuel.species, pass, state);
    printEndBlock(state);
  }
}

}  // namespace adiabat
