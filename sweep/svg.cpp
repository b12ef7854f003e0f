#include "sweep/svg.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

namespace adiabat {

namespace {

// The bytes that are not copied as they are: the five XML special
// characters, control characters other than tab and line breaks, and every
// byte of a multibyte character, which is checked first.
struct EscapeTable {
  bool escape[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 256; ++c)
      escape[c] = c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' || c >= 0x80 ||
                  (c < 0x20 && c != '\t' && c != '\n' && c != '\r');
  }
};
constexpr EscapeTable kEscapeTable;

bool needsEscape(char c) { return kEscapeTable.escape[static_cast<unsigned char>(c)]; }

// The length of the UTF-8 sequence at [p, end) when it is a character XML
// allows, else 0: no overlong form, surrogate, code beyond U+10FFFF, U+FFFE or U+FFFF.
std::size_t xmlCharacterLength(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = p[0];
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (p[k] < 0x80 || p[k] > 0xBF) return 0;
  if (lead == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return 0;
  return length;
}

void appendEscaped(std::string& out, const char* text, std::size_t size) {
  const char* end = text + size;
  while (text < end) {
    const char* plain = text;
    while (plain < end && !needsEscape(*plain)) ++plain;
    out.append(text, plain);
    if (plain == end) return;
    text = plain + 1;
    switch (*plain) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (static_cast<unsigned char>(*plain) < 0x80) {
          out += '?';  // control characters other than tab and line breaks are not allowed in XML
        } else if (std::size_t length = xmlCharacterLength(reinterpret_cast<const unsigned char*>(plain),
                                                           reinterpret_cast<const unsigned char*>(end))) {
          out.append(plain, length);
          text = plain + length;
        } else {
          out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not part of such a character
        }
    }
  }
}

// The document goes out to its file in pieces of about this size.
constexpr std::size_t kSpillSize = 1 << 16;

}  // namespace

std::string xmlEscape(const std::string& text) {
  std::string out;
  appendEscaped(out, text.data(), text.size());
  return out;
}

void appendFixed(std::string& out, double value, int decimals) {
  char text[400];
  std::to_chars_result result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) {
    // Wider than any coordinate or tick label: only a huge value gets here.
    std::string wide(330 + static_cast<std::size_t>(decimals), '\0');
    result = std::to_chars(&wide[0], &wide[0] + wide.size(), value, std::chars_format::fixed, decimals);
    out.append(wide.data(), result.ptr);
    return;
  }
  out.append(text, result.ptr);
}

SvgWriter::Attribute::Attribute(const char* name, const char* value)
    : name(name), text(value), size(std::strlen(value)) {}

SvgWriter::Attribute::Attribute(const char* name, double value) : name(name), text(nullptr) {
  size = static_cast<std::size_t>(
      std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 2).ptr - number);
}

SvgWriter::SvgWriter(double width, double height, std::FILE* file) : file_(file) {
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  std::string box = "0 0 ";
  appendFixed(box, width, 2);
  box += ' ';
  appendFixed(box, height, 2);
  open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
               {"width", width},
               {"height", height},
               {"viewBox", box},
               {"font-family", "sans-serif"},
               {"font-size", "12"}});
}

void SvgWriter::put() {
  if (write_error_ == 0 && !out_.empty() && std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size())
    write_error_ = errno != 0 ? errno : EIO;
  out_.clear();
}

void SvgWriter::spill() {
  if (file_ && out_.size() >= kSpillSize) put();
}

void SvgWriter::start(const char* name, std::initializer_list<Attribute> attributes) {
  spill();
  out_.append(open_.size() * 2, ' ');
  out_ += '<';
  out_ += name;
  for (const Attribute& attribute : attributes) {
    out_ += ' ';
    out_ += attribute.name;
    out_ += "=\"";
    appendEscaped(out_, attribute.text ? attribute.text : attribute.number, attribute.size);
    out_ += '"';
  }
}

void SvgWriter::open(const char* name, std::initializer_list<Attribute> attributes) {
  start(name, attributes);
  out_ += ">\n";
  open_.push_back(name);
}

void SvgWriter::close() {
  out_.append((open_.size() - 1) * 2, ' ');
  out_ += "</";
  out_ += open_.back();
  out_ += ">\n";
  open_.pop_back();
}

void SvgWriter::element(const char* name, std::initializer_list<Attribute> attributes) {
  start(name, attributes);
  out_ += "/>\n";
}

void SvgWriter::text(const char* name, std::initializer_list<Attribute> attributes, const std::string& content) {
  start(name, attributes);
  out_ += '>';
  appendEscaped(out_, content.data(), content.size());
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

std::string SvgWriter::finish() {
  while (!open_.empty()) close();
  if (!file_) return std::move(out_);
  put();
  return "";
}

namespace {

constexpr double kWidth = 760.0;
constexpr double kLeft = 80.0;
constexpr double kRight = 560.0;
constexpr double kTop = 64.0;
constexpr double kPanelHeight = 190.0;
constexpr double kPanelGap = 30.0;
constexpr double kHeight = kTop + 3.0 * kPanelHeight + 2.0 * kPanelGap + 56.0;
constexpr double kLegendX = 580.0;

const char* const kSpeciesNames[] = {"CO2", "CO", "H2O", "H2", "O2", "N2"};
const char* const kSpeciesColours[] = {"#1b9e77", "#d95f02", "#7570b3", "#e7298a", "#66a61e", "#555555"};
const char* const kDash = "7 4";

// Axis ticks at 1, 2 or 5 times a power of ten, about five of them. A
// widened axis runs from tick to tick; otherwise it keeps the data's range.
// Its ends are finite and apart, its step finite and above 0, whatever the
// data: a span wider than the largest double is measured in halves.
struct Axis {
  double low, high, step;
  double firstTick() const { return std::ceil(low / step - 1e-9) * step; }
  int tickCount() const {
    double intervals = (high - firstTick()) / step;
    if (!std::isfinite(intervals)) intervals = high / step - firstTick() / step;
    double count = std::floor(intervals + 1e-9);
    return count >= 0.0 && count <= 100.0 ? static_cast<int>(count) + 1 : 0;
  }
  // The i-th tick; not finite only beyond the largest double.
  double tick(int i) const {
    double v = firstTick() + i * step;
    if (!std::isfinite(v)) v = (firstTick() * 0.5 + i * (step * 0.5)) * 2.0;
    return v;
  }
  // Where v lies between low (0) and high (1).
  double fraction(double v) const {
    if (std::isfinite(high - low)) return (v - low) / (high - low);
    return (v * 0.5 - low * 0.5) / (high * 0.5 - low * 0.5);
  }
};

// The narrowest span divided into ticks: the ten-power steps of a narrower
// one would fall among the subnormals.
constexpr double kNarrowestSpan = 1e-290;

Axis niceAxis(double low, double high, bool widen) {
  if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0.0;
  if (!(high > low)) {
    double pad = low == 0.0 ? 1.0 : std::fabs(low) * 0.05;
    low = std::max(low - pad, -DBL_MAX);
    high = std::min(high + pad, DBL_MAX);
  }
  if (!(high - low >= kNarrowestSpan)) {
    double middle = low + (high - low) / 2.0;
    low = middle - kNarrowestSpan / 2.0;
    high = middle + kNarrowestSpan / 2.0;
  }
  double raw = (high - low) / 5.0;
  if (!std::isfinite(raw)) raw = high / 5.0 - low / 5.0;
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (double factor : {2.0, 5.0, 10.0})
    if (raw > step) step = factor * power;
  if (!widen) return {low, high, step};
  Axis widened{std::floor(low / step + 1e-9) * step, std::ceil(high / step - 1e-9) * step, step};
  if (!std::isfinite(widened.low) || !std::isfinite(widened.high)) return {low, high, step};
  return widened;
}

std::string fixedText(double value, int decimals) {
  std::string text;
  appendFixed(text, value, decimals);
  return text;
}

std::string tickLabel(double value, double step) {
  const double step_power = std::floor(std::log10(step) + 1e-9);
  int decimals = std::max(0, static_cast<int>(-step_power));
  if (std::fabs(value) < step * 1e-6) value = 0.0;
  std::string text = fixedText(value, decimals);
  if (text.size() <= 24) return text;
  // A tick far from 1 (only extreme values give one): in exponent form, with
  // the digits down to the step's.
  double digits = value == 0.0 ? 0.0 : std::floor(std::log10(std::fabs(value))) - step_power;
  char label[64];
  const int precision = digits > 0.0 ? static_cast<int>(std::min(digits, 16.0)) : 0;
  return std::string(label,
                     std::to_chars(label, label + sizeof label, value, std::chars_format::scientific, precision).ptr);
}

double endTemperature(const SweepRow& row, int) { return row.T3; }
double endPressure(const SweepRow& row, int) { return row.P3_bar; }
double expansionRatio(const SweepRow& row, int) { return row.expansion_ratio; }
double moleFraction(const SweepRow& row, int k) { return row.x_products[k]; }

struct Series {
  std::string id;  // quantity-setting
  std::string label;
  const char* colour;
  bool dissociation;
  double (*quantity)(const SweepRow& row, int k);
  int k;
  double value(const SweepRow& row) const { return quantity(row, k); }
};

class Plot {
 public:
  Plot(const std::vector<SweepRow>& rows, const SweepPlotInfo& info, std::FILE* file)
      : rows_(rows), info_(info), svg_(kWidth, kHeight, file) {
    for (const SweepRow& row : rows) {
      phi_low_ = std::min(phi_low_, row.phi);
      phi_high_ = std::max(phi_high_, row.phi);
      (row.dissociation ? with_ : without_) = true;
    }
    phi_axis_ = niceAxis(phi_low_, phi_high_, false);
    // The rows of each dissociation setting in phi order, for every series.
    for (bool dissociation : {false, true}) {
      std::vector<const SweepRow*>& points = points_[dissociation];
      points.reserve(rows.size());
      for (const SweepRow& row : rows)
        if (row.dissociation == dissociation) points.push_back(&row);
      std::stable_sort(points.begin(), points.end(),
                       [](const SweepRow* a, const SweepRow* b) { return a->phi < b->phi; });
    }
  }

  int writeError() const { return svg_.writeError(); }

  std::string draw() {
    svg_.element("rect", {{"width", kWidth}, {"height", kHeight}, {"fill", "white"}});
    svg_.text("text", {{"x", kWidth / 2.0}, {"y", 26.0}, {"text-anchor", "middle"}, {"font-size", "15"},
                       {"font-weight", "bold"}},
              info_.title);

    drawPanel(0, "End temperature T3 (K)", quantity("T3", "T3", "#b2182b", endTemperature), false);

    if (info_.constant_pressure)
      drawPanel(1, "Expansion ratio V3/V2 (-)", quantity("expansion", "V3/V2", "#2166ac", expansionRatio), false);
    else
      drawPanel(1, "End pressure P3 (bar)", quantity("P3", "P3", "#2166ac", endPressure), false);

    std::vector<Series> bottom;
    for (int k = kCO2; k <= kN2; ++k) {
      std::vector<Series> species = quantity(kSpeciesNames[k], kSpeciesNames[k], kSpeciesColours[k], moleFraction, k);
      bottom.insert(bottom.end(), species.begin(), species.end());
    }
    drawPanel(2, "Product mole fraction (-)", bottom, true);

    double bottom_edge = panelTop(2) + kPanelHeight;
    svg_.text("text", {{"x", (kLeft + kRight) / 2.0}, {"y", bottom_edge + 42.0}, {"text-anchor", "middle"}},
              "Equivalence ratio phi (-)");
    drawLegend();
    return svg_.finish();
  }

 private:
  std::vector<Series> quantity(const std::string& name, const std::string& label, const char* colour,
                               double (*value)(const SweepRow&, int), int k = 0) {
    std::vector<Series> series;
    if (without_) series.push_back({name + "-no", label + " without dissociation", colour, false, value, k});
    if (with_) series.push_back({name + "-yes", label + " with dissociation", colour, true, value, k});
    return series;
  }

  static double panelTop(int panel) { return kTop + panel * (kPanelHeight + kPanelGap); }

  double xOf(double phi) const { return kLeft + phi_axis_.fraction(phi) * (kRight - kLeft); }

  void drawPanel(int panel, const std::string& y_label, const std::vector<Series>& series, bool from_zero) {
    double top = panelTop(panel);
    double bottom = top + kPanelHeight;
    double low = from_zero ? 0.0 : INFINITY, high = -INFINITY;
    for (const Series& s : series)
      for (const SweepRow& row : rows_)
        if (row.valid && row.dissociation == s.dissociation && std::isfinite(s.value(row))) {
          low = std::min(low, s.value(row));
          high = std::max(high, s.value(row));
        }
    if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0.0;
    Axis axis = niceAxis(low, high, true);
    auto yOf = [&](double v) { return bottom - axis.fraction(v) * kPanelHeight; };

    svg_.open("g", {{"id", "panel-" + std::to_string(panel + 1)}});
    // Grid and ticks.
    for (int i = 0; i < axis.tickCount(); ++i) {
      double v = axis.tick(i);
      if (!std::isfinite(v)) continue;
      double y = yOf(v);
      svg_.element("line", {{"x1", kLeft}, {"y1", y}, {"x2", kRight}, {"y2", y}, {"stroke", "#e0e0e0"}});
      svg_.element("line", {{"x1", kLeft - 5.0}, {"y1", y}, {"x2", kLeft}, {"y2", y}, {"stroke", "black"}});
      svg_.text("text", {{"x", kLeft - 8.0}, {"y", y + 4.0}, {"text-anchor", "end"}}, tickLabel(v, axis.step));
    }
    for (int i = 0; i < phi_axis_.tickCount(); ++i) {
      double phi = phi_axis_.tick(i);
      if (!std::isfinite(phi)) continue;
      double x = xOf(phi);
      svg_.element("line", {{"x1", x}, {"y1", top}, {"x2", x}, {"y2", bottom}, {"stroke", "#e0e0e0"}});
      svg_.element("line", {{"x1", x}, {"y1", bottom}, {"x2", x}, {"y2", bottom + 5.0}, {"stroke", "black"}});
      if (panel == 2)
        svg_.text("text", {{"x", x}, {"y", bottom + 19.0}, {"text-anchor", "middle"}},
                  tickLabel(phi, phi_axis_.step));
    }
    svg_.element("rect", {{"x", kLeft}, {"y", top}, {"width", kRight - kLeft}, {"height", kPanelHeight},
                          {"fill", "none"}, {"stroke", "black"}});
    double middle = top + kPanelHeight / 2.0;
    svg_.text("text", {{"x", 22.0}, {"y", middle}, {"text-anchor", "middle"},
                       {"transform", "rotate(-90 22 " + fixedText(middle, 2) + ")"}},
              y_label);

    for (const Series& s : series) drawSeries(s, yOf);
    drawInvalidMarks(bottom);
    svg_.close();
  }

  // A small cross on the phi axis at each ratio without a valid result, so
  // that a gap in a line is explained; its title gives the row's notes.
  void drawInvalidMarks(double axis_y) {
    bool any = false;
    for (const SweepRow& row : rows_) any = any || !row.valid;
    if (!any) return;
    svg_.open("g", {{"class", "invalid"}, {"stroke", "#b2182b"}, {"stroke-width", "1.4"}});
    for (const SweepRow& row : rows_) {
      if (row.valid) continue;
      const double x = xOf(row.phi);
      const double y = axis_y - (row.dissociation ? 12.0 : 6.0);
      svg_.open("g", {{"class", row.dissociation ? "invalid-yes" : "invalid-no"}});
      svg_.text("title", {}, "phi " + shortNumber(row.phi) + (row.dissociation ? " with" : " without") +
                                 " dissociation: no valid result (" + row.notes + ")");
      svg_.element("line", {{"x1", x - 3.0}, {"y1", y - 3.0}, {"x2", x + 3.0}, {"y2", y + 3.0}});
      svg_.element("line", {{"x1", x - 3.0}, {"y1", y + 3.0}, {"x2", x + 3.0}, {"y2", y - 3.0}});
      svg_.close();
    }
    svg_.close();
  }

  // Points in phi order; a ratio without a finite value breaks the line. A
  // piece of one point is a circle, of more a polyline.
  template <typename YOf>
  void drawSeries(const Series& s, YOf yOf) {
    svg_.open("g", {{"id", s.id}, {"fill", "none"}, {"stroke", s.colour}, {"stroke-width", "1.6"}});
    svg_.text("title", {}, s.label);
    std::size_t count = 0;
    double first_x = 0.0, first_y = 0.0;
    auto flush = [&] {
      if (count == 1) {
        svg_.element("circle", {{"cx", first_x}, {"cy", first_y}, {"r", "2.5"}, {"fill", s.colour}});
      } else if (count > 1) {
        if (s.dissociation)
          svg_.element("polyline", {{"points", line_}, {"stroke-dasharray", kDash}});
        else
          svg_.element("polyline", {{"points", line_}});
      }
      count = 0;
      line_.clear();
    };
    for (const SweepRow* row : points_[s.dissociation]) {
      double v = row->valid ? s.value(*row) : NAN;
      if (!std::isfinite(v)) {
        flush();
        continue;
      }
      double x = xOf(row->phi), y = yOf(v);
      if (count == 0) {
        first_x = x;
        first_y = y;
      } else {
        line_ += ' ';
      }
      appendFixed(line_, x, 2);
      line_ += ',';
      appendFixed(line_, y, 2);
      ++count;
    }
    flush();
    svg_.close();
  }

  void legendLine(double y, const char* colour, bool dashed, const std::string& label) {
    if (dashed)
      svg_.element("line", {{"x1", kLegendX}, {"y1", y}, {"x2", kLegendX + 28.0}, {"y2", y}, {"stroke", colour},
                            {"stroke-width", "1.6"}, {"stroke-dasharray", kDash}});
    else
      svg_.element("line", {{"x1", kLegendX}, {"y1", y}, {"x2", kLegendX + 28.0}, {"y2", y}, {"stroke", colour},
                            {"stroke-width", "1.6"}});
    svg_.text("text", {{"x", kLegendX + 36.0}, {"y", y + 4.0}}, label);
  }

  void drawLegend() {
    svg_.open("g", {{"id", "legend"}});
    double y = panelTop(0) + 10.0;
    if (without_) {
      legendLine(y, "black", false, "without dissociation");
      y += 20.0;
    }
    if (with_) {
      legendLine(y, "black", true, "with dissociation");
      y += 20.0;
    }
    bool any_invalid = false;
    for (const SweepRow& row : rows_) any_invalid = any_invalid || !row.valid;
    if (any_invalid) {
      svg_.element("line", {{"x1", kLegendX + 11.0}, {"y1", y - 3.0}, {"x2", kLegendX + 17.0}, {"y2", y + 3.0},
                            {"stroke", "#b2182b"}, {"stroke-width", "1.4"}});
      svg_.element("line", {{"x1", kLegendX + 11.0}, {"y1", y + 3.0}, {"x2", kLegendX + 17.0}, {"y2", y - 3.0},
                            {"stroke", "#b2182b"}, {"stroke-width", "1.4"}});
      svg_.text("text", {{"x", kLegendX + 36.0}, {"y", y + 4.0}}, "no valid result");
    }
    y = panelTop(2) + 10.0;
    for (int k = kCO2; k <= kN2; ++k, y += 20.0) legendLine(y, kSpeciesColours[k], false, kSpeciesNames[k]);
    svg_.close();
  }

  const std::vector<SweepRow>& rows_;
  const SweepPlotInfo& info_;
  SvgWriter svg_;
  double phi_low_ = INFINITY, phi_high_ = -INFINITY;
  bool without_ = false, with_ = false;
  Axis phi_axis_{};
  std::vector<const SweepRow*> points_[2];  // without and with dissociation
  std::string line_;                        // the points of a polyline
};

}  // namespace

std::string sweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info) {
  return Plot(rows, info, nullptr).draw();
}

int writeSweepSvg(const std::vector<SweepRow>& rows, const SweepPlotInfo& info, std::FILE* file) {
  Plot plot(rows, info, file);
  plot.draw();
  return plot.writeError();
}

}  // namespace adiabat
