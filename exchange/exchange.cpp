// The gas exchange's words.
#include "exchange/exchange.h"

namespace adiabat::exchange {

// Maps each end of the iteration to its words, empty for a converged one; a value outside the enum
// falls past the switch and gives the empty text too.
const char* endText(End end) {
  switch (end) {
    case End::converged:
      return "";
    case End::notConverged:
      return "the gas exchange did not converge";
    case End::noCycle:
      return "the gas exchange stopped: a cycle had no end of expansion";
    case End::noBlowdown:
      return "the gas exchange stopped: no exhaust temperature";
    case End::noMixture:
      return "the gas exchange stopped: no temperature of the intake's mixture";
  }
  return "";
}

}  // namespace adiabat::exchange
