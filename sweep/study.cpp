// The study's inputs, their values and the selections of rows by them.
#include "sweep/study.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "sweep/sweep.h"
#include "text/numbers.h"

namespace adiabat {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

std::string checkPressure(double bar) {
  if (bar <= 0.0) return "must be > 0";
  // A pressure typed in Pa, or in kPa, is plainly not in bar.
  if (bar > 1000.0) return "above 1000: pressures are in bar";
  return "";
}

std::string checkTemperature(double T) {
  if (T <= 0.0) return "must be > 0";
  if (T < 100.0 || T > 2000.0) return "outside 100 to 2000: temperatures are in K";
  return "";
}

// 1 is no compression at all: state 2 is state 1, the flame alone (without the cycle, which has no stroke then).
std::string checkCompressionRatio(double r) {
  return r < 1.0 ? "must be at least 1: the charge is compressed (1: not at all, the flame alone)" : "";
}

// The isothermal and the monatomic limits.
constexpr double kLowestIndex = 1.0;
constexpr double kHighestIndex = 1.67;

std::string checkIndex(double k) {
  if (k <= 0.0) return "must be > 0";
  if (k < kLowestIndex || k > kHighestIndex) return "outside 1 to 1.67: the isothermal and the monatomic limits";
  return "";
}

std::string checkExpansionIndex(double m) {
  if (m <= 0.0) return "must be > 0";
  // Below 1 the gas would end the stroke hotter than it began it.
  if (m < 1.0) return "below 1: an expansion index is at least 1, the isothermal limit";
  return "";
}

std::string checkRpm(double rpm) {
  if (rpm <= 0.0) return "must be > 0";
  if (rpm < kLowestRpm) return "below 1: engine speeds are in rev/min";
  if (rpm > kHighestRpm) return "above 30000: engine speeds are in rev/min";
  return "";
}

// A mass fraction of burned gas, of `whole`.
std::string checkBurnedFraction(double F, const char* whole) {
  if (F >= 0.0 && F < kHighestBurnedFraction) return "";
  return std::string("outside 0 to 0.5 (0.5 excluded): the mass fraction of burned gas in ") + whole;
}
std::string checkResidual(double F) { return checkBurnedFraction(F, "the trapped charge"); }
std::string checkEgr(double F) { return checkBurnedFraction(F, "the intake flow"); }

// A crank angle of the closed cycle, between bottom dead centre with the
// intake closed and the exhaust opening.
std::string checkBurnStart(double theta) {
  if (!(theta > -180.0 && theta < 180.0))
    return "outside -180 to 180 (both excluded): the burn starts in the closed cycle, degrees after top dead centre";
  return "";
}

std::string checkBurnDuration(double dtheta) {
  return dtheta < 0.0 ? "below 0: a burn lasts 0 degrees or more (0: the charge burns at once)" : "";
}

std::string checkPositive(double value) { return value <= 0.0 ? "must be > 0" : ""; }

// The Wiebe exponent m + 1 is above 0.
std::string checkWiebeM(double m) { return m <= -1.0 ? "must be above -1: the Wiebe exponent m + 1 is above 0" : ""; }

// An input of words alone has no number to check.
std::string checkNothing(double) { return ""; }

std::string checkPhi(double phi) { return phi <= 0.0 ? "ratios must be > 0" : ""; }

std::string checkLambda(double lambda) {
  if (lambda <= 0.0) return "ratios must be > 0";
  // Below about 5.6e-309 the division overflows: phi would be infinite.
  if (!std::isfinite(1.0 / lambda)) return "too small: phi = 1 / lambda is beyond the largest double";
  return "";
}

void applyPressure(double bar, RowSpec& s) { s.conditions.P1 = pascalsFromBar(bar); }
void applyTemperature(double T, RowSpec& s) { s.conditions.T1 = T; }
void applyCompressionRatio(double r, RowSpec& s) { s.conditions.compression_ratio = r; }
void applyIndex(double k, RowSpec& s) {
  s.conditions.isentropic_compression = isIsentropic(k);
  s.conditions.compression_index = isIsentropic(k) ? kNone : k;
}
void applyExpansionIndex(double m, RowSpec& s) { s.cycle.expansion.polytropic_index = m; }
void applyRpm(double rpm, RowSpec& s) { s.cycle.engine.rpm = rpm; }
// NaN: the gas exchange computes it.
void applyResidual(double F, RowSpec& s) {
  s.cycle.gas_exchange = std::isnan(F);
  s.conditions.residual_fraction = std::isnan(F) ? 0.0 : F;
}
void applyEgr(double F, RowSpec& s) { s.conditions.egr_fraction = F; }
void applyExhaustPressure(double bar, RowSpec& s) { s.cycle.exhaust_pressure = pascalsFromBar(bar); }
void applyCycle(double cycle, RowSpec& s) { s.cycle.engine_cycle = cycle == kEngineCycle; }
void applyBurnStart(double theta, RowSpec& s) {
  s.cycle.burn.mbt = isMbt(theta);
  if (!isMbt(theta)) s.cycle.burn.start = theta;
}
void applyBurnDuration(double dtheta, RowSpec& s) { s.cycle.burn.duration = dtheta; }
void applyWiebeA(double a, RowSpec& s) { s.cycle.burn.wiebe_a = a; }
void applyWiebeM(double m, RowSpec& s) { s.cycle.burn.wiebe_m = m; }
void applyHeatTransfer(double kind, RowSpec& s) { s.cycle.burn.woschni = kind == kWoschniHeatTransfer; }
void applyWallTemperature(double T, RowSpec& s) { s.cycle.burn.wall_temperature = T; }
void applyOctane(double octane, RowSpec& s) { s.cycle.burn.octane = octane; }

std::string quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

const std::array<StudyInputEntry, kStudyInputCount>& studyInputs() {
  static const EngineBurn burn;  // the engine cycle's presets
  static const std::array<StudyInputEntry, kStudyInputCount> table = {{
      {"P1_bar", "--pressure", "Initial pressure P1 (bar)", "P1", " bar", kPresetP1 / kPascalPerBar, checkPressure,
       true, applyPressure},
      {"T1_K", "--temperature", "Initial temperature T1 (K)", "T1", " K", kPresetT1, checkTemperature, true,
       applyTemperature},
      {"compression_ratio", "--compression-ratio", "Compression ratio r (-)", "r", "", kPresetCompressionRatio,
       checkCompressionRatio, true, applyCompressionRatio},
      {"index", "--index", "Compression index k (-)", "k", "", kSweepPresetIndex, checkIndex, true, applyIndex,
       {{{kIsentropicWord, kIsentropicIndex}}}},
      {"expansion_index", "--expansion-index", "Expansion index M (-)", "M", "", kNone, checkExpansionIndex, true,
       applyExpansionIndex},
      {"residual", "--residual", "Residual gas fraction (-)", "residual", "", 0.0, checkResidual, true,
       applyResidual},
      {"egr", "--egr", "EGR fraction (-)", "EGR", "", 0.0, checkEgr, true, applyEgr},
      {"P_exhaust_bar", "--exhaust-pressure", "Exhaust pressure Pe (bar)", "Pe", " bar",
       kPresetExhaustPressure / kPascalPerBar, checkPressure, true, applyExhaustPressure},
      {"cycle", "--cycle", "Cycle (-)", "cycle", "", kIdealCycle, checkNothing, true, applyCycle,
       {{{"ideal", kIdealCycle}, {"engine", kEngineCycle}}}, false},
      {"burn_start_deg", "--burn-start", "Burn start theta_s (degrees after TDC)", "theta_s", " deg", burn.start,
       checkBurnStart, true, applyBurnStart, {{{kMbtWord, kMbtStart}}}},
      {"burn_duration_deg", "--burn-duration", "Burn duration (degrees)", "burn", " deg", burn.duration,
       checkBurnDuration, true, applyBurnDuration},
      {"wiebe_a", "--wiebe-a", "Wiebe efficiency factor a (-)", "a", "", burn.wiebe_a, checkPositive, true,
       applyWiebeA},
      {"wiebe_m", "--wiebe-m", "Wiebe form factor m (-)", "m", "", burn.wiebe_m, checkWiebeM, true, applyWiebeM},
      {"heat_transfer", "--heat-transfer", "Heat transfer (-)", "heat transfer", "", kWoschniHeatTransfer,
       checkNothing, true, applyHeatTransfer, {{{"woschni", kWoschniHeatTransfer}, {"none", kNoHeatTransfer}}},
       false},
      {"wall_temperature_K", "--wall-temperature", "Wall temperature T_wall (K)", "T_wall", " K",
       burn.wall_temperature, checkTemperature, true, applyWallTemperature},
      {"octane", "--octane", "Octane number ON (-)", "ON", "", burn.octane, checkPositive, true, applyOctane},
      {"rpm", "--rpm", "Engine speed N (rev/min)", "N", " rev/min", kSweepPresetRpm, checkRpm, true, applyRpm},
      {"phi", "--phi", "Equivalence ratio phi (-)", "phi", "", kNone, checkPhi, false, nullptr},
  }};
  return table;
}

const StudyInputEntry& lambdaInput() {
  static const StudyInputEntry entry = {
      "lambda", "--lambda", "Relative air-fuel ratio lambda (-)", "lambda", "", kNone, checkLambda, false, nullptr};
  return entry;
}

const StudyInputEntry& shownInput(int input, bool lambda) {
  return lambda && input == kInputPhi ? lambdaInput() : studyInputs()[input];
}

std::string StudyInputEntry::wordsText() const {
  std::string text;
  int count = 0;
  for (const StudyWord& w : words) count += w.word != nullptr;
  for (int i = 0; i < count; ++i)
    text += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + words[static_cast<std::size_t>(i)].word;
  return text;
}

std::string inputValueText(int input, double value) {
  const char* word = studyInputs()[input].wordOf(value);
  return word ? std::string(word) : shortNumber(value);
}

bool isWordValue(int input, double value) { return studyInputs()[input].wordOf(value) != nullptr; }

int studyInputNamed(const std::string& name) {
  for (int i = 0; i < kStudyInputCount; ++i)
    if (name == studyInputs()[i].name) return i;
  if (name == lambdaInput().name) return kInputPhi;
  return -1;
}

std::string studyInputNames() {
  // The ratio first, as the plot's axis is by default.
  std::string names = studyInputs()[kInputPhi].name;
  for (int i = 0; i < kInputPhi; ++i) names += std::string(", ") + studyInputs()[i].name;
  return names;
}

bool parseFiniteNumber(const std::string& text, double& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && std::isfinite(value);
}

double asTyped(double value) {
  char text[40];
  char* end = writeScientific(text, text + sizeof text, value, 14);
  double rounded = value;
  // Near the largest double the rounding may overflow: the value stays.
  if (std::from_chars(text, end, rounded).ec != std::errc() || !std::isfinite(rounded)) return value;
  return rounded;
}

ValueList ValueList::range(double from, double step, double count) {
  ValueList list;
  list.range_ = true;
  list.from_ = from;
  list.step_ = step;
  list.count_ = count;
  return list;
}

bool ValueList::varies() const {
  // A range's values never fall: its first and last tell.
  if (range_) return count_ > 1.0 && (*this)[0] != (*this)[size() - 1];
  return listed_.size() > 1 &&
         std::any_of(listed_.begin(), listed_.end(), [&](double v) { return v != listed_.front(); });
}

bool ValueList::contains(double value) const {
  if (!range_) return std::find(listed_.begin(), listed_.end(), value) != listed_.end();
  const std::size_t n = size();
  if (n == 0 || !(value >= (*this)[0] && value <= (*this)[n - 1])) return false;
  // Near where the value would lie: the rounding to 15 digits moves a value
  // by at most 1e-14 of itself, that many steps.
  const double at = (value - from_) / step_;
  const double reach = std::ceil(1e-14 * std::fabs(value) / step_) + 2.0;
  const double first = std::max(0.0, std::floor(at - reach));
  const double last = std::min(static_cast<double>(n - 1), std::ceil(at + reach));
  for (double i = first; i <= last; ++i)
    if ((*this)[static_cast<std::size_t>(i)] == value) return true;
  return false;
}

std::vector<double> ValueList::distinct() const {
  std::vector<double> values;
  if (range_) {
    const std::size_t n = size();
    for (std::size_t i = 0; i < n; ++i) {
      const double v = (*this)[i];
      if (values.empty() || v != values.back()) values.push_back(v);
    }
    return values;
  }
  values = listed_;
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

std::optional<double> ValueList::repeated() const {
  if (!range_) return std::nullopt;
  const std::size_t n = size();
  // Below step / 1.1e-14 two values differ by more than their rounding to 15
  // digits (each moves by at most 5e-15 of itself) and the sums' (4.4e-16):
  // the first of those that may not is where to start.
  const double start = std::floor((step_ / 1.1e-14 - from_) / step_);
  std::size_t i = 0;
  if (start > 0.0) i = start < static_cast<double>(n) ? static_cast<std::size_t>(start) : n;
  if (i >= n) return std::nullopt;
  for (double previous = (*this)[i]; ++i < n;) {
    const double value = (*this)[i];
    if (!(value > previous)) return value;
    previous = value;
  }
  return std::nullopt;
}

std::string parseValueList(const std::string& text, StudyInput input, ValueList& values) {
  return parseValueList(text, studyInputs()[input], values);
}

std::string parseValueList(const std::string& text, const StudyInputEntry& entry, ValueList& values) {
  values = ValueList();
  // The input's words, values of their own.
  auto word = [&entry](const std::string& item, double& value) { return entry.wordValue(item, value); };
  if (!entry.numbers) {
    // Words alone: one, or a list of them.
    std::vector<double> listed;
    const bool list = text.find(',') != std::string::npos;
    for (std::size_t start = 0;;) {
      const std::size_t comma = text.find(',', start);
      const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      double value;
      if (!word(item, value))
        return (list ? quoted(item) + " in the list: expected " : "expected ") + entry.wordsText() +
               (list ? "" : ", or a comma list of them");
      listed.push_back(value);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    values = ValueList(std::move(listed));
    return "";
  }
  // A bad value of a list or range: its message, after the value where it helps.
  auto bad = [&entry](const std::string& shown, double value) -> std::string {
    const std::string why = entry.check(value);
    return why.empty() || !entry.names_value ? why : shown + ": " + why;
  };
  const std::size_t colon = text.find(':');
  if (colon != std::string::npos) {
    const std::size_t second = text.find(':', colon + 1);
    if (second == std::string::npos || text.find(':', second + 1) != std::string::npos)
      return "a range is FROM:TO:STEP";
    double from, to, step;
    const std::string from_text = text.substr(0, colon);
    if (!parseFiniteNumber(from_text, from) || !parseFiniteNumber(text.substr(colon + 1, second - colon - 1), to) ||
        !parseFiniteNumber(text.substr(second + 1), step))
      return "a range is FROM:TO:STEP, three numbers";
    if (std::string why = bad(from_text, from); !why.empty()) return why;
    if (step <= 0.0) return "the step must be > 0";
    if (to < from) return "TO must not be below FROM";
    if (!std::isfinite(to + step)) return "the step overflows: TO + STEP is beyond the largest double";
    const double count = std::floor((to - from) / step + 1e-9) + 1.0;
    values = ValueList::range(from, step, count);
    // The values rise from the first to the last, and every check is a bound.
    const double last = asTyped(from + (count - 1.0) * step);
    return bad(shortNumber(last), last);
  }
  if (text.find(',') == std::string::npos && entry.names_value) {
    // One value, in the words it has always had.
    double value;
    if (word(text, value)) {
      values = ValueList({value});
      return "";
    }
    if (!parseFiniteNumber(text, value)) return "not a number";
    if (std::string why = entry.check(value); !why.empty()) return why;
    values = ValueList({value});
    return "";
  }
  std::vector<double> listed;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    double value;
    if (word(item, value)) {
      listed.push_back(value);
    } else {
      if (!parseFiniteNumber(item, value)) return quoted(item) + " is not a number";
      if (std::string why = bad(item, value); !why.empty()) return why;
      listed.push_back(value);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  values = ValueList(std::move(listed));
  return "";
}

bool StudySelection::any() const {
  return std::any_of(values.begin(), values.end(), [](const std::vector<double>& v) { return !v.empty(); });
}

bool StudySelection::takes(int input, double value) const {
  const std::vector<double>& asked = values[input];
  return asked.empty() || std::find(asked.begin(), asked.end(), value) != asked.end();
}

std::string parseSelection(const std::string& text, StudySelection& selection) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos) return "NAME=VALUE expected, not " + quoted(item);
    const std::string name = item.substr(0, equals);
    const int input = studyInputNamed(name);
    if (input < 0) return quoted(name) + " is not an input (" + studyInputNames() + ")";
    if (input == kInputPhi) selection.ratio_name = name;
    const StudyInputEntry& entry = studyInputs()[input];
    const std::string text = item.substr(equals + 1);
    double value;
    if (!entry.wordValue(text, value)) {
      if (!entry.numbers) return quoted(text) + " is not " + entry.wordsText();
      if (!parseFiniteNumber(text, value)) return quoted(text) + " is not a number";
    }
    selection.values[input].push_back(value);
    if (comma == std::string::npos) return "";
    start = comma + 1;
  }
}

bool nextPoint(std::array<std::size_t, kRowInputCount>& at, const std::array<std::size_t, kRowInputCount>& sizes) {
  for (int i = kRowInputCount - 1; i >= 0; --i) {
    if (++at[i] < sizes[i]) return true;
    at[i] = 0;
  }
  return false;
}

std::string studyValueText(int input, double value, bool lambda) {
  const StudyInputEntry& entry = shownInput(input, lambda);
  if (const char* word = studyInputs()[input].wordOf(value)) return std::string(entry.symbol) + " " + word;
  return std::string(entry.symbol) + " " + shortNumber(value) + entry.unit;
}

}  // namespace adiabat
