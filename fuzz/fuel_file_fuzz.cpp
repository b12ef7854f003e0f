// The fuel data file: the bytes as the file, read with its two edit formats;
// the fuel is derived, summarised, and burnt once in each combustion mode.
#include "dialogue/dialogue.h"
#include "fuel/fuel.h"
#include "fuzz/harness.h"
#include "tests/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static adiabat_fuzz::ScratchFile file;
  adiabat_fuzz::setUp();
  adiabat_fuzz::consoleOnBytes(nullptr, 0);
  file.write(data, size);
  try {
    adiabat::Fuel fuel;
    adiabat::readFuelFile(file.path(), fuel);
    adiabat::FUSHOW(fuel);
    adiabat_test::CountingReport report;
    for (bool constant_pressure : {false, true}) {
      adiabat::CycleInputs inputs;
      inputs.compression_ratio = 8.0;
      inputs.compression_index = 1.3;
      inputs.constant_pressure = constant_pressure;
      inputs.phi = 1.0;
      inputs.dissociation = true;
      adiabat::CycleState state;
      adiabat::runPass(inputs, fuel.properties, fuel.species, report, state);
      adiabat::printEndBlock(state);
    }
  } catch (const adiabat_test::RunEnded&) {
  }
  adiabat_fuzz::consoleRestored();
  return 0;
}
