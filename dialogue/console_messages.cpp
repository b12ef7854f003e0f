// The solver's trouble on the console, with the pause after a rejected root.
#include "console/console.h"
#include "dialogue/dialogue.h"
#include "messages/messages.h"

namespace adiabat {

void ConsoleMessages::outOfRange(double T) { writeOutOfRange(T); }

void ConsoleMessages::rejectedRoot(const RejectedRoot& rejected) {
  writeRejectedRoot(rejected);
  pauseRun();
}

void ConsoleMessages::notConverged() { writeNotConverged(); }

void ConsoleMessages::notPhysical() { writeNotPhysical(); }

}  // namespace adiabat
