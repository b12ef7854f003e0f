// Built only by the test console.malformed_format_does_not_compile, which
// expects the compiler to refuse it: a constant edit format is parsed by the
// compiler, and "(I5)" holds a descriptor the layer does not know.
#include "console/console.h"

constexpr adiabat::EditFormat kMalformed("(I5)");

int malformedFormatSize() { return kMalformed.size(); }
