#include "console/console.h"
#include "driver/cycle.h"

int main() {
  adiabat::installInterruptHandlers();
  adiabat::runCycle();
}
