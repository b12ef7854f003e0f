/*
 * Turns the command line into one of three outcomes: a fixed text with exit status 0, a usage
 * message with status 2, or the interactive run. The standard descriptors are settled before
 * anything is printed or opened. Interrupt handlers are installed only on the way into the run, so
 * a help or version request keeps the signal handling it was started with. The run does not return
 * here; it ends the process itself.
 */
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "dialogue/dialogue.h"

namespace {

// The prompts are quoted as the dialogue prints them, spelling included, so a change to a prompt
// in runCycle or FUDATA has to be made here too.
const char kHelp[] =
    "Usage: adiabat [--help | --version]\n"
    "\n"
    "The combustion stage of an ideal spark-ignition engine cycle: the fuel-air\n"
    "charge is compressed, burnt at constant volume or constant pressure, and the\n"
    "conditions and gas composition at the start and end of combustion printed.\n"
    "\n"
    "It asks, one answer per line:\n"
    "  Enter the fuel type ?              METHANE, PROPANE, OCTANE, PETROL or\n"
    "                                     BENZENE (the first 8 characters count,\n"
    "                                     case too); any other name reads the\n"
    "                                     fuel data file\n"
    "  Enter the initial pressure     ?   bar (preset 1.01325)\n"
    "  Enter the initial temperature  ?   K (preset 373)\n"
    "  Enter the compresssion ratio   ?   (preset 5)\n"
    "  Enter the compresssion index   ?   polytropic index (preset 1.3)\n"
    "  Enter 'P' for constant pressure combustion ?\n"
    "                                     P or p; anything else: constant volume\n"
    "then, for one equivalence ratio after another:\n"
    "  Enter the equivalence ratio    ?   fuel-air ratio over the stoichiometric\n"
    "                                     one; 0 or less ends the run\n"
    "  Do you want to take account of dissociation ?\n"
    "                                     Y or y; anything else: no\n"
    "\n"
    "A numeric answer of only a comma or a slash keeps the preset. The answers can\n"
    "be piped in, for example:\n"
    "  printf 'METHANE\\n1\\n300\\n8\\n1.3\\nV\\n1\\nn\\n0\\n' | adiabat\n"
    "\n"
    "The fuel data file is the file named by the environment variable TREL1, or\n"
    "trel.1 in the working directory: two lines in fixed columns (see adiabat(1)).\n"
    "Pressures are printed in bar, temperatures in K, volumes in m3, amounts in\n"
    "kmol and energies in J, for a charge holding 1 kmol of fuel.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n";

// Writes `text` to standard output; a failed write ends the run with diagnostic 38.
int printText(const char* text) {
  // stdio may only buffer the text, so a full disk can show as late as the flush; without that
  // check the program could return 0 for text that never arrived.
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0 || std::ferror(stdout)) adiabat::failOutputWrite();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first because a standard descriptor left closed by the caller would be given to the next
  // file opened, and the console code would then use that file as its own stream.
  adiabat::reserveStandardDescriptors();
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return printText(kHelp);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return printText("adiabat " ADIABAT_VERSION "\n");
    std::fprintf(stderr, "adiabat: unexpected argument '%s' (usage: adiabat [--help | --version])\n", argv[1]);
    return 2;
  }
  adiabat::installInterruptHandlers();
  adiabat::runCycle();
}
