// How the sweep's plot draws: its title, a panel's frame, ticks and decades,
// the crosses of invalid rows, a series' line and markers, and the legend.
#include <algorithm>
#include <cmath>

#include "plot/sweep_plot_parts.h"
#include "plot/text.h"

namespace adiabat::sweep_plot {

namespace {

// The decades' labels: 10^-5 to 10^-1 with superscript digits, and 1.
const char* const kDecadeLabels[] = {"10\xE2\x81\xBB\xE2\x81\xB5", "10\xE2\x81\xBB\xE2\x81\xB4",
                                     "10\xE2\x81\xBB\xC2\xB3", "10\xE2\x81\xBB\xC2\xB2", "10\xE2\x81\xBB\xC2\xB9", "1"};

}  // namespace

// One line has its baseline at 26. Two lines start at 22 and step by 1.3 times the size, so at
// size 15 the second is at 41.5, still above kTop.
void SweepPlot::drawTitle() {
  const TitleLayout layout = layoutTitle(info_.title, kTitleWidth, kTitleSize, kSmallestTitleSize);
  svg_.open("g", {{"id", "title"}, {"text-anchor", "middle"}, {"font-size", std::to_string(layout.size)},
                  {"font-weight", "bold"}});
  if (layout.cut) svg_.text("title", {}, info_.title);
  double y = layout.lines.size() == 1 ? 26.0 : 22.0;
  for (const std::string& line : layout.lines) {
    svg_.text("text", {{"x", kWidth / 2.0}, {"y", y}}, line);
    y += layout.size * 1.3;
  }
  svg_.close();
}

// Draws the grid, then the frame, series and crosses, because later SVG elements paint over
// earlier ones. box_ has to be set first: xOf, the ticks, the crosses and the series all place
// themselves by it. A linear panel takes its range from its own series, while a log one keeps the
// fixed decades.
void SweepPlot::drawPanel(int panel, const std::string& y_label, const std::vector<Series>& series, bool log,
                          const std::string& name) {
  box_ = boxes_[panel];
  const double top = box_.top, left = box_.left, right = box_.right, height = box_.height;
  const double bottom = box_.bottom();
  Scale scale;
  scale.log = log;
  scale.bottom = bottom;
  scale.height = height;
  if (!log) {
    double low = INFINITY, high = -INFINITY;
    for (const Series& s : series)
      for (const SweepRow* row : *s.points) {
        const double v = s.value(*row);
        // An invalid row is never drawn as a point, so its value must not stretch the axis.
        if (row->valid && std::isfinite(v)) {
          low = std::min(low, v);
          high = std::max(high, v);
        }
      }
    // Without a single valid finite value low is still +infinity and high -infinity; niceAxis gets
    // 0 and 0 instead.
    if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0.0;
    scale.axis = niceAxis(low, high, true);
  }

  svg_.open("g", {{"id", "panel-" + std::to_string(panel + 1)}});
  if (log)
    drawDecades(scale);
  else
    drawTicks(scale);
  for (int i = 0; i < x_axis_.tickCount(); ++i) {
    double tick = x_axis_.tick(i);
    if (!std::isfinite(tick)) continue;
    double x = xOf(tick);
    svg_.element("line", {{"x1", x}, {"y1", top}, {"x2", x}, {"y2", bottom}, {"stroke", kGridColour}});
    // The tick marks start below the strip of crosses; strip_ is 0 when every row is valid, and
    // they then touch the frame.
    svg_.element("line", {{"x1", x}, {"y1", bottom + strip_}, {"x2", x}, {"y2", bottom + strip_ + 5.0},
                          {"stroke", "black"}});
    if (static_cast<std::size_t>(panel) + 1 == boxes_.size())
      svg_.text("text", {{"x", x}, {"y", bottom + strip_ + 19.0}, {"text-anchor", "middle"}},
                tickLabel(tick, x_axis_.step));
  }
  svg_.element("rect", {{"x", left}, {"y", top}, {"width", right - left}, {"height", height},
                        {"fill", "none"}, {"stroke", "black"}});
  double middle = top + height / 2.0;
  if (!y_label.empty())
    svg_.text("text", {{"x", 22.0}, {"y", middle}, {"text-anchor", "middle"},
                       {"transform", "rotate(-90 22 " + fixedText(middle, 2) + ")"}},
              y_label);
  if (!name.empty())
    svg_.text("text", {{"class", "panel-name"}, {"x", (left + right) / 2.0}, {"y", top - 6.0}, {"text-anchor", "middle"},
                       {"font-weight", "bold"}},
              name);

  ends_.clear();
  for (const Series& s : series) drawSeries(s, scale);
  drawInvalidMarks(bottom);
  svg_.close();
}

void SweepPlot::drawTicks(const Scale& scale) {
  const Axis& axis = scale.axis;
  for (int i = 0; i < axis.tickCount(); ++i) {
    double v = axis.tick(i);
    if (!std::isfinite(v)) continue;
    double y = scale.y(v);
    svg_.element("line", {{"x1", box_.left}, {"y1", y}, {"x2", box_.right}, {"y2", y}, {"stroke", kGridColour}});
    svg_.element("line", {{"x1", box_.left - 5.0}, {"y1", y}, {"x2", box_.left}, {"y2", y}, {"stroke", "black"}});
    svg_.text("text", {{"x", box_.left - 8.0}, {"y", y + 4.0}, {"text-anchor", "end"}}, tickLabel(v, axis.step));
  }
}

void SweepPlot::drawDecades(const Scale& scale) {
  for (int e = -kFractionDecades; e <= 0; ++e) {
    const double decade = std::pow(10.0, e);
    // Scale::y spaces the decades evenly: 1e-3 lies at -3/5 + 1 = 0.4 of the height, 76 units
    // above the bottom of a panel 190 high.
    const double y = scale.y(decade);
    svg_.element("line", {{"x1", box_.left}, {"y1", y}, {"x2", box_.right}, {"y2", y}, {"stroke", kGridColour}});
    svg_.element("line", {{"x1", box_.left - 5.0}, {"y1", y}, {"x2", box_.left}, {"y2", y}, {"stroke", "black"}});
    // e runs from -5 to 0, so the index runs from 0 to 5: kDecadeLabels needs kFractionDecades + 1
    // entries.
    svg_.text("text", {{"x", box_.left - 8.0}, {"y", y + 4.0}, {"text-anchor", "end"}},
              kDecadeLabels[e + kFractionDecades]);
    // Lines at 2 to 9 times 1 would be beyond the axis, and Scale::y would clamp them all onto the
    // top edge.
    if (e == 0) break;
    for (int m = 2; m <= 9; ++m) {
      const double minor = scale.y(m * decade);
      svg_.element("line", {{"x1", box_.left}, {"y1", minor}, {"x2", box_.right}, {"y2", minor}, {"stroke", kMinorGridColour}});
      svg_.element("line",
                   {{"x1", box_.left - 3.0}, {"y1", minor}, {"x2", box_.left}, {"y2", minor}, {"stroke", "black"}});
    }
  }
}

void SweepPlot::drawInvalidMarks(double axis_y) {
  if (!any_invalid_) return;
  svg_.element("rect", {{"class", "strip"}, {"x", box_.left}, {"y", axis_y}, {"width", box_.right - box_.left},
                        {"height", strip_}, {"fill", kStripColour}, {"stroke", "none"}});
  svg_.open("g", {{"class", "invalid"}, {"stroke", kInvalidColour}, {"stroke-width", "1.4"}});
  for (const SweepRow& row : rows_) {
    if (row.valid) continue;
    const double x = xOf(xValue(row));
    const int p = productsIndex(row.products);
    // A cross reaches 3 units each way, so the offsets 4.5, 12 and 19.5 fill bands of 1.5 to 7.5,
    // 9 to 15 and 16.5 to 22.5. Rows at the same x with different products therefore do not
    // overlap, and the third band needs the taller strip.
    const double y = axis_y + kCrossOffset[p];
    const std::string setting = std::string("invalid-") + productsWord(row.products);
    // With several groups the inner stroke overrides the outer invalid colour, so a cross shows
    // which group its row is in.
    if (several())
      svg_.open("g", {{"class", setting}, {"stroke", groupColour(groupIndex(row))}});
    else
      svg_.open("g", {{"class", setting}});
    svg_.text("title", {}, studyValueText(x_input_, xValue(row), info_.lambda) + " " + productsLabel(p) +
                               groupOf(groupIndex(row)) + ": no valid result (" + row.notes + ")");
    svg_.element("line", {{"x1", x - 3.0}, {"y1", y - 3.0}, {"x2", x + 3.0}, {"y2", y + 3.0}});
    svg_.element("line", {{"x1", x - 3.0}, {"y1", y + 3.0}, {"x2", x + 3.0}, {"y2", y - 3.0}});
    svg_.close();
  }
  svg_.close();
}

// Walks the points once, gathering the current piece in line_ and count; flush writes the piece
// and starts the next. The markers wait in marks_ until the lines are written, so that they lie on
// top.
void SweepPlot::drawSeries(const Series& s, const Scale& scale) {
  svg_.open("g", {{"id", s.id}, {"fill", "none"}, {"stroke", s.colour}, {"stroke-width", "1.6"}});
  svg_.text("title", {}, s.label);
  std::size_t count = 0;
  double first_x = 0.0, first_y = 0.0;
  auto flush = [&] {
    // A polyline of one point paints nothing, so a point between two gaps becomes a dot. It names
    // its fill because the group's is none.
    if (count == 1) {
      svg_.element("circle", {{"cx", first_x}, {"cy", first_y}, {"r", "2.5"}, {"fill", s.colour}});
    } else if (count > 1) {
      if (*s.dash)
        svg_.element("polyline", {{"points", line_}, {"stroke-dasharray", s.dash}});
      else
        svg_.element("polyline", {{"points", line_}});
    }
    count = 0;
    line_.clear();
  };
  marks_.clear();
  bool drawn = false;
  for (const SweepRow* row : *s.points) {
    // An invalid row becomes NaN and breaks the line whatever value it holds. drawable only asks
    // for a finite value, so a mole fraction of 0 does not break it: Scale::y puts it on the
    // panel's bottom edge.
    double v = row->valid ? s.value(*row) : NAN;
    if (!scale.drawable(v)) {
      flush();
      continue;
    }
    double x = xOf(xValue(*row)), y = scale.y(v);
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
    if (markers_ && s.marked) marks_.push_back({x, y, s.k, y});
    last_ = {x, y, s.k, y};
    drawn = true;
  }
  // last_ is not reset between series, so without this test a series that drew nothing would
  // record another one's end.
  if (drawn) ends_.push_back(last_);
  // The last piece has no gap after it to trigger the flush.
  flush();
  if (!marks_.empty()) {
    // White hides the line beneath, which makes a dashed series' markers look open; their outline
    // is the stroke of the series' group.
    svg_.open("g", {{"class", "markers"}, {"fill", *s.dash ? "white" : s.colour}, {"stroke-width", "1.2"}});
    for (const LineEnd& mark : marks_) svg_.element("circle", {{"cx", mark.x}, {"cy", mark.y}, {"r", "2.5"}});
    svg_.close();
  }
  svg_.close();
}

void SweepPlot::legendLine(double y, const char* colour, const char* dash, const std::string& label, bool marker) {
  const bool dashed = *dash;
  if (dashed)
    svg_.element("line", {{"x1", kLegendX}, {"y1", y}, {"x2", kLegendX + 28.0}, {"y2", y}, {"stroke", colour},
                          {"stroke-width", "1.6"}, {"stroke-dasharray", dash}});
  else
    svg_.element("line", {{"x1", kLegendX}, {"y1", y}, {"x2", kLegendX + 28.0}, {"y2", y}, {"stroke", colour},
                          {"stroke-width", "1.6"}});
  if (marker && markers_)
    svg_.element("circle", {{"cx", kLegendX + 14.0}, {"cy", y}, {"r", "2.5"}, {"fill", dashed ? "white" : colour},
                            {"stroke", colour}, {"stroke-width", "1.2"}});
  // The label has 760 - 616 - 4 = 140 units. fittedText returns it unchanged when it fits, so a
  // difference means it was cut, and the whole label goes into a tooltip.
  const std::string shown = fittedText(label, 12.0, false, kWidth - kLegendTextX - 4.0);
  if (shown == label) {
    svg_.text("text", {{"x", kLegendTextX}, {"y", y + 4.0}}, label);
  } else {
    svg_.open("g", {});
    svg_.text("title", {}, label);
    svg_.text("text", {{"x", kLegendTextX}, {"y", y + 4.0}}, shown);
    svg_.close();
  }
}

// y runs down the legend, 20 per entry. The cycle and NO entries start beside their panels, or
// lower when the entries above already reach past that point.
void SweepPlot::drawLegend() {
  svg_.open("g", {{"id", "legend"}});
  double y = boxes_[0].top + 10.0;
  for (int p = 0; p < kProducts; ++p)
    if (shown_[p]) {
      legendLine(y, "black", productsDash(p), productsLabel(p), true);
      y += 20.0;
    }
  if (any_invalid_) {
    const char* colour = several() ? "#444444" : kInvalidColour;
    svg_.element("line", {{"x1", kLegendX + 11.0}, {"y1", y - 3.0}, {"x2", kLegendX + 17.0}, {"y2", y + 3.0},
                          {"stroke", colour}, {"stroke-width", "1.4"}});
    svg_.element("line", {{"x1", kLegendX + 11.0}, {"y1", y + 3.0}, {"x2", kLegendX + 17.0}, {"y2", y - 3.0},
                          {"stroke", colour}, {"stroke-width", "1.4"}});
    svg_.text("text", {{"x", kLegendTextX}, {"y", y + 4.0}}, "no valid result");
    y += 20.0;
  }
  if (several()) {
    y += 8.0;
    // As many groups as the canvas holds, the rest counted.
    const double room = height_ - 40.0 - (info_.cycle ? 48.0 : 0.0);
    // With the cycle, room holds back 48 for the entries that follow: a gap of 8 and two lines of
    // 20.
    for (int g = 0; g < groups_; ++g, y += 20.0) {
      // The count takes a line itself, so the last group is drawn rather than counted. With 10
      // groups and the room ending at g = 7, the line reads "and 3 more".
      if (g + 1 < groups_ && y + 20.0 > room) {
        svg_.text("text", {{"x", kLegendTextX}, {"y", y + 4.0}},
                  "and " + std::to_string(groups_ - g) + " more");
        // break skips the loop's own step.
        y += 20.0;
        break;
      }
      legendLine(y, groupColour(g), dash(g, 0), groupName(g));
    }
  } else {
    y = boxes_[2].top + 10.0;
    for (int k = 0; k < species_; ++k, y += 20.0) legendLine(y, fractionColour(k), lineDash(false), fractionName(k));
  }
  if (info_.cycle) {
    y = std::max(y + 8.0, boxes_[efficiency_panel_].top + 10.0);
    legendLine(y, several() ? "black" : kEfficiencyColour, lineDash(false), "fuel conversion");
    legendLine(y + 20.0, kOttoColour, lineDash(false), airStandardName());
    // y now stands on the air-standard entry, not below it; the 28 added for the NO entries is
    // then a step of 20 and a gap of 8.
    y += 20.0;
  }
  if (nox_rows_) {
    y = std::max(y + 28.0, boxes_[nox_panel_].top + 10.0);
    // With several groups the colours belong to the groups, so both NO entries are black and
    // differ by their dashes.
    legendLine(y, several() ? "black" : kNoColour, kStateNoDash, "NO at state 3");
    legendLine(y + 20.0, several() ? "black" : kExhaustNoColour, productsDash(productsIndex(Products::full)),
               "exhaust NO");
  }
  svg_.close();
}

}  // namespace adiabat::sweep_plot
