#include "plot/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plot/svg.h"
#include "text/numbers.h"

namespace adiabat {

namespace {

// The advance widths of the printable ASCII characters in thousandths of the
// font size, regular and bold, of a wide sans-serif face, so that a text
// measured with them fits in the narrower common faces too. Any other
// character counts as the font size, as does each byte shown as U+FFFD.
constexpr unsigned short kRegularAdvance[95] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337, 636, 636, 636,
    636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, 1000, 684, 686, 698, 770, 632,
    575, 775, 752, 295, 295, 656, 557, 863, 748, 787, 603, 787, 695, 635, 611, 732, 684, 989, 685,
    611, 685, 390, 337, 390, 838, 500, 500, 613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579,
    278, 974, 634, 612, 635, 635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};
constexpr unsigned short kBoldAdvance[95] = {
    348, 456, 521, 838, 696, 1002, 872, 306, 457, 457, 523, 838, 380, 415, 380, 365, 696, 696, 696,
    696, 696, 696, 696, 696, 696, 696, 400, 400, 838, 838, 838, 580, 1000, 774, 762, 734, 830, 683,
    683, 821, 837, 372, 372, 775, 637, 995, 837, 850, 733, 850, 770, 720, 682, 812, 774, 1103, 771,
    724, 725, 457, 365, 457, 838, 500, 500, 675, 716, 593, 716, 678, 435, 716, 712, 343, 343, 665,
    343, 1042, 712, 687, 716, 716, 493, 595, 478, 712, 652, 924, 645, 652, 582, 712, 365, 712, 838};

}  // namespace

std::vector<double> prefixWidths(const std::string& text, bool bold) {
  const unsigned short* advance = bold ? kBoldAdvance : kRegularAdvance;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::vector<double> widths(text.size() + 1, 0.0);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    double width = 1.0;
    if (bytes[i] >= 0x20 && bytes[i] < 0x7F)
      width = advance[bytes[i] - 0x20] / 1000.0;
    else if (bytes[i] < 0x80)
      width = advance['?' - 0x20] / 1000.0;  // a control character is written as '?'
    else
      length = std::max<std::size_t>(xmlCharacterLength(bytes + i, bytes + text.size()), 1);
    widths[i + 1] = widths[i] + width;
    for (std::size_t k = 1; k < length; ++k) widths[i + k + 1] = widths[i + 1];
    i += length;
  }
  return widths;
}

namespace {

bool characterStart(const std::string& text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

double textWidth(const std::string& text, double size, bool bold) { return prefixWidths(text, bold).back() * size; }

std::size_t fittingEnd(const std::string& text, const std::vector<double>& widths, std::size_t from, double room) {
  std::size_t end = from;
  while (end < text.size() && widths[end + 1] - widths[from] <= room) ++end;
  while (end > from && !characterStart(text, end)) --end;
  return end;
}

std::string fittedText(const std::string& text, double size, bool bold, double room) {
  const std::vector<double> widths = prefixWidths(text, bold);
  if (widths.back() * size <= room) return text;
  return text.substr(0, fittingEnd(text, widths, 0, room / size - 1.0)) + kEllipsis;
}

TitleLayout layoutTitle(const std::string& title, double width, int largest, int smallest) {
  const std::vector<double> widths = prefixWidths(title, true);
  const double total = widths.back();
  if (total * largest <= width) return {{title}, largest, false};
  for (int size = largest; size >= smallest; --size) {
    const double room = width / size;
    for (bool after_punctuation : {true, false}) {
      std::size_t best = std::string::npos;
      double best_width = INFINITY;
      for (std::size_t i = 1; i + 1 < title.size(); ++i) {
        if (title[i] != ' ' || (after_punctuation && std::strchr(",:;", title[i - 1]) == nullptr)) continue;
        const double wider = std::max(widths[i], total - widths[i + 1]);
        if (wider <= room && wider < best_width) {
          best = i;
          best_width = wider;
        }
      }
      if (best != std::string::npos) return {{title.substr(0, best), title.substr(best + 1)}, size, false};
    }
  }
  const double room = width / smallest;
  std::size_t end = fittingEnd(title, widths, 0, room);
  const std::size_t space = title.rfind(' ', end);
  if (space != std::string::npos && space > 0 && widths[space] >= room / 2.0) end = space;
  std::size_t rest = end < title.size() && title[end] == ' ' ? end + 1 : end;
  TitleLayout layout{{title.substr(0, end)}, smallest, false};
  if (total - widths[rest] <= room) {
    layout.lines.push_back(title.substr(rest));
  } else {
    layout.lines.push_back(title.substr(rest, fittingEnd(title, widths, rest, room - 1.0) - rest) + kEllipsis);
    layout.cut = true;
  }
  return layout;
}



namespace {

void appendCount(std::string& out, const char* element, double count) {
  if (!(count != 0.0)) return;
  out += element;
  if (count == 1.0) return;
  const bool whole = count == std::floor(count) && std::fabs(count) < 1e15;
  appendGeneral(out, count, whole ? 15 : 6);
}

}  // namespace

std::string formulaText(double carbon_atoms, double hydrogen_atoms, double oxygen_atoms) {
  std::string formula;
  appendCount(formula, "C", carbon_atoms);
  appendCount(formula, "H", hydrogen_atoms);
  appendCount(formula, "O", oxygen_atoms);
  return formula;
}

std::vector<std::string> fuelDisplayNames(const std::vector<FuelNaming>& fuels) {
  std::vector<std::string> names;
  for (const FuelNaming& fuel : fuels) {
    if (fuel.path.empty()) {
      names.push_back(fuel.name);
      continue;
    }
    std::string base = fuel.name;
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    const std::string formula = formulaText(fuel.carbon_atoms, fuel.hydrogen_atoms, fuel.oxygen_atoms);
    names.push_back(formula.empty() ? base : base + " (" + formula + ")");
  }
  std::vector<bool> repeated(fuels.size(), false);
  for (std::size_t i = 0; i < fuels.size(); ++i)
    for (std::size_t j = 0; j < fuels.size(); ++j) repeated[i] = repeated[i] || (j != i && names[j] == names[i]);
  for (std::size_t i = 0; i < fuels.size(); ++i) {
    const std::string& path = fuels[i].path;
    if (!repeated[i] || path.empty()) continue;
    const bool nested = path.size() > fuels[i].name.size();
    names[i] += " in " + (nested ? path.substr(0, path.size() - fuels[i].name.size()) : std::string("./"));
  }
  return names;
}

}  // namespace adiabat
