#include "plot/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plot/font.h"
#include "plot/svg.h"
#include "text/numbers.h"

namespace adiabat {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::vector<double> prefixWidths(const std::string& text, bool bold) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::vector<double> widths(text.size() + 1, 0.0);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    double width;
    if (bytes[i] >= 0x20 && bytes[i] < 0x7F) {
      width = characterAdvance(text.data() + i, 1, bold);
    } else if (bytes[i] < 0x80) {
      width = characterAdvance("?", 1, bold);  // a control character is written as '?'
    } else if (std::size_t character = xmlCharacterLength(bytes + i, bytes + text.size())) {
      length = character;
      width = characterAdvance(text.data() + i, length, bold);
    } else {
      width = characterAdvance(kReplacement, 3, bold);  // written as U+FFFD
    }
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

double ellipsisWidth(bool bold) { return characterAdvance(kEllipsis, 3, bold); }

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
  return text.substr(0, fittingEnd(text, widths, 0, room / size - ellipsisWidth(bold))) + kEllipsis;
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
    layout.lines.push_back(title.substr(rest, fittingEnd(title, widths, rest, room - ellipsisWidth(true)) - rest) +
                           kEllipsis);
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
