// The root finders of numeric/: the bracket widened from a start and
// bisected to adjacent doubles (and that search replayed next to its root), the safeguarded Newton, and secant steps kept
// inside their bracket.
#include "numeric/bracket.h"
#include "numeric/newton.h"
#include "numeric/secant.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace adiabat::numeric {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Whether x is a root to adjacent doubles: f is 0 there, or changes sign
// between x and a neighbour.
bool rootToTheBit(const std::function<double(double)>& f, double x) {
  const double fx = f(x);
  if (fx == 0.0) return true;
  for (double y : {std::nextafter(x, -1.0), std::nextafter(x, 1e300)})
    if (oppositeSigns(fx, f(y))) return true;
  return false;
}

TEST(RootFromStart, WidensFromTheStartThenBisectsToAdjacentDoubles) {
  struct Case {
    const char* what;
    std::function<double(double)> f;
    double start;
    double root;  // NaN: none expected
  };
  const Case cases[] = {
      {"root below the start", [](double x) { return x - 3.7; }, 1000.0, 3.7},
      {"root above the start", [](double x) { return std::log(x) - 20.0; }, 1.0, std::exp(20.0)},
      {"the start itself", [](double x) { return x - 2.5; }, 2.5, 2.5},
      {"a widened end exactly", [](double x) { return x - 4.0; }, 1.0, 4.0},
      {"no sign change", [](double x) { return x + 1.0; }, 1.0, kNaN},
      {"not a number on the way", [](double x) { return x > 8.0 ? kNaN : x - 100.0; }, 1.0, kNaN},
      {"a start that is not positive", [](double x) { return x - 1.0; }, -2.0, kNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<double> root = rootFromStart(c.f, c.start);
    if (std::isnan(c.root)) {
      EXPECT_FALSE(root);
      continue;
    }
    ASSERT_TRUE(root);
    EXPECT_NEAR(*root, c.root, 1e-12 * c.root);
    EXPECT_TRUE(rootToTheBit(c.f, *root));
  }
}

// The function's evaluations in the order the search makes them: the start,
// the widened ends, the midpoints; no more widening than kBracketSteps.
TEST(RootFromStart, TriesTheStartFirstAndWidensAtMostItsSteps) {
  std::vector<double> tried;
  const auto f = [&](double x) {
    tried.push_back(x);
    return x - 0.3;
  };
  ASSERT_TRUE(rootFromStart(f, 10.0));
  ASSERT_GE(tried.size(), 7u);
  EXPECT_EQ(tried[0], 10.0);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(tried[i], 10.0 / std::pow(2.0, i));
  tried.clear();
  EXPECT_FALSE(rootFromStart([&](double x) { return f(x) + 1e300; }, 1.0));
  EXPECT_EQ(tried.size(), static_cast<size_t>(kBracketSteps + 1));
}

// A rising function rounded like a real one: x - root plus a deterministic
// wobble of up to `noise`, drawn from the bits of x.
struct Wobbly {
  double root;
  double noise;
  double operator()(double x) const {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits ^= bits >> 31;
    bits *= 0x9e3779b97f4a7c15u;
    bits ^= bits >> 29;
    return (x - root) + (static_cast<double>(bits >> 11) * 0x1p-53 - 0.5) * 2.0 * noise;
  }
};

// With a window that holds every point where the wobble can decide a sign,
// the replay from the start is the search's result to the bit, downwards and
// upwards, evaluating only inside the window and next to it; a window that
// misses the root, holds the start or reaches past the highest point it may,
// or a start that is no positive number, gives nothing (never another root).
TEST(RootFromStartNear, IsTheSearchWhereTheWindowHoldsTheRoot) {
  std::uint64_t state = 5;
  auto uniform = [&state](double lo, double hi) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return lo + (hi - lo) * (static_cast<double>(state >> 11) * 0x1p-53);
  };
  int replayed = 0;
  for (int i = 0; i < 3000; ++i) {
    const double root = std::exp(uniform(std::log(1e-3), std::log(1e4)));
    const double start = root * std::exp(uniform(-20.0, 20.0));
    const Wobbly f{root, root * std::ldexp(1.0, -static_cast<int>(uniform(36.0, 52.0)))};
    const std::optional<double> expected = rootFromStart(f, start);
    ASSERT_TRUE(expected);
    int outside = 0;
    const double margin = 2.0 * f.noise;
    const double lo = root - 2.0 * margin - 4.0 * root * 0x1p-52;
    const double hi = root + 2.0 * margin + 4.0 * root * 0x1p-52;
    auto counted = [&](double x) {
      if (x < lo || x > hi) ++outside;
      return f(x);
    };
    const std::optional<double> got = rootFromStartNear(counted, counted, start, lo, hi, margin, 1e300);
    if (!got) {
      EXPECT_TRUE(start >= lo && start <= hi) << "start " << start << " root " << root;
      continue;
    }
    ++replayed;
    ASSERT_EQ(*got, *expected) << "start " << start << " root " << root;
    EXPECT_LE(outside, 2);  // the points that vouch for either side
    // Another window: beside the root, or holding the start, or under a
    // highest point below the bracket.
    const double off = root * uniform(1e-6, 1e-2) * (uniform(0.0, 1.0) < 0.5 ? -1.0 : 1.0);
    EXPECT_FALSE(rootFromStartNear(f, f, start, lo + off, hi + off, margin, 1e300));
    EXPECT_FALSE(rootFromStartNear(f, f, start, std::min(lo, start), std::max(hi, start), margin, 1e300));
    EXPECT_FALSE(rootFromStartNear(f, f, start, lo, hi, margin, 0.5 * root));
  }
  EXPECT_GT(replayed, 2900);
  const Wobbly line{2.0, 0.0};
  for (const double start : {0.0, -1.0, kNaN, std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(rootFromStartNear(line, line, start, 1.9, 2.1, 0.0, 1e300)) << start;
  EXPECT_FALSE(rootFromStartNear(line, line, 10.0, kNaN, 2.1, 0.0, 1e300));
  EXPECT_FALSE(rootFromStartNear(line, line, 10.0, 2.1, 1.9, 0.0, 1e300));
}

// A law on a toy state: value(T) = T^3 - c, its state failing where asked.
struct ToyState {
  double T = 0.0;
  bool failed = false;
  bool ok() const { return !failed; }
};
struct ToyLaw {
  double target = 0.0;
  ToyState previous;
  double fail_above = std::numeric_limits<double>::infinity();
  bool flat = false;  // a derivative of 0: the search must bisect
  int states = 0;
  ToyState at(double T, const ToyState*, bool) {
    ++states;
    return {T, T > fail_above};
  }
  double value(const ToyState& s) const { return s.T * s.T * s.T; }
  double derivative(const ToyState& s) const { return flat ? 0.0 : 3.0 * s.T * s.T; }
};
struct Steps {
  std::vector<TemperatureStep> seen;
  void temperatureStep(const TemperatureStep& s) { seen.push_back(s); }
};

// Secant steps reach a smooth root to their tolerance; once f has been
// seen on both sides they stay strictly inside that bracket, halving it where
// a step would leave it (a function whose secant overshoots); a point where f
// is not a number, or steps that do not settle, give nothing.
TEST(SecantRoot, StaysInsideItsBracketToTheRoot) {
  const std::optional<double> cube = secantRoot([](double x) { return x * x * x - 2.0; }, 1.0, 2.0, 1e-15);
  ASSERT_TRUE(cube);
  EXPECT_NEAR(*cube, std::cbrt(2.0), 4e-16);
  std::vector<double> tried;
  const auto steep = [&](double x) {
    tried.push_back(x);
    return std::atan(20.0 * (x - 0.3));
  };
  const std::optional<double> root = secantRoot(steep, -1.0, 2.0, 1e-14, 200);
  ASSERT_TRUE(root);
  EXPECT_NEAR(*root, 0.3, 1e-13);
  for (std::size_t i = 2; i < tried.size(); ++i) EXPECT_TRUE(tried[i] > -1.0 && tried[i] < 2.0) << tried[i];
  EXPECT_FALSE(secantRoot([](double x) { return x > 1.5 ? kNaN : x - 2.0; }, 0.0, 1.0, 1e-12));
  EXPECT_FALSE(secantRoot([](double x) { return x * x + 1.0; }, 0.0, 1.0, 1e-12, 20));
  EXPECT_EQ(*secantRoot([](double x) { return x - 1.0; }, 1.0, 3.0, 1e-12), 1.0);
}

TEST(SafeguardedNewton, EndsOnTheRootOrSaysWhyNot) {
  const NewtonLimits limits{200.0, 3500.0, 60, 1e-10};
  struct Case {
    const char* what;
    double target, start;
    bool flat;
    double fail_above;
    NewtonEnd end;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"from below", 2000.0 * 2000.0 * 2000.0, 300.0, false, inf, NewtonEnd::found},
      {"from above", 1234.5 * 1234.5 * 1234.5, 3400.0, false, inf, NewtonEnd::found},
      {"a start that is not a number", 1e9, kNaN, false, inf, NewtonEnd::found},
      {"no slope: bisection", 1500.0 * 1500.0 * 1500.0, 900.0, true, inf, NewtonEnd::found},
      {"beyond the top", 4000.0 * 4000.0 * 4000.0, 1000.0, false, inf, NewtonEnd::aboveRange},
      {"below the bottom", 100.0 * 100.0 * 100.0, 1000.0, false, inf, NewtonEnd::belowRange},
      {"a state that fails", 3000.0 * 3000.0 * 3000.0, 1000.0, false, 2500.0, NewtonEnd::stateFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToyLaw law;
    law.target = c.target;
    law.flat = c.flat;
    law.fail_above = c.fail_above;
    ToyState out;
    int steps = 0;
    Steps seen;
    const NewtonEnd end = safeguardedNewton(law, c.start, limits, static_cast<const ToyState*>(nullptr), out, steps,
                                            &seen);
    EXPECT_EQ(end, c.end);
    // Every step that had its state is seen; a state that fails ends the search unseen.
    EXPECT_EQ(static_cast<int>(seen.seen.size()) + (end == NewtonEnd::stateFailed ? 1 : 0), steps);
    if (end == NewtonEnd::found) {
      EXPECT_NEAR(out.T, std::cbrt(c.target), 1e-9 * out.T);
      EXPECT_LT(steps, limits.max_steps);
    }
    if (end == NewtonEnd::stateFailed) {
      EXPECT_TRUE(out.failed);
    }
    for (const TemperatureStep& s : seen.seen) {
      EXPECT_EQ(s.target, c.target);
      EXPECT_GE(s.T, limits.lo);
      EXPECT_LE(s.T, limits.hi);
    }
  }
}

TEST(SafeguardedNewton, StopsAfterItsLastStep) {
  const NewtonLimits limits{200.0, 3500.0, 3, 1e-10};
  ToyLaw law;
  law.target = 2000.0 * 2000.0 * 2000.0;
  ToyState out;
  int steps = 0;
  EXPECT_EQ(safeguardedNewton(law, 300.0, limits, static_cast<const ToyState*>(nullptr), out, steps,
                              static_cast<Steps*>(nullptr)),
            NewtonEnd::notConverged);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(law.states, 3);
}

}  // namespace
}  // namespace adiabat::numeric
