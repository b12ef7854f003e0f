// The solver's trouble as the dialogue shows it.
#include "console/console.h"
#include "driver/cycle.h"

namespace adiabat {

void ConsoleMessages::outOfRange(double T) { listWrite({"//PAREQ6// TEMP out of Kp data range", T}); }

void ConsoleMessages::rejectedRoot(const RejectedRoot& rejected) {
  listWrite({"ERROR IN PAREQ6"});
  listWrite({"TEMP =", rejected.T, " KP1 =", rejected.kp.kp1, " KP2 =", rejected.kp.kp2});
  listWrite({"SOLN =", rejected.root});
  listWrite({"A(1) TAKEN AS ", rejected.substitute});
  pauseRun();
}

void ConsoleMessages::notConverged() { listWrite({"Combustion temperature did not converge"}); }

void ConsoleMessages::notPhysical() { listWrite({"Combustion temperature is not physical"}); }

}  // namespace adiabat
