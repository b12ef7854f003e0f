// The progress line's rule and words, on times given to it: nothing before
// the delay, nor for work that will end within as long again; then a line
// at most every quarter of a second.
#include "sweep/progress.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace adiabat {
namespace {

// Each case feeds one meter a series of ticks, so whether a line is due can depend on the ticks
// before it. In the second case, 40 of 100 done at 1.0 s leaves 1.5 s of work, so a line is drawn;
// 1.1 s comes too soon after it, and 1.25 s is exactly a quarter second later.
TEST(ProgressMeter, FirstAfterTheDelayWithAsLongAgainLeftThenAtMostFourTimesASecond) {
  struct Tick {
    double done, now;
    bool drawn;
  };
  struct Case {
    const char* what;
    // The delay in seconds, which is also the least time left for a first line: 60 done at 1.0 s
    // leaves 0.67 s and draws nothing, 62 at 2.0 s leaves 1.23 s and draws.
    double after;
    std::vector<Tick> ticks;
  } cases[] = {
      {"a short study: done within the delay", 1.0, {{10, 0.2, false}, {100, 0.9, false}}},
      {"at the delay with as long again left", 1.0, {{10, 0.5, false}, {40, 1.0, true}, {41, 1.1, false}, {50, 1.25, true}}},
      {"at the delay but almost done: never", 1.0, {{90, 1.0, false}, {99, 1.5, false}}},
      {"slowing down: once as long again is left", 1.0, {{60, 1.0, false}, {62, 2.0, true}}},
      {"a slow start: no rate yet", 1.0, {{0, 1.5, true}, {1, 1.6, false}, {2, 1.8, true}}},
      {"no delay: the first tick", 0.0, {{1, 0.0, true}, {2, 0.1, false}, {3, 0.3, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgressMeter meter("rows", 100.0, 0.0, c.after);
    for (const Tick& tick : c.ticks) {
      SCOPED_TRACE(tick.now);
      // An empty string from tick means no line is due.
      EXPECT_EQ(!meter.tick(tick.done, tick.now).empty(), tick.drawn);
    }
  }
}

TEST(ProgressMeter, RowsOfRowsRateAndTimeLeft) {
  // The percentage is cut, not rounded (11.998 gives 11), while time left rounds up: 8802 rows at
  // 8000 a second is 1.1 s, shown as 2 s.
  EXPECT_EQ(ProgressMeter::text("rows", 1200, 10002, 0.15), "1200 of 10002 rows (11%), 8000 rows/s, 2 s left");
  EXPECT_EQ(ProgressMeter::text("traced passes", 3, 24, 2.0),
            "3 of 24 traced passes (12%), 1.5 traced passes/s, 14 s left");
  // With nothing done, or no time elapsed, there is no rate to divide by, so rate and time left
  // are omitted.
  EXPECT_EQ(ProgressMeter::text("rows", 0, 10, 1.0), "0 of 10 rows (0%)");
  EXPECT_EQ(ProgressMeter::text("rows", 10, 10, 0.0), "10 of 10 rows (100%)");
  const struct {
    double seconds;
    const char* text;
  } left[] = {{0.0, "0 s"},         {0.2, "1 s"},          {59.0, "59 s"},           {60.0, "1 min 0 s"},
              {3599.0, "59 min 59 s"}, {3600.0, "1 h 0 min"}, {90061.0, "25 h 1 min"}, {1e300, "more than 1e6 h"},
              {-3.0, "0 s"}};
  for (const auto& c : left) EXPECT_EQ(timeLeftText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace adiabat
