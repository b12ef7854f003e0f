// The whole dialogue: the bytes as console input and, for a fuel that is not
// built in, as the fuel data file too. Commands typed at the pause are ignored.
#include <cstdlib>

#include "dialogue/dialogue.h"
#include "fuzz/harness.h"

namespace {

adiabat_fuzz::ScratchFile& fuelFile() {
  static adiabat_fuzz::ScratchFile file;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TREL1", fuelFile().path(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  adiabat_fuzz::setUp();
  fuelFile().write(data, size);
  adiabat_fuzz::consoleOnBytes(data, size);
  try {
    adiabat::runCycle();
  } catch (const adiabat_test::RunEnded&) {
  }
  adiabat_fuzz::consoleRestored();
  return 0;
}
