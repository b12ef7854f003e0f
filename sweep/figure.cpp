// What the sweep's figures draw and how large: the plot's axis, the P-V
// diagram's cycles, a figure's size as the command line gives it.
#include "sweep/figure.h"
#include "sweep/options.h"
#include "text/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace adiabat {

// An axis set in the options wins, then the ratio if it varies, then the varying input without a
// word that has the most values. Here kInputPhi also means "none found yet", so the first
// candidate always replaces it. The strict comparison lets the lower index win a tie: counts 3, 5,
// 5 pick the second input.
int plotAxis(const SweepOptions& options) {
  if (options.x >= 0) return options.x;
  if (options.inputs[kInputPhi].varies()) return kInputPhi;
  int most = kInputPhi;
  for (int i = 0; i < kInputPhi; ++i)
    if (options.inputs[i].varies() && !holdsWord(options, i) &&
        (most == kInputPhi || options.inputs[i].count() > options.inputs[most].count()))
      most = i;
  return most;
}

namespace {

// The P-V diagram's cycles by default.
constexpr double kMostDefaultCycles = 6.0;

// The value that stands for an input's values: for the ratio the one
// nearest 1 (the lower of two), for another the middle one (the lower of two).
double representative(int input, const std::vector<double>& distinct) {
  // Needs at least one value. Four values give index 1, five give index 2.
  if (input != kInputPhi) return distinct[(distinct.size() - 1) / 2];
  // Only a strictly nearer value replaces the one held, so of 0.75 and 1.25 the one listed first
  // stays.
  double nearest = distinct.front();
  for (double phi : distinct)
    if (std::fabs(phi - 1.0) < std::fabs(nearest - 1.0)) nearest = phi;
  return nearest;
}

double product(const std::array<std::vector<double>, kStudyInputCount>& choice) {
  double count = 1.0;
  for (const std::vector<double>& values : choice) count *= static_cast<double>(values.size());
  return count;
}

}  // namespace

// Picks each input's values in stages, stopping once the combinations number six or fewer. Values
// asked for are never cut, so the result can exceed six. With nothing asked, 10 ratios and 4
// values of another input make 40; the other input falls to one value, leaving 10, and the ratios
// then fall to at most three.
std::array<std::vector<double>, kStudyInputCount> pvChoice(const SweepOptions& options) {
  std::array<std::vector<double>, kStudyInputCount> choice;
  std::array<bool, kStudyInputCount> asked{};
  for (int i = 0; i < kStudyInputCount; ++i) {
    choice[i] = options.pv_select.values[i];
    // The ratio can be asked for in two places; both lists are joined, and a value in both appears
    // twice.
    if (i == kInputPhi) choice[i].insert(choice[i].end(), options.pv_phis.begin(), options.pv_phis.end());
    asked[i] = !choice[i].empty();
    if (!asked[i]) choice[i] = options.inputs[i].distinct();
  }
  if (product(choice) <= kMostDefaultCycles) return choice;
  const int axis = plotAxis(options);
  for (int i = 0; i < kStudyInputCount; ++i)
    if (i != axis && !asked[i] && choice[i].size() > 1) choice[i] = {representative(i, choice[i])};
  // Only the axis can still be thinned here, and not if its values were asked for.
  if (product(choice) <= kMostDefaultCycles || asked[axis]) return choice;
  std::vector<double>& along = choice[axis];
  const double middle = representative(axis, along);
  // First, middle and last, each once. For ratios 0.5 to 0.9 the one nearest 1 is already the
  // last, so two remain.
  std::vector<double> ends = {along.front()};
  if (middle != along.front() && middle != along.back()) ends.push_back(middle);
  if (along.back() != along.front()) ends.push_back(along.back());
  along = ends;
  return choice;
}

// Multiplies the pvChoice() counts by fuels and product models, which the limit of six there does
// not take in. Repeated values count once.
double pvCycleCount(const SweepOptions& options) {
  double count = static_cast<double>(options.fuels.size()) * static_cast<double>(options.products.count());
  for (std::vector<double>& values : pvChoice(options)) {
    // A missing value (NaN) last, and one with another.
    std::sort(values.begin(), values.end(), [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    // NaN is unequal to itself, so it needs its own test. std::unique drops only neighbours, hence
    // the sort first: 1, NaN, 0.8, 1, NaN count as 3.
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    count *= static_cast<double>(std::unique(values.begin(), values.end(), same) - values.begin());
  }
  return count;
}

// Returns an empty string on success, else the message to show. `figure` is assigned only at the
// end, so a refused text leaves it as it was.
std::string parseFigure(const std::string& text, FigureSpec& figure) {
  FigureSpec chosen;
  // The font size is not part of this text, so it is carried over; the other fields start from
  // their defaults.
  chosen.font_points = figure.font_points;
  if (text == "slide") {
    chosen.kind = FigureSpec::Kind::slide;
  } else if (text == "paper") {
    chosen.kind = FigureSpec::Kind::paper;
  } else {
    std::string size = text;
    // The unit comes off before the split, so "120x80mm" is read as 120 and 80. A bare "mm" is
    // left whole and fails for want of an x.
    if (size.size() > 2 && size.compare(size.size() - 2, 2, "mm") == 0) {
      chosen.millimetres = true;
      size.erase(size.size() - 2);
    }
    const std::size_t times = size.find('x');
    if (times == std::string::npos ||
        !parseFiniteNumber(size.substr(0, times), chosen.width) || !parseFiniteNumber(size.substr(times + 1), chosen.height))
      return "expected slide, paper or WIDTHxHEIGHT (pixels, or mm: 120x80mm)";
    // The limits depend on the unit and are themselves allowed: 50x50mm passes, while 50x50 in
    // pixels is refused.
    const double lowest = chosen.millimetres ? 20.0 : 100.0, highest = chosen.millimetres ? 2000.0 : 20000.0;
    if (!(chosen.width >= lowest && chosen.width <= highest && chosen.height >= lowest && chosen.height <= highest))
      return std::string("width and height from ") + shortNumber(lowest) + " to " + shortNumber(highest) +
             (chosen.millimetres ? " mm" : " pixels");
    chosen.kind = FigureSpec::Kind::size;
  }
  figure = chosen;
  return "";
}

}  // namespace adiabat
