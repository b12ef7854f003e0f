// A study: the inputs a sweep may vary, each one value, a range or a list,
// and the rows they make, one per combination in a fixed nesting order.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace adiabat {

// The sweep's presets, each the double nearest the decimal as typed: the
// dialogue holds its index as single(1.3f), which reads 1.2999999523162842.
constexpr double kSweepPresetIndex = 1.3;

// The compression index's word: the compression on each product model's own
// isentrope of the charge instead of a polytrope (--index isentropic, or in a
// list, 1.3,isentropic). Among the index's values (a row's, a selection's)
// it is held as this marker, which no polytropic index takes.
constexpr const char* kIsentropicWord = "isentropic";
constexpr double kIsentropicIndex = std::numeric_limits<double>::infinity();
inline bool isIsentropic(double index) { return index == kIsentropicIndex; }

// The cycle's words: the ideal fuel-air cycle, or the engine cycle by crank
// angle (cylinder/cycle.h). Among the cycle input's values each is held as
// its number.
constexpr double kIdealCycle = 0.0;
constexpr double kEngineCycle = 1.0;

// The engine cycle's heat loss: Woschni's, or none (--heat-transfer).
constexpr double kNoHeatTransfer = 0.0;
constexpr double kWoschniHeatTransfer = 1.0;

// The burn start's word: the start of the most gross IMEP (--burn-start
// mbt), held as this marker among the start's values, which no crank angle
// takes.
constexpr const char* kMbtWord = "mbt";
constexpr double kMbtStart = std::numeric_limits<double>::infinity();
inline bool isMbt(double start) { return start == kMbtStart; }

// The inputs, in the rows' nesting order: the outermost first, the ratio
// innermost (the products then vary inside it). Another input is an entry
// here before kInputRpm (the engine speed stays just outside the ratio, where
// the runner takes a point's speeds together) and its line in studyInputs().
enum StudyInput : int {
  kInputPressure,
  kInputTemperature,
  kInputCompressionRatio,
  kInputIndex,
  kInputExpansionIndex,
  kInputResidual,
  kInputEgr,
  kInputExhaustPressure,
  kInputCycle,
  kInputBurnStart,
  kInputBurnDuration,
  kInputWiebeA,
  kInputWiebeM,
  kInputHeatTransfer,
  kInputWallTemperature,
  kInputOctane,
  kInputRpm,
  kInputPhi,
  kStudyInputCount
};

// Whether an input is the engine cycle's own, which only its rows take.
constexpr bool isEngineInput(int input) { return input >= kInputBurnStart && input <= kInputOctane; }

// A row's inputs besides its ratio, by StudyInput, in the units of the
// table's columns (P1 in bar as given); an expansion index NaN when the
// expansion is isentropic, a residual fraction NaN when the gas exchange
// computes it (--residual auto); the cycle and the heat transfer by their
// words' numbers, the burn start kMbtStart for mbt.
constexpr int kRowInputCount = kInputPhi;
using RowInputs = std::array<double, kRowInputCount>;

// The engine speed of a sweep without --rpm, the lowest it takes (no engine
// turns slower; far below it, near 1e-155, the NO model's times leave the
// range of a double) and the highest (beyond any reciprocating engine's),
// rev/min.
constexpr double kSweepPresetRpm = 3000.0;
constexpr double kLowestRpm = 1.0;
constexpr double kHighestRpm = 30000.0;

// The burned gas's mass fractions a charge may hold: from 0 to below this,
// of the trapped charge (the residual) and of the intake flow (EGR).
constexpr double kHighestBurnedFraction = 0.5;

struct RowSpec;

// A word an input takes as a value, and the number that stands for it.
struct StudyWord {
  const char* word = nullptr;
  double value = 0.0;
};
constexpr int kMostInputWords = 2;

struct StudyInputEntry {
  const char* name;    // for --x and the selections: the table's column, or expansion_index
  const char* option;  // its option, "--pressure"
  const char* axis;    // the plot's axis
  const char* symbol;  // in a legend, before the value: "P1"
  const char* unit;    // in a legend, after the value: " bar", or ""
  double preset;       // the value a row shows when the option is not given (NaN: none)
  // What is wrong with one value, in the words a single value has always had, or "".
  std::string (*check)(double value);
  // In a list or range, whether a bad value's message starts with the value.
  bool names_value;
  // Puts a given value into a row's answers or cycle; null for the ratio, which each row takes itself.
  void (*apply)(double value, RowSpec& spec);
  // The words the input takes besides numbers, in a list each one of its
  // values (the index's isentropic); a null word ends them.
  std::array<StudyWord, kMostInputWords> words{};
  // Whether it takes numbers too; an input of words alone takes neither a
  // number nor a range (the cycle: ideal, engine).
  bool numbers = true;

  // The value a word stands for, or false when it is none of the input's.
  bool wordValue(const std::string& text, double& value) const {
    for (const StudyWord& w : words)
      if (w.word && text == w.word) {
        value = w.value;
        return true;
      }
    return false;
  }
  // The word a value stands for, or null.
  const char* wordOf(double value) const {
    for (const StudyWord& w : words)
      if (w.word && value == w.value) return w.word;
    return nullptr;
  }
  // "ideal or engine", for a message.
  std::string wordsText() const;
};

// The ratio as --lambda gives it, the relative air-fuel ratio lambda (each
// row's phi is 1 / lambda): the entry the ratio has in such a run, its
// name, option, axis, legend symbol and check in place of phi's.
const StudyInputEntry& lambdaInput();

// The entry an input is shown and named with: the ratio's lambdaInput() when
// the run gives it as lambda.
const StudyInputEntry& shownInput(int input, bool lambda);

// An input's value as text: its word where it is a word's value
// ("isentropic"), else its shortest form ("1.3").
std::string inputValueText(int input, double value);

// Whether an input's value is a word's, which has no place on an axis.
bool isWordValue(int input, double value);

// Every input, by StudyInput.
const std::array<StudyInputEntry, kStudyInputCount>& studyInputs();

// The input named so (its column; the ratio by phi or lambda), or -1.
int studyInputNamed(const std::string& name);

// "phi, P1_bar, ...": the names, for a message.
std::string studyInputNames();

// Reads a finite number, the whole text: false when it is not one.
bool parseFiniteNumber(const std::string& text, double& value);

// Rounds to 15 significant digits, the double a user typing the decimal gets:
// 0.6 + 3 * 0.1 becomes 0.9, not 0.9000000000000001.
double asTyped(double value);

// An input's values: one, a range FROM:TO:STEP (TO included, each value the
// one typed as a decimal) or a list A,B,C in the order given. A range is not
// held as its values, so a study's memory does not grow with them.
class ValueList {
 public:
  ValueList() = default;
  explicit ValueList(std::vector<double> values) : listed_(std::move(values)) {}
  static ValueList range(double from, double step, double count);

  // The number of values; a range's as a double, which may be beyond any
  // size (study sizes are checked against it before a value is taken).
  double count() const { return range_ ? count_ : static_cast<double>(listed_.size()); }
  std::size_t size() const { return range_ ? static_cast<std::size_t>(count_) : listed_.size(); }
  bool empty() const { return count() == 0.0; }
  double operator[](std::size_t i) const {
    return range_ ? asTyped(from_ + static_cast<double>(i) * step_) : listed_[i];
  }
  bool isRange() const { return range_; }
  // Whether it holds more than one distinct value.
  bool varies() const;
  double from() const { return from_; }
  double step() const { return step_; }
  bool contains(double value) const;
  // The values in order, each once (a range's are in order already).
  std::vector<double> distinct() const;
  // The first value a range takes again, its step being below their rounding
  // to 15 digits; nothing when each value is above the one before (a list
  // keeps its repeats as given). It goes through the values where the step
  // may be that small, so a study's size is checked first.
  std::optional<double> repeated() const;

 private:
  std::vector<double> listed_;
  bool range_ = false;
  double from_ = 0.0, step_ = 0.0, count_ = 0.0;
};

// Reads a value, FROM:TO:STEP or A,B,C for `input`: "" or what is wrong. A
// single value gets the messages it has always had; a list's items and a
// range's ends are checked as single values are (a range's values lie
// between its first and its last, and every check is a bound). The input's
// words are values of their own, alone or in a list, not ends of a range;
// an input of words alone takes a word or a list of them.
std::string parseValueList(const std::string& text, StudyInput input, ValueList& values);
std::string parseValueList(const std::string& text, const StudyInputEntry& entry, ValueList& values);

// Rows picked by their inputs: for each input the values asked for, or none
// (every value).
struct StudySelection {
  std::array<std::vector<double>, kStudyInputCount> values;
  // The name the ratio was given by, phi or lambda (empty: not named), which
  // must be the run's.
  std::string ratio_name;
  bool narrows(int input) const { return !values[input].empty(); }
  bool any() const;
  bool takes(int input, double value) const;
};

// Reads NAME=VALUE,... into `selection` (a name given twice takes either
// value; an input's words are values; phi and lambda both name the ratio):
// "" or what is wrong.
std::string parseSelection(const std::string& text, StudySelection& selection);

// Steps `at`, the indices of a point's inputs before the ratio, to the next
// point in nesting order (the last input fastest). False after the last.
bool nextPoint(std::array<std::size_t, kRowInputCount>& at, const std::array<std::size_t, kRowInputCount>& sizes);

// An input's value in a legend or a title: "phi 0.8", "T1 300 K", "k
// isentropic"; the ratio as "lambda 1.1" when the run gives it so.
std::string studyValueText(int input, double value, bool lambda = false);

}  // namespace adiabat
