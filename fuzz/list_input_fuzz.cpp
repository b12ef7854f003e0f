// List input: the bytes as console input, read one value at a time until the
// input ends or a read fails.
#include <cmath>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  adiabat_fuzz::setUp();
  std::FILE* in = adiabat_fuzz::openBytes(data, size);
  adiabat::setConsoleStreams(in, adiabat_fuzz::sink());
  try {
    for (;;) {
      const double kept = 12345.5;
      double value = kept;
      // A read without a value leaves the item as it was.
      if (!adiabat::listRead(value) && value != kept) std::abort();
    }
  } catch (const adiabat_fuzz::RunEnded&) {
  }
  adiabat::setConsoleStreams(nullptr, nullptr);
  std::fclose(in);
  return 0;
}
