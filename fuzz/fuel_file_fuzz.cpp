// The fuel data file: the bytes as the file, read with its two edit formats;
// the fuel is derived, summarised, and burnt once in each combustion mode.
#include "driver/cycle.h"
#include "fuel/fuel.h"
#include "fuzz/harness.h"

namespace {

struct QuietReport final : adiabat::CombustionReport {
  void outOfRange(double) override {}
  double rejectedRoot(const adiabat::RejectedRoot& rejected) override { return rejected.nC * 0.99; }
  void notConverged() override {}
  void notPhysical() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static adiabat_fuzz::ScratchFile file;
  adiabat_fuzz::setUp();
  adiabat_fuzz::consoleOnBytes(nullptr, 0);
  file.write(data, size);
  try {
    adiabat::FuelProperties fuel;
    adiabat::FuelChoice choice{};
    adiabat::SpeciesData species = adiabat::kInitialSpeciesData;
    adiabat::readFuelFile(adiabat::openInputFile(1, file.path()), fuel, choice);
    adiabat::deriveFuel(fuel, choice, species);
    adiabat::FUSHOW(fuel, choice);
    QuietReport report;
    for (bool constant_pressure : {false, true}) {
      adiabat::CycleState state;
      state.P1 = adiabat::kPresetP1;
      state.T1 = adiabat::kPresetT1;
      state.compression_ratio = 8.0;
      state.compression_index = 1.3;
      state.constant_pressure = constant_pressure;
      state.phi = 1.0;
      state.dissociation = true;
      adiabat::prepareCharge(state, fuel);
      adiabat::compressCharge(state);
      adiabat::chargeEnergy(state, species);
      adiabat::solveCombustion(state, fuel, species, report);
      adiabat::printEndBlock(state);
    }
  } catch (const adiabat_fuzz::RunEnded&) {
  }
  adiabat_fuzz::consoleRestored();
  return 0;
}
