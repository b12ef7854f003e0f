// The solver's trouble in the records the dialogue prints: written to the
// console, or gathered as text for a trace. Nothing here pauses.
#pragma once

#include <string>

#include "chemistry/chemistry.h"

namespace adiabat {

// Each message's records on the console.
void writeOutOfRange(double T);
void writeRejectedRoot(const RejectedRoot& rejected);
void writeNotConverged();
void writeNotPhysical();

// The same records as text, each with its line end.
std::string outOfRangeText(double T);
std::string rejectedRootText(const RejectedRoot& rejected);
std::string notConvergedText();
std::string notPhysicalText();

}  // namespace adiabat
