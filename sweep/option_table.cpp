// The option table: each option of adiabat-sweep, how its value is taken
// into the options, and its usage.
#include "sweep/options.h"
#include "text/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace adiabat {

namespace {

// The quotes show where the text begins and ends in a message, so an empty value or a stray blank
// can be seen.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// What is wrong with a value that must be a number above 0, or "".
std::string positive(const std::string& value, double& into) {
  // Needs no starting value, since it is read only after parseFiniteNumber has filled it. The
  // result goes to the caller's variable on success alone: a refused text leaves that variable as
  // it was, which is why takeLength and takeTrace start theirs at 0.
  double number;
  if (!parseFiniteNumber(value, number)) return "not a number";
  if (number <= 0.0) return "must be > 0";
  into = number;
  return "";
}

// The text has no name because nothing reads it: being called is the whole message of an option
// without an argument. takeVersion, takeFrozen, takePvLog and takeQuiet work the same way.
std::string takeHelp(const std::string&, SweepOptions& options) {
  options.help = true;
  return "";
}

std::string takeVersion(const std::string&, SweepOptions& options) {
  options.version = true;
  return "";
}

// The text without the blanks around it.
std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // Text of blanks alone, or none, must leave here: substr from npos would throw
  // std::out_of_range.
  if (first == std::string::npos) return "";
  // For " E10 " the first kept character is at 1 and the last at 3, so the length is 3 - 1 + 1 =
  // 3.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Names separated by commas, blanks around them ignored: "METHANE, PROPANE".
std::string takeFuels(const std::string& value, SweepOptions& options) {
  // Names are added to the list without clearing it, so a repeated --fuel, or one beside
  // --fuel-file and --blend, adds to the fuels already there.
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    const std::string item =
        trimmed(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    // A doubled or trailing comma ends here. For "E10," the second turn starts at 4, the text's
    // own length, where substr is still valid and gives an empty item.
    if (item.empty()) return "empty fuel name";
    // The first value tells a library name from a path and the last holds a blend's shares, none
    // here. Names ahead of a faulty one have already been added when the error is returned, so the
    // options are not to be used after an error.
    options.fuels.push_back({false, item, {}});
    if (comma == std::string::npos) return "";
    start = comma + 1;
  }
}

std::string takeFuelFile(const std::string& value, SweepOptions& options) {
  if (value.empty()) return "empty path";
  // The path is taken whole, commas and blanks included, because a file name may contain them.
  // Several files need the option several times.
  options.fuels.push_back({true, value, {}});
  return "";
}

// Shares NAME:PERCENT separated by commas, blanks around each name and
// number ignored: "PETROL:90, ETHANOL:10". The blend's label joins the shares
// with +, each as typed without those blanks: "PETROL:90+ETHANOL:10".
std::string takeBlend(const std::string& value, SweepOptions& options) {
  // The blend grows in a local and joins the options only after its last check, so a refused blend
  // adds no fuel. However many shares it has, one --blend makes one fuel.
  SweepFuelName fuel;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    const std::string item =
        trimmed(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (item.empty()) return "an empty share";
    const std::size_t colon = item.find(':');
    // Exactly one colon is wanted: "PETROL" has none and "PETROL:90:5" has a second one after the
    // first, and both are refused.
    if (colon == std::string::npos || item.find(':', colon + 1) != std::string::npos)
      return quoted(item) + " is not NAME:PERCENT";
    const std::string name = trimmed(item.substr(0, colon));
    const std::string percent = trimmed(item.substr(colon + 1));
    double share = 0.0;
    // Reached by ":90", whose name is empty once the item is split at the colon.
    if (name.empty()) return quoted(item) + " names no fuel";
    if (!parseFiniteNumber(percent, share)) return name + "'s share " + quoted(percent) + " is not a number";
    fuel.blend.push_back({name, share});
    // The + goes before each share but the first: the label is "PETROL:90" after one turn and
    // "PETROL:90+ETHANOL:10" after two. It uses the typed text, not the parsed number, so "90.0"
    // stays "90.0".
    fuel.name += (fuel.name.empty() ? "" : "+") + name + ":" + percent;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The shares can be judged together only now that the last one is read; the loop checks just
  // that each is a named, finite number.
  const std::string why = blendProblem(fuel.blend);
  if (!why.empty()) return why;
  options.fuels.push_back(std::move(fuel));
  return "";
}

// An input's value, range or list.
template <StudyInput input>
std::string takeInput(const std::string& value, SweepOptions& options) {
  // Set even when the value equals the preset, so that asking for a value and leaving it out stay
  // different. The input is a template argument so that each instance has the plain signature the
  // table stores.
  options.given[input] = true;
  return parseValueList(value, input, options.inputs[input]);
}

// The residual fraction: a value, range or list, or auto (the gas exchange's).
std::string takeResidual(const std::string& value, SweepOptions& options) {
  // Only the exact word auto is special; other text goes the way of the ordinary inputs, which
  // also marks the input as given.
  if (value != "auto") return takeInput<kInputResidual>(value, options);
  options.given[kInputResidual] = true;
  // Auto is held as a list of a single NaN, a number no fraction can equal, so the input keeps one
  // value in the study's row count.
  options.inputs[kInputResidual] = ValueList({std::numeric_limits<double>::quiet_NaN()});
  return "";
}

// The ratios as lambda, into the ratio input.
std::string takeLambda(const std::string& value, SweepOptions& options) {
  // The flag records that the numbers stored under the ratio input are lambdas. The input's given
  // mark is left alone, so it still tells whether --phi itself was used.
  options.lambda = true;
  return parseValueList(value, lambdaInput(), options.inputs[kInputPhi]);
}

std::string takeMode(const std::string& value, SweepOptions& options) {
  // Both words write the flag, so a later --mode can undo an earlier one; an unknown word leaves
  // it unchanged.
  if (value == "volume")
    options.conditions.constant_pressure = false;
  else if (value == "pressure")
    options.conditions.constant_pressure = true;
  else
    return "expected volume or pressure";
  return "";
}

std::string takeDissociation(const std::string& value, SweepOptions& options) {
  return parseProductsList(value, options.products);
}

// The cycle's kinds: ideal, engine or a list of them.
std::string takeCycle(const std::string& value, SweepOptions& options) {
  // The cycle is switched on before its kinds are read: the list says which kinds to run, the flag
  // that there is a cycle at all.
  options.cycle.on = true;
  return takeInput<kInputCycle>(value, options);
}

// Implied by --pv and the others: the cycle on, of the kinds given (ideal by default).
void impliedCycle(SweepOptions& options) { options.cycle.on = true; }

// Frozen is a setting of the expansion, so the table's entry also names --cycle as implied; this
// function sets its own flag and leaves the cycle to that entry.
std::string takeFrozen(const std::string&, SweepOptions& options) {
  options.cycle.expansion.frozen = true;
  return "";
}

// A length of the engine, mm, from kShortestLength to `longest`.
std::string takeLength(const std::string& value, double longest, double& into) {
  double length = 0.0;
  std::string why = positive(value, length);
  // The limits are tested only on a number above 0, so the first message stands. A bore typed in
  // metres, 0.086, passes positive and is caught here, hence the reminder of the unit.
  if (why.empty() && length < kShortestLength) return "below 1: lengths are in mm";
  if (why.empty() && length > longest) return "above " + shortNumber(longest) + ": lengths are in mm";
  into = length;
  return why;
}

// Bore, stroke and rod differ just in their upper limit and their field. How the rod compares with
// the stroke is not asked here, since either option may come first or be left out.
std::string takeBore(const std::string& value, SweepOptions& options) {
  return takeLength(value, kLongestBore, options.cycle.engine.bore_mm);
}
std::string takeStroke(const std::string& value, SweepOptions& options) {
  return takeLength(value, kLongestStroke, options.cycle.engine.stroke_mm);
}
std::string takeRod(const std::string& value, SweepOptions& options) {
  return takeLength(value, kLongestRod, options.cycle.engine.rod_mm);
}

// An output's file name: not empty.
std::string takeOutput(const std::string& value, std::string& into) {
  // An empty name is how the options say that an output was not asked for, so it cannot be taken
  // as a file's name.
  if (value.empty()) return "empty path";
  into = value;
  return "";
}

// The name "-" passes like a file's name; it is told apart later, by comparing it with the
// standard output's name.
std::string takeCsv(const std::string& value, SweepOptions& options) { return takeOutput(value, options.csv); }
std::string takeSvg(const std::string& value, SweepOptions& options) { return takeOutput(value, options.svg); }
std::string takePv(const std::string& value, SweepOptions& options) { return takeOutput(value, options.pv); }

std::string takeTs(const std::string& value, SweepOptions& options) { return takeOutput(value, options.ts); }

std::string takeCrankPlot(const std::string& value, SweepOptions& options) {
  return takeOutput(value, options.crank_plot);
}

std::string takePlotEach(const std::string& value, SweepOptions& options) {
  return takeOutput(value, options.plot_each);
}

// Column names separated by commas, blanks around them ignored; each checked by the plot.
std::string takePlot(const std::string& value, SweepOptions& options) {
  // Cleared first, so the last --plot replaces an earlier list, where the fuel options add to
  // theirs.
  options.plot.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    const std::string item =
        trimmed(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (item.empty()) return "an empty name";
    // Names keep the order typed, and a name given twice stays twice.
    options.plot.push_back(item);
    if (comma == std::string::npos) return "";
    start = comma + 1;
  }
}

std::string takeFigure(const std::string& value, SweepOptions& options) { return parseFigure(value, options.figure); }

std::string takeFontSize(const std::string& value, SweepOptions& options) {
  double points = 0.0;
  if (!parseFiniteNumber(value, points)) return "not a number";
  // The lower limit also keeps a given size apart from 0, which means the figure's own text size.
  // At 4/3 px to the point the range is about 5.3 to 96 px.
  if (!(points >= 4.0 && points <= 72.0)) return "from 4 to 72 points";
  options.figure.font_points = points;
  return "";
}

std::string takePvVolume(const std::string& value, SweepOptions& options) {
  // Both words are checked before the flag is set, so the comparison below can take whatever is
  // not cm3 as ratio.
  if (value != "cm3" && value != "ratio") return "expected cm3 or ratio";
  options.pv_cm3 = value == "cm3";
  return "";
}

// The ratios are read by the same parser as a swept input, so a range works here as well as a
// list. Whether each is a swept ratio cannot be known until the other options are read.
std::string takePvPhis(const std::string& value, SweepOptions& options) {
  return parsePhiList(value, options.pv_phis);
}

std::string takePvLog(const std::string&, SweepOptions& options) {
  options.pv_log = true;
  return "";
}

std::string takePvSelect(const std::string& value, SweepOptions& options) {
  // Starts from an empty selection, so that a repeated option replaces the earlier choice instead
  // of narrowing it further.
  options.pv_select = StudySelection();
  return parseSelection(value, options.pv_select);
}

std::string takeTraceSelect(const std::string& value, SweepOptions& options) {
  options.trace_select = StudySelection();
  return parseSelection(value, options.trace_select);
}

std::string takeMaxRows(const std::string& value, SweepOptions& options) {
  const char* first = value.data();
  const char* last = first + value.size();
  unsigned long long rows = 0;
  // from_chars skips no blanks and takes no plus sign, and for an unsigned type no minus either.
  // It stops at the first character that is not a digit: "1e6" reads as 1 with the end at "e", so
  // the test of end refuses it.
  auto [end, error] = std::from_chars(first, last, rows);
  if (error != std::errc() || end != last || rows < 1 || static_cast<double>(rows) > kHighestMaxRows)
    return "a whole number from 1 to 1000000000000000";
  // The limit is kept as a double to compare with a row count that may pass any integer type.
  // Whole numbers up to 10^15 are exact in a double, which holds them up to 2^53, about 9 x 10^15.
  options.max_rows = static_cast<double>(rows);
  return "";
}

std::string takeJobs(const std::string& value, SweepOptions& options) {
  const char* first = value.data();
  const char* last = first + value.size();
  int jobs = 0;
  auto [end, error] = std::from_chars(first, last, jobs);
  // The type is signed, so "-2" is read as a number and refused by the lower limit; a number too
  // large for an int comes back as an error, not a wrapped value.
  if (error != std::errc() || end != last || jobs < 1 || jobs > kMostJobs) return "a whole number from 1 to 1024";
  options.jobs = jobs;
  return "";
}

std::string takeX(const std::string& value, SweepOptions& options) {
  // A negative index means no such input. The name is kept as typed beside the index, because the
  // index alone cannot tell whether the ratio was asked for as phi or as lambda.
  options.x = studyInputNamed(value);
  options.x_name = value;
  if (options.x < 0) return "not an input (" + studyInputNames() + ")";
  return "";
}

std::string takeTrace(const std::string& value, SweepOptions& options) {
  double phi = 0.0;
  std::string why = positive(value, phi);
  // Having a value here is what asks for a trace. It is set even when the text was refused, so the
  // returned message has to be looked at first.
  options.trace_phi = phi;
  return why;
}

std::string takeCrank(const std::string& value, SweepOptions& options) { return takeOutput(value, options.crank); }

std::string takeCrankSelect(const std::string& value, SweepOptions& options) {
  // As with the other selections, the earlier choice is dropped before the new one is read.
  options.crank_select = StudySelection();
  return parseSelection(value, options.crank_select);
}

std::string takeTraceFile(const std::string& value, SweepOptions& options) {
  // Standard output is already where the trace goes by default, so naming it is answered with a
  // hint instead of being stored.
  if (value == kStandardOutputName)
    return "the trace goes to standard output without --trace-file";
  return takeOutput(value, options.trace_file);
}

std::string takeQuiet(const std::string&, SweepOptions& options) {
  options.quiet = true;
  return "";
}


}  // namespace

const std::vector<SweepOptionSpec>& sweepOptionTable() {
  // Built once, at the first call, and kept until the program ends, so pointers to entries stay
  // valid. Entries are filled by position: name, short name, argument (null for an option without
  // a value), the function that takes the value, the option implied, then the usage. The ninth
  // value marks an option that stands alone, as --help does. Values left out at the end take their
  // defaults, so a new field belongs after the existing ones.
  static const std::vector<SweepOptionSpec> table = {
      {"--fuel", nullptr, "NAME[,NAME...]", takeFuels, nullptr,
       "library fuels: METHANE, PROPANE, OCTANE, PETROL,\nBENZENE, ETHANOL, METHANOL; blends E10, E85, M15", nullptr,
       nullptr, false, true},
      {"--fuel-file", nullptr, "PATH", takeFuelFile, nullptr,
       "a fuel data file (two fixed-column records); may be repeated", nullptr, nullptr, false, true},
      {"--blend", nullptr, "NAME:PERCENT,...", takeBlend, nullptr,
       "library fuels mixed by liquid volume, percentages adding\nto 100 (PETROL:90,ETHANOL:10); may be repeated",
       nullptr, nullptr, false, true},
      {"--phi", nullptr, "FROM:TO:STEP", takeInput<kInputPhi>, nullptr,
       "equivalence ratios from FROM to TO (inclusive) by STEP", "R1,R2,...",
       "or a list of ratios; every ratio must be > 0"},
      {"--lambda", nullptr, "FROM:TO:STEP", takeLambda, nullptr,
       "relative air-fuel ratios lambda instead of --phi: each\n"
       "row's phi = 1 / lambda, its lambda column the value given",
       "L1,L2,...", "or a list; every lambda must be > 0"},
      {"--pressure", nullptr, "BAR", takeInput<kInputPressure>, nullptr,
       "initial pressure P1, bar, at most 1000 (1.01325)"},
      {"--temperature", nullptr, "K", takeInput<kInputTemperature>, nullptr,
       "initial temperature T1, K, 100 to 2000 (373)"},
      {"--compression-ratio", nullptr, "R", takeInput<kInputCompressionRatio>, nullptr,
       "compression ratio r = V1/V2, at least 1 (5); 1, without\n--cycle, is no compression: the flame at P1 and T1"},
      {"--index", nullptr, "N", takeInput<kInputIndex>, nullptr,
       "polytropic compression index k, 1 to 1.67 (1.3), or\nisentropic: the charge's isentrope on each product\n"
       "model's own data (in a list too: 1.3,isentropic)"},
      {"--mode", nullptr, "volume|pressure", takeMode, nullptr,
       "constant-volume or constant-pressure combustion (volume)"},
      {"--dissociation", nullptr, "LIST", takeDissociation, nullptr,
       "the products, a row each: a comma list of no (complete\ncombustion), yes (six-species dissociation) and full\n"
       "(full equilibrium of eleven species); both is no,yes,\nall is all three (both)"},
      {"--cycle", nullptr, "[LIST]", takeCycle, nullptr,
       "the rest of the cycle, a row each: a comma list of\nideal (the expansion to V4 = V1 and the cycle's\n"
       "figures) and engine (by crank angle: two zones, a\nWiebe burn, heat loss, NO and knock); alone, ideal",
       nullptr, nullptr, false, false, "ideal", impliedCycle},
      {"--expansion-index", nullptr, "M", takeInput<kInputExpansionIndex>, "--cycle",
       "polytropic expansion P V^M constant, M at least 1\n(implies --cycle); isentropic without it"},
      {"--frozen", nullptr, nullptr, takeFrozen, "--cycle",
       "expansion at the end of combustion's composition\n(implies --cycle); shifting equilibrium without it"},
      {"--residual", nullptr, "F", takeResidual, nullptr,
       "residual gas, the mass fraction of burned gas in the\ntrapped charge, 0 to below 0.5 (0), or a range or list\n"
       "as --phi's", "auto",
       "the ideal gas exchange's (needs --cycle): --temperature\nis then the intake's, T1_K the mixture's"},
      {"--egr", nullptr, "F", takeInput<kInputEgr>, nullptr,
       "exhaust gas recirculated, the mass fraction of burned gas\nin the intake flow, 0 to below 0.5 (0)"},
      {"--exhaust-pressure", nullptr, "BAR", takeInput<kInputExhaustPressure>, nullptr,
       "the exhaust stroke's pressure P_e, bar, at most 1000\n(1.01325); needs --cycle"},
      {"--rpm", nullptr, "N", takeInput<kInputRpm>, nullptr,
       "engine speed, rev/min, 1 to 30000 (3000),\nor a range or list as --phi's; the engine gives NO of\n"
       "full rows with an isentropic shifting --cycle, and\nthe engine cycle's rows"},
      {"--bore", nullptr, "MM", takeBore, nullptr, "cylinder bore, mm, 1 to 1000 (86)"},
      {"--stroke", nullptr, "MM", takeStroke, nullptr, "piston stroke, mm, 1 to 4000 (86)"},
      {"--rod", nullptr, "MM", takeRod, nullptr,
       "connecting rod between its centres, mm, longer than half\nthe stroke, 1 to 10000 (145)"},
      {"--burn-start", nullptr, "DEG", takeInput<kInputBurnStart>, nullptr,
       "the engine cycle's burn start theta_s, degrees after\ntop dead centre, above -180 and below 180 (-15)", "mbt",
       "or each row's start of the most gross IMEP between\n-60 and 10 degrees, to 0.1 degree (in a list too)"},
      {"--burn-duration", nullptr, "DEG", takeInput<kInputBurnDuration>, nullptr,
       "its Wiebe burn's duration dtheta, degrees, at least\n0 (50; 0 burns the charge at once at constant volume)"},
      {"--wiebe-a", nullptr, "A", takeInput<kInputWiebeA>, nullptr,
       "the burn's efficiency factor a, above 0 (5): x_b =\n1 - exp(-a ((theta - theta_s)/dtheta)^(m + 1))"},
      {"--wiebe-m", nullptr, "M", takeInput<kInputWiebeM>, nullptr, "its form factor m, above -1 (2)"},
      {"--heat-transfer", nullptr, "woschni|none", takeInput<kInputHeatTransfer>, nullptr,
       "the heat the engine cycle loses to the walls:\nWoschni's correlation, or none (woschni)"},
      {"--wall-temperature", nullptr, "K", takeInput<kInputWallTemperature>, nullptr,
       "the walls' temperature, K, 100 to 2000 (450)"},
      {"--octane", nullptr, "ON", takeInput<kInputOctane>, nullptr,
       "the octane number in the knock delay, above 0 (95)"},
      {"--max-rows", nullptr, "N", takeMaxRows, nullptr, "refuse a study of more than N rows (10000000)"},
      {"--jobs", nullptr, "N", takeJobs, nullptr,
       "compute the rows on N threads, the outputs the same\nwhatever N (the processors the process may run on)"},
      {"--csv", nullptr, "FILE", takeCsv, nullptr, "the table to FILE; - is standard output (the default)"},
      {"--svg", nullptr, "FILE", takeSvg, nullptr,
       "a plot of the sweep (- for standard output): SVG, or PNG\nor PDF when FILE ends in .png or .pdf"},
      {"--plot", nullptr, "NAME[,NAME...]", takePlot, nullptr,
       "the plot's panels by the table's columns (T3_K, P3_bar,\nx_CO2, efficiency, imep_bar, NO_exhaust_ppm, ...);\n"
       "today's set without it"},
      {"--plot-each", nullptr, "DIR", takePlotEach, nullptr,
       "a file per panel in DIR, named by it (T3_K.svg, ...;\n.png or .pdf as --svg's name ends)"},
      {"--figure", nullptr, "slide|paper|WxH", takeFigure, nullptr,
       "the plot's size: slide (1920x1080, 18 pt text), paper\n(85 mm wide, 8.5 pt) or W x H pixels (120x80mm: mm)"},
      {"--font-size", nullptr, "PT", takeFontSize, nullptr, "the plot's text in points, 4 to 72 (9; 1 pt = 4/3 px)"},
      {"--x", nullptr, "NAME", takeX, nullptr,
       "the plot's axis: phi, P1_bar, T1_K, compression_ratio,\nindex, expansion_index, residual, egr, P_exhaust_bar,\n"
       "burn_start_deg, burn_duration_deg, wiebe_a, wiebe_m,\nwall_temperature_K, octane or rpm (phi when it has\n"
       "several values, else the input with the most); the\nothers with several values are series"},
      {"--pv", nullptr, "FILE", takePv, "--cycle",
       "a P-V diagram (implies --cycle; - for standard output;\nPNG or PDF as --svg's)"},
      {"--pv-volume", nullptr, "cm3|ratio", takePvVolume, nullptr,
       "its volume: the cylinder's in cm^3 (--bore, --stroke)\nor V/V2 (ratio, the default)"},
      {"--pv-phi", nullptr, "R1,R2,...", takePvPhis, nullptr,
       "its ratios, each one swept (by default at most six\ncycles, chosen across the plot's axis)"},
      {"--pv-select", nullptr, "NAME=VALUE,...", takePvSelect, nullptr,
       "its rows by their inputs (names as --x's;\na name twice takes either value)"},
      {"--pv-log", nullptr, nullptr, takePvLog, nullptr, "log-log axes for the P-V diagram"},
      {"--ts", nullptr, "FILE", takeTs, "--cycle",
       "a T-s diagram of the P-V diagram's cycles\n(implies --cycle; PNG or PDF as --svg's)"},
      {"--crank-plot", nullptr, "FILE", takeCrankPlot, nullptr,
       "pressure against crank angle of the P-V diagram's\nengine cycles (PNG or PDF as --svg's; sized by --figure\n"
       "and --font-size)"},
      {"--trace", nullptr, "PHI", takeTrace, nullptr,
       "a step-by-step account of the passes at one swept ratio,\nto standard output (the table then only with "
       "--csv FILE)"},
      {"--trace-select", nullptr, "NAME=VALUE,...", takeTraceSelect, nullptr,
       "the traced passes by their other\ninputs (as --pv-select)"},
      {"--trace-file", nullptr, "FILE", takeTraceFile, nullptr, "the trace to FILE instead"},
      {"--crank", nullptr, "FILE", takeCrank, nullptr,
       "the engine cycle's rows step by step in crank angle,\nas CSV (- for standard output)"},
      {"--crank-select", nullptr, "NAME=VALUE,...", takeCrankSelect, nullptr,
       "its rows by their inputs (as --pv-select, phi\ntoo); every engine row without it"},
      {"--quiet", nullptr, nullptr, takeQuiet, nullptr,
       "no progress line on standard error (on a terminal, a\nstudy of two seconds or more shows its rows done, the\nrate and the time left)"},
      {"--help", "-h", nullptr, takeHelp, nullptr, "print this text and exit", nullptr, nullptr, true},
      {"--version", nullptr, nullptr, takeVersion, nullptr, "print the version and exit", nullptr, nullptr, true},
  };
  // Returned by reference: a copy would leave a caller's pointers to entries dangling once it was
  // destroyed.
  return table;
}

}  // namespace adiabat
