// The dialogue's fuel: its prompt, the fuel data file it names, and the fuel summary.
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "dialogue/dialogue.h"

namespace adiabat {

namespace {

constexpr EditFormat kFuelName("(A8)");
// Only a fuel with oxygen atoms shows them, after the hydrogen.
constexpr EditFormat kOxygenAtoms("('  Oxygen  ',F6.1)");
constexpr EditFormat kFuelSummary("(/'  Fuel is ',A8,' of composition:-'//'  Carbon  ',F6.1/'  Hydrogen',F6.1)");
constexpr EditFormat kCalorificValue("(/'  Lower Calorific Value =',F8.1,' kJ/kg.')");

// The fuel data file's name: TREL1 with its blanks trimmed, else "trel.1".
// Uses `buffer` for the trimmed name.
const char* fuelFileName(char* buffer, int size) {
  const char* value = std::getenv("TREL1");
  if (value) {
    const char* first = value;
    while (*first == ' ') ++first;
    const char* last = first + std::strlen(first);
    while (last > first && last[-1] == ' ') --last;
    int length = static_cast<int>(last - first);
    if (length > 0 && length < size) {
      std::memcpy(buffer, first, static_cast<std::size_t>(length));
      buffer[length] = '\0';
      return buffer;
    }
    if (length > 0) return value;  // too long to trim here: taken as it stands
  }
  return "trel.1";
}

}  // namespace

void FUDATA(Fuel& fuel) {
  listWrite({"Enter the fuel type ? "});
  FuelName typed;
  editRead(consoleInput(), kFuelName, {EditInItem(typed.data(), kFuelNameLength)});
  if (!takeLibraryFuel(typed, fuel)) {
    static char name[4096];
    readFuelFile(fuelFileName(name, sizeof name), fuel);
  }
  fuel.summary_name = typed;  // a file's fuel too is shown by the name typed
}

void FUSHOW(const Fuel& fuel) {
  editWrite(kFuelSummary, {EditOutItem(fuel.summary_name.data(), kFuelNameLength), fuel.properties.carbon_atoms,
                           fuel.properties.hydrogen_atoms});
  if (fuel.properties.oxygen_atoms != 0.0) editWrite(kOxygenAtoms, {fuel.properties.oxygen_atoms});
  editWrite(kCalorificValue, {fuel.properties.lcv});
}

}  // namespace adiabat
