// The interactive dialogue: its prompts, the blocks it prints for a pass, the
// solver's messages with the pause, and the whole run.
#pragma once

#include "fuel/fuel.h"
#include "pass/pass.h"

namespace adiabat {

// Asks for the fuel and takes it: a library fuel by the name typed, any other
// name from the fuel data file.
void FUDATA(Fuel& fuel);

// Prints the fuel summary.
void FUSHOW(const Fuel& fuel);

// Report blocks.
void printPassHeader(const CycleState& state);
void printStartBlock(const CycleState& state);
void printEndBlock(const CycleState& state);

// The solver's trouble as the dialogue shows it: its records on the console,
// and a pause after a rejected root.
class ConsoleMessages : public CombustionReport {
 public:
  void outOfRange(double T) override;
  void rejectedRoot(const RejectedRoot& rejected) override;
  void notConverged() override;
  void notPhysical() override;
};

// The whole interactive run; never returns.
[[noreturn]] void runCycle();

}  // namespace adiabat
