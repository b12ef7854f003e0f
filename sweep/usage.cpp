// The sweep's usage: what it does, each option's synopsis and help from the
// option table, and the cycle's and the NO's columns.
#include <cstring>
#include <string>

#include "sweep/options.h"

namespace adiabat {

namespace {

// Builds the sweep's whole help text as one string: a fixed head, one or two entries for each row
// of the option table, and a fixed tail that defines the output columns. The public function walks
// the table in its own order and hands each synopsis and help text to a helper, which appends them
// to the same growing string in two columns. The head and tail are copied as they stand, so their
// line breaks and alignment are set by hand, while the option entries are aligned in code. Nothing
// is printed here: the caller gets the string.
const char kUsageHead[] =
    "Usage: adiabat-sweep (--fuel NAMES | --fuel-file PATH | --blend SHARES)...\n"
    "                     (--phi | --lambda) RATIOS [options]\n"
    "\n"
    "The end of adiabatic combustion, and with --cycle the whole ideal fuel-air\n"
    "cycle, over a range of equivalence ratios, with and without dissociation:\n"
    "a CSV table, and if asked an SVG plot, a P-V diagram and a step-by-step trace.\n"
    "Each pass holds 1 kmol of fuel, as the dialogue of adiabat(1) does.\n"
    "--pressure, --temperature, --compression-ratio, --index, --expansion-index,\n"
    "--residual, --egr, --exhaust-pressure, --cycle, the engine cycle's --burn-start,\n"
    "--burn-duration, --wiebe-a, --wiebe-m, --heat-transfer, --wall-temperature and\n"
    "--octane, and --rpm take a value, a range FROM:TO:STEP or a list A,B,C, as\n"
    "--phi does (--cycle and --heat-transfer their words). The rows are every\n"
    "combination, nested: fuel, then these inputs in this order, then phi,\n"
    "then the products.\n"
    "The full products (--dissociation full) start from the same state 2 (with\n"
    "--index isentropic their own) and hold CO2, CO, H2O, H2, O2, N2, OH, H, O,\n"
    "NO and N in equilibrium, on the GRI-Mech 3.0 thermodynamic data; NO_ppm is\n"
    "their NO at state 3.\n"
    "\n";

// Starts with a newline so that a blank line parts it from the last option's help. The text is
// joined and written as plain characters, not used as a printf format, so a percent sign stands
// single. The pumping figures agree with each other: W_pump over V1 - V2 is P_e - P1, which is
// pmep, so imep - pmep equals (W_net - W_pump) / (V1 - V2).
const char kUsageTail[] =
    "\n"
    "The cycle (kmol of fuel n_fuel = 1; pressures in bar as the dialogue shows them):\n"
    "  W12 = (P2 V2 - P1 V1) / (k - 1)   compression work done on the charge, J (U2 - U1\n"
    "                                    with --index isentropic)\n"
    "  W23 = P3 (V3 - V2)                work of constant-pressure combustion, J (0 at\n"
    "                                    constant volume)\n"
    "  T4, P4                            end of expansion at V4 = V1: S(T4, V4) = S3, or\n"
    "                                    P4 = P3 (V3/V4)^M; K, bar\n"
    "  W34 = U3 - U4                     expansion work, J ((P3 V3 - P4 V4)/(M - 1) with M)\n"
    "  W_net = W34 + W23 - W12           net work, J\n"
    "  efficiency = W_net / Q            Q = n_fuel M_fuel LCV 1000, J\n"
    "  imep = W_net / (V1 - V2)          indicated mean effective pressure, bar\n"
    "  efficiency_otto = 1 - r^(1 - 1.4) the air-standard Otto cycle at the same r\n"
    "  efficiency_air_standard           the matching air-standard cycle: Otto at constant\n"
    "                                    volume, Diesel with rc = V3/V2 at constant pressure\n"
    "  efficiency_relative               efficiency / efficiency_air_standard\n"
    "With --residual, --egr or --exhaust-pressure (W_pump = (P_e - P1)(V1 - V2)):\n"
    "  residual, egr                     burned gas, mass fractions: trapped charge, intake\n"
    "  x_burned_charge                   its mole fraction of the trapped charge\n"
    "  pmep_bar, imep_net_bar            P_e - P1, and imep - pmep, bar\n"
    "  efficiency_net                    (W_net - W_pump) / Q\n"
    "  T_intake_K, T_exhaust_K           --residual auto: the intake's, the exhaust's at P_e\n"
    "  exchange_iterations               the whole cycles iterated\n"
    "Engine-out NO (full rows with an isentropic shifting cycle; the slider-crank of\n"
    "--bore, --stroke and --rod at --rpm; the extended Zeldovich mechanism from state 3):\n"
    "  rpm                               the row's engine speed, rev/min\n"
    "  NO_exhaust_ppm                    NO at bottom dead centre, ppm of the wet gas\n"
    "  NOx_g_per_kWh                     its mass as NO2 (46.0055 kg/kmol) per kWh of W_net\n"
    "  NO_freeze_deg                     crank angle after which NO stays within 1 %\n"
    "                                    of its final amount\n"
    "The engine cycle (--cycle engine; its rows' cycle column engine, -180 to +180\n"
    "degrees after top dead centre; gross figures of the cylinder's closed part):\n"
    "  imep_bar, efficiency              the integral of P dV over the displacement,\n"
    "                                    and over the fresh fuel's M LCV\n"
    "  heat_loss_fraction                the net heat lost, over the same fuel energy\n"
    "  P_max_bar, theta_P_max_deg        the peak pressure and its crank angle\n"
    "  CA10_deg, CA50_deg, CA90_deg      the angles of 10, 50 and 90 % burned (Wiebe)\n"
    "  T_burned_max_K                    the burned gas's highest temperature\n"
    "  T4_K, P4_bar                      at +180 degrees: the mean temperature P V / (n R),\n"
    "                                    the pressure\n"
    "  unburned_fraction                 the charge left unburned at +180 degrees\n"
    "  NO_exhaust_ppm, NOx_g_per_kWh     NO at +180 (full rows), as NO2 per kWh of W\n"
    "  knock_deg, knock_integral         where the knock integral reaches 1 (empty: not\n"
    "                                    before 1 % is left unburned), and the integral\n";

// The usage's option lines: the synopsis in a column this wide, then the help.
constexpr std::size_t kSynopsisWidth = 26;

// Appends one entry to out. The help must not be null; an empty one skips the loop, leaving the
// line without its newline.
void appendUsageLine(std::string& out, const std::string& synopsis, const char* help) {
  out += "  " + synopsis;
  // Help starts at column 28: a synopsis of 10 characters gets 16 spaces (2 + 10 + 16). From 25
  // characters on it gets two spaces and pushes its first help line right. The test also keeps the
  // unsigned subtraction from wrapping round at 27 or more.
  out.append(synopsis.size() + 2 <= kSynopsisWidth ? kSynopsisWidth - synopsis.size() : 2, ' ');
  for (const char* line = help; *line;) {
    const char* end = std::strchr(line, '\n');
    // The last line may lack a newline; its end is then the terminator.
    if (!end) end = line + std::strlen(line);
    // Continuation lines have no synopsis, so they are indented by the full 28 columns.
    if (line != help) out.append(2 + kSynopsisWidth, ' ');
    out.append(line, end);
    out += '\n';
    // Steps over a newline but stays on the terminator, which ends the loop; a help text ending in
    // a newline therefore adds no empty line.
    line = *end ? end + 1 : end;
  }
}

}  // namespace

std::string sweepUsage() {
  std::string text = kUsageHead;
  for (const SweepOptionSpec& option : sweepOptionTable()) {
    // An option without a short name has a null pointer there and is shown by its long name alone.
    std::string synopsis = option.short_name ? std::string(option.short_name) + ", " + option.name : option.name;
    // The argument is added to a temporary, so synopsis stays bare for the second form below.
    appendUsageLine(text, option.argument ? synopsis + " " + option.argument : synopsis, option.help);
    // An option with two argument forms gets a second entry under the same names, with its own
    // help, which must be set whenever argument2 is.
    if (option.argument2) appendUsageLine(text, synopsis + " " + option.argument2, option.help2);
  }
  return text + kUsageTail;
}

}  // namespace adiabat
