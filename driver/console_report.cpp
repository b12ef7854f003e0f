// The solver's trouble as the interactive program shows it.
#include "console/console.h"
#include "driver/cycle.h"

namespace adiabat {

namespace {

class ConsoleReport final : public CombustionReport {
 public:
  void outOfRange(double T) override { listWrite({"//PAREQ6// TEMP out of Kp data range", T}); }

  double rejectedRoot(const RejectedRoot& rejected) override {
    listWrite({"ERROR IN PAREQ6"});
    listWrite({"TEMP =", rejected.T, " KP1 =", rejected.kp.kp1, " KP2 =", rejected.kp.kp2});
    listWrite({"SOLN =", rejected.root});
    double substitute = rejected.nC * single(0.99f);
    listWrite({"A(1) TAKEN AS ", substitute});
    pauseRun();
    return substitute;
  }

  void notConverged() override { listWrite({"Combustion temperature did not converge"}); }

  void notPhysical() override { listWrite({"Combustion temperature is not physical"}); }
};

}  // namespace

CombustionReport& consoleReport() {
  static ConsoleReport report;
  return report;
}

}  // namespace adiabat
