// The engine cycle by crank angle on a gas whose answers are known in closed
// form: one ideal gas of constant cv in both zones, the burned one holding
// the fuel's energy less. Its cycle with the charge burned at once at top
// dead centre and no heat lost is the Otto cycle; with a finite burn and
// heat loss its balances hold.
#include <gtest/gtest.h>

#include <cmath>

#include "cylinder/cycle.h"
#include "cylinder/ode.h"
#include "cylinder/woschni.h"

namespace adiabat::cylinder {
namespace {

constexpr double kR = 8314.0;
constexpr double kCv = 2.5 * kR;  // J/(kmol K): gamma 1.4
constexpr double kN = 0.04;       // kmol
constexpr double kHeat = 1.6e6;   // J: the fuel's energy in the charge, some 1900 K

class IdealUnburned final : public UnburnedCharge {
 public:
  double R() const override { return kR; }
  double amount() const override { return kN; }
  double U(double T) const override { return kN * kCv * T; }
  double Cv(double) const override { return kN * kCv; }
  double S(double T, double V) const override { return kN * (kCv * std::log(T) + kR * std::log(V)); }
  gas::Amounts amounts() const override {
    gas::Amounts n{};
    n[gas::kN2] = kN;
    return n;
  }
};

class IdealBurned final : public BurnedGas {
 public:
  double R() const override { return kR; }
  bool radicals() const override { return false; }
  std::optional<BurnedPoint> at(double T, double V) const override {
    if (!(T > 0.0 && V > 0.0)) return std::nullopt;
    BurnedPoint p;
    p.T = T;
    p.V = V;
    p.n_total = kN;
    p.P = kN * kR * T / V;
    p.U = kN * kCv * T - kHeat;
    p.S = kN * (kCv * std::log(T) + kR * std::log(V));
    p.Cv = kN * kCv;
    p.n[gas::kN2] = kN;
    return p;
  }
};

Settings idealSettings() {
  Settings s;
  s.T1 = 320.0;
  s.V1 = kN * kR * s.T1 / 1e5;
  s.fuel_energy = kHeat;
  s.compression_ratio = 10.0;
  return s;
}

class CylinderCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!odeAvailable()) GTEST_SKIP() << "built without CVODE";
  }
  IdealUnburned unburned;
  IdealBurned burned;
};

TEST_F(CylinderCycle, AtOnceWithoutHeatLossIsTheOttoCycle) {
  struct Case {
    double r;
    double start;
  };
  for (Case c : {Case{10.0, 0.0}, Case{8.0, 0.0}, Case{12.0, -20.0}}) {
    SCOPED_TRACE(c.r);
    Settings s = idealSettings();
    s.compression_ratio = c.r;
    s.burn_duration = 0.0;
    s.burn_start = c.start;
    s.woschni = false;
    const Figures f = engineCycle(unburned, burned, s);
    ASSERT_EQ(f.outcome, Outcome::done) << f.note;
    // The cylinder's own volumes at the burn's start.
    const double rod_ratio = s.rod / (s.stroke / 2.0);
    const double V_d = M_PI / 4.0 * s.bore * s.bore * s.stroke;
    const double V2 = V_d / (c.r - 1.0);
    const double Vs = V2 * (1.0 + (c.r - 1.0) / 2.0 *
                                      (rod_ratio + 1.0 - std::cos(c.start * M_PI / 180.0) -
                                       std::sqrt(rod_ratio * rod_ratio - std::pow(std::sin(c.start * M_PI / 180.0), 2))));
    const double ratio = c.r * V2 / Vs;
    const double T2 = s.T1 * std::pow(ratio, 0.4);
    const double T3 = T2 + kHeat / (kN * kCv);
    const double T4 = T3 / std::pow(ratio, 0.4);
    const double scale = f.scale;
    const double W = scale * kN * kCv * ((T3 - T4) - (T2 - s.T1));
    // The energy is integrated along the isentrope: to the integrator's
    // tolerance (1e-9 a step).
    EXPECT_NEAR(f.T4 / T4, 1.0, 1e-7);
    EXPECT_NEAR(f.W / W, 1.0, 1e-7);
    EXPECT_NEAR(f.efficiency, W / (scale * kHeat), 1e-7);
    // Burned before top dead centre, the gas is compressed further.
    const double peak = std::pow(Vs / V2, 0.4);
    EXPECT_NEAR(f.P_max / (scale * kN * kR * T3 / Vs * peak * (Vs / V2)), 1.0, 1e-7);
    EXPECT_NEAR(f.theta_P_max, 0.0, 1e-6);
    EXPECT_NEAR(f.T_burned_max / (T3 * peak), 1.0, 1e-7);
    EXPECT_EQ(f.unburned_fraction, 0.0);
    EXPECT_EQ(f.heat_loss_fraction, 0.0);
  }
}

TEST_F(CylinderCycle, EnergyHoldsWithAFiniteBurnAndHeatLoss) {
  struct Case {
    double start, duration;
    bool woschni;
  };
  for (Case c : {Case{-15.0, 50.0, true}, Case{-30.0, 30.0, true}, Case{0.0, 70.0, false}, Case{-10.0, 40.0, false}}) {
    SCOPED_TRACE(c.start);
    Settings s = idealSettings();
    s.burn_start = c.start;
    s.burn_duration = c.duration;
    s.woschni = c.woschni;
    const Figures f = engineCycle(unburned, burned, s);
    ASSERT_EQ(f.outcome, Outcome::done) << f.note;
    const double fuel = f.scale * kHeat;
    EXPECT_NEAR((f.U_end - f.U_start + f.W + f.Q_lost) / fuel, 0.0, 1e-12);
    EXPECT_GT(f.efficiency, 0.0);
    if (c.woschni) {
      EXPECT_GT(f.heat_loss_fraction, 0.0);
    }
    EXPECT_NEAR(f.CA50, c.start + c.duration * std::cbrt(std::log(2.0) / 5.0), 1e-12);
  }
}

TEST_F(CylinderCycle, AFiniteBurnAndHeatLossGiveLessWorkThanOtto) {
  Settings s = idealSettings();
  s.burn_duration = 0.0;
  s.burn_start = 0.0;
  s.woschni = false;
  const double otto = engineCycle(unburned, burned, s).efficiency;
  s.burn_duration = 50.0;
  s.burn_start = -20.0;
  const double finite = engineCycle(unburned, burned, s).efficiency;
  s.woschni = true;
  const double lossy = engineCycle(unburned, burned, s).efficiency;
  EXPECT_LT(finite, otto);
  EXPECT_LT(lossy, finite);
}

TEST_F(CylinderCycle, HalvingTheStepMovesImepByLessThanAMillionth) {
  for (bool woschni : {false, true}) {
    Settings s = idealSettings();
    s.woschni = woschni;
    const Figures once = engineCycle(unburned, burned, s);
    s.refinement = 2;
    const Figures twice = engineCycle(unburned, burned, s);
    ASSERT_EQ(once.outcome, Outcome::done);
    ASSERT_EQ(twice.outcome, Outcome::done);
    EXPECT_NEAR(once.imep / twice.imep, 1.0, 1e-6);
  }
}

// The crank output's rates add up to the cycle's heat released and lost,
// and its volumes are the slider-crank's.
TEST_F(CylinderCycle, TheCrankStepsAddUpToTheCycle) {
  Settings s = idealSettings();
  std::vector<CrankStep> steps;
  const Figures f = engineCycle(unburned, burned, s, &steps);
  ASSERT_EQ(f.outcome, Outcome::done);
  ASSERT_GT(steps.size(), 100u);
  EXPECT_EQ(steps.front().theta, -180.0);
  EXPECT_EQ(steps.back().theta, 180.0);
  double released = 0.0, lost = 0.0;
  for (size_t i = 1; i < steps.size(); ++i) {
    const double d = steps[i].theta - steps[i - 1].theta;
    ASSERT_GT(d, 0.0);
    released += 0.5 * d * (steps[i].heat_release + steps[i - 1].heat_release);
    lost += 0.5 * d * (steps[i].heat_loss + steps[i - 1].heat_loss);
  }
  EXPECT_NEAR(released / (f.scale * kHeat * (1.0 - f.unburned_fraction)), 1.0, 2e-3);
  EXPECT_NEAR(lost / f.Q_lost, 1.0, 1e-2);
  EXPECT_NEAR(steps.back().P, f.P4, 1e-9 * f.P4);
  EXPECT_NEAR(steps.back().V, f.scale * s.V1, 1e-12 * steps.back().V);
  EXPECT_TRUE(std::isnan(steps.back().NO_ppm));  // no radicals in this gas
  EXPECT_TRUE(std::isnan(steps.front().T_b));
  EXPECT_GT(steps.back().knock_integral, 0.0);
}

TEST_F(CylinderCycle, TheBestStartIsTheMostWork) {
  Settings s = idealSettings();
  const BestStart best = bestBurnStart(unburned, burned, s);
  ASSERT_EQ(best.figures.outcome, Outcome::done);
  EXPECT_FALSE(best.at_end);
  for (double away : {-2.0, 2.0}) {
    s.burn_start = best.burn_start + away;
    EXPECT_LT(engineCycle(unburned, burned, s).imep, best.figures.imep);
  }
}

TEST_F(CylinderCycle, KnockComesEarlierWithLowerOctaneHigherRatioAndHotterCharge) {
  struct Case {
    double octane, ratio, T1;
  };
  // Each row knocks earlier than the row before it.
  const Case cases[] = {{90.0, 10.0, 320.0}, {80.0, 10.0, 320.0}, {80.0, 11.0, 320.0}, {80.0, 11.0, 360.0}};
  double before = 1e9;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.octane);
    Settings s = idealSettings();
    s.octane = c.octane;
    s.compression_ratio = c.ratio;
    s.T1 = c.T1;
    s.V1 = kN * kR * s.T1 / 1e5;
    s.rpm = 1500.0;
    const Figures f = engineCycle(unburned, burned, s);
    ASSERT_EQ(f.outcome, Outcome::done) << f.note;
    ASSERT_FALSE(std::isnan(f.knock_deg));
    EXPECT_EQ(f.knock_integral, 1.0);
    EXPECT_LT(f.knock_deg, before);
    EXPECT_LT(f.knock_deg, angleBurned(s, 0.99));
    before = f.knock_deg;
  }
  // No knock with a high enough octane number: the integral at +180 is below 1.
  Settings s = idealSettings();
  s.octane = 100.0;
  s.compression_ratio = 6.0;
  s.rpm = 6000.0;
  const Figures f = engineCycle(unburned, burned, s);
  EXPECT_TRUE(std::isnan(f.knock_deg));
  EXPECT_LT(f.knock_integral, 1.0);
}

TEST(CylinderCorrelations, WorkedByHand) {
  // 3.26 x 0.086^-0.2 x 4000^0.8 x 1500^-0.55 x 10^0.8 = 3.26 x 1.63346 x
  // 761.46 x 0.0179042 x 6.30957 = 458.26 W/(m^2 K).
  EXPECT_NEAR(woschniCoefficient(0.086, 4000.0, 1500.0, 10.0), 458.26, 0.01);
  // 17.68 ms x 0.95^3.402 x 40^-1.7 x e^(3800/900) = 17.68 x 0.83981 x
  // 0.0018772 x 68.25 ms = 1.914 ms.
  EXPECT_NEAR(ignitionDelay(95.0, 40.0, 900.0), 1.914e-3, 0.0005e-3);
  // 2.28 S_p before the burn; after it, the rise over the motored pressure.
  EXPECT_DOUBLE_EQ(woschniVelocity(10.0, false, 5e-4, 300.0, 1e5, 5.6e-4, 5e6, 3e6), 22.8);
  EXPECT_NEAR(woschniVelocity(10.0, true, 5e-4, 300.0, 1e5, 5.6e-4, 5e6, 3e6),
              22.8 + 3.24e-3 * (5e-4 * 300.0 / (1e5 * 5.6e-4)) * 2e6, 1e-9);
}

TEST(CylinderWiebe, TheInverseGivesTheFraction) {
  Settings s;
  for (double f : {0.1, 0.5, 0.9, 0.99}) EXPECT_NEAR(burnedFraction(s, angleBurned(s, f)), f, 1e-14);
  EXPECT_EQ(burnedFraction(s, s.burn_start - 1.0), 0.0);
  s.burn_duration = 0.0;
  EXPECT_EQ(angleBurned(s, 0.5), s.burn_start);
}

}  // namespace
}  // namespace adiabat::cylinder
