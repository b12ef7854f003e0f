// The engine cycle by crank angle.
#include "cylinder/cycle.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "cylinder/ode.h"
#include "cylinder/woschni.h"
#include "cylinder/zone_states.h"
#include "engine/engine.h"
#include "kinetics/nitric_oxide.h"
#include "text/numbers.h"

namespace adiabat::cylinder {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAtmosphere = 101325.0;  // Pa
// The knock window closes when this much of the charge is left unburned.
constexpr double kKnockWindow = 0.01;

// The integrator's tolerance and longest step (degrees) at refinement 1;
// refinement 2 halves the step and takes a tolerance 2^4 times finer.
constexpr double kRelativeTolerance = 1e-9;
constexpr double kLongestStep = 5.0;
// The burned fraction at which the zones change which of them is held on its
// entropy: the burned zone until then, the unburned one after. Either zone
// takes the rest of the energy well once it holds this much of the charge.
constexpr double kSwitchFraction = 0.1;
// Till this fraction has burned the burned zone's entropy is held at the first
// burned gas's (what it leaves is of this order in the zone's energy, which
// the balance holds all the same); after, the cycle carries the zone's own
// entropy S_b = x_b sigma_b, which from nothing at theta_s could not give
// sigma_b. (sigma_b itself relaxes to the entering gas's at (m + 1) / (theta
// - theta_s) per degree, which would take the steps down to nothing there.)
constexpr double kYoungFraction = 1e-6;
// The crank output's and the NO march's angles are this far apart till
// kOutputSpread degrees after the burn's end; from there each is further
// from the last by kOutputGrowth of the way come since, at most kOutputMost:
// the gas cools and its NO freezes.
constexpr double kOutputStep = 2.0;
constexpr double kOutputSpread = 20.0;
constexpr double kOutputGrowth = 0.05;
constexpr double kOutputMost = 10.0;

// The cycle's unknowns: the entropy of the whole charge unburned at the
// unburned zone's state; the burned zone's entropy (that of the whole charge
// burned at its state, sigma_b, while it is young; its own, x_b sigma_b,
// after); the work, the heat lost by each zone and the knock integral. The cylinder's
// energy is its start's less the work and the heat lost.
enum : int { kSigmaU, kSigmaB, kW, kQu, kQb, kI, kUnknowns };

double radians(double deg) { return deg * (kPi / 180.0); }

// The Wiebe exponent y = a ((theta - start) / duration)^(m + 1): x_b = 1 - e^-y.
double wiebeExponent(const Settings& s, double theta) {
  const double xi = (theta - s.burn_start) / s.burn_duration;
  return s.wiebe_a * std::pow(xi, s.wiebe_m + 1.0);
}

struct Burn {
  double x_b = 0.0;
  double x_u = 1.0;
  double rate = 0.0;  // dx_b / dtheta, 1/degree
  double rate_over_x = 0.0;  // (dx_b / dtheta) / x_b, 0 where x_b is 0
};

struct Geometry {
  double V2 = 0.0;  // m^3 of the cylinder at top dead centre
  double r = 0.0;
  double rod_ratio = 0.0;
  double V_d = 0.0;
  double volume(double theta) const { return engine::cylinderVolume(theta, V2, r, rod_ratio); }
  // dV/dtheta, m^3 per degree.
  double slope(double theta) const {
    const double t = radians(theta);
    const double s = std::sin(t), c = std::cos(t);
    return V2 * (r - 1.0) / 2.0 * (s + s * c / std::sqrt(rod_ratio * rod_ratio - s * s)) * (kPi / 180.0);
  }
};

// What the cycle's equations need beyond the zones.
class Cycle final : public OdeSystem {
 public:
  Cycle(const UnburnedCharge& unburned, const BurnedGas& burned, const Settings& s)
      : unburned_(unburned), burned_(burned), s_(s), zones_(unburned, burned) {}

  std::string check() const;
  Figures run(std::vector<CrankStep>* crank);

  int rhs(double theta, const double* y, double* dy) override;
  double root(double theta, const double* y) override {
    static_cast<void>(theta);
    return y[kI] - 1.0;
  }

 private:
  Burn burnAt(double theta) const;
  bool statesAt(double theta, const double* y, ZoneStates& z);
  // The walls' terms at a state: the mean temperature, the motored
  // pressure, Woschni's velocity and coefficient, the area, and the heat
  // lost by each zone per degree (J of the model's charge) per unit of the
  // zone's fraction of the charge.
  struct Wall {
    double T_mean = kNone, P_motored = kNone, w = kNone, h = kNone, area = kNone;
    double q_u = 0.0, q_b = 0.0;
  };
  Wall wallAt(const ZoneStates& z, double theta);
  double energy(const ZoneStates& z) const;
  CrankStep step(double theta, const double* y, const ZoneStates& z);

  const UnburnedCharge& unburned_;
  const BurnedGas& burned_;
  Settings s_;
  ZoneSolver zones_;
  Geometry g_;
  double scale_ = 0.0;       // cylinder over model
  double seconds_ = 0.0;     // per degree
  double piston_speed_ = 0.0;
  double V_r_ = 0.0, p_r_ = 0.0;  // at -180, the cylinder's
  bool burning_ = false;     // past the burn's start
  bool switched_ = false;    // past kSwitchFraction burned: the unburned zone on its entropy
  bool young_ = false;       // below kYoungFraction burned: the burned zone's entropy held
  double U0_ = 0.0;          // J: the model's charge at -180
  double bore_factor_ = 0.0;    // of Woschni's coefficient
  double octane_factor_ = 0.0;  // of the knock delay
  bool instant_ = false;     // burn_duration 0
  double sigma_motored_ = 0.0;  // the unburned charge's entropy at the burn's start
  int evaluations_ = 0;
  ZoneStates last_found_;  // the last zones' states found
};

std::string Cycle::check() const {
  const Settings& s = s_;
  const auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
  if (!positive(s.bore) || !positive(s.stroke) || !positive(s.rod) || !(s.rod > s.stroke / 2.0))
    return "no engine of this bore, stroke and rod";
  if (!positive(s.rpm)) return "no engine speed";
  if (!(std::isfinite(s.compression_ratio) && s.compression_ratio > 1.0)) return "a compression ratio above 1 is needed";
  if (!positive(s.T1) || !positive(s.V1) || !positive(s.fuel_energy)) return "no state 1";
  if (!(std::isfinite(s.burn_start) && s.burn_start > -180.0 && s.burn_start < 180.0))
    return "the burn starts outside the closed cycle";
  if (!(std::isfinite(s.burn_duration) && s.burn_duration >= 0.0)) return "no burn of this duration";
  if (!positive(s.wiebe_a) || !(std::isfinite(s.wiebe_m) && s.wiebe_m > -1.0)) return "no Wiebe burn of these a and m";
  if (!positive(s.wall_temperature) || !positive(s.octane)) return "no wall temperature or octane number";
  return {};
}

Burn Cycle::burnAt(double theta) const {
  Burn b;
  if (!burning_ || theta < s_.burn_start) return b;
  if (instant_) {
    b.x_b = 1.0;
    b.x_u = 0.0;
    return b;
  }
  const double y = wiebeExponent(s_, theta);
  b.x_b = -std::expm1(-y);
  b.x_u = std::exp(-y);
  const double xi = (theta - s_.burn_start) / s_.burn_duration;
  const double dy = s_.wiebe_a * (s_.wiebe_m + 1.0) * std::pow(xi, s_.wiebe_m) / s_.burn_duration;
  b.rate = b.x_u * dy;
  if (b.x_b > 0.0) b.rate_over_x = b.x_u * (dy / b.x_b);
  return b;
}

// Where the zones were last found, for the note of a cycle that stops.
std::string lastFound(const ZoneStates& z) {
  if (!z.found) return {};
  const std::string P = generalText(z.P * 1e-5, 6) + " bar";
  if (z.burned_present)
    return ", the burned gas last found at " + generalText(z.burned.T, 6) + " K and " + P +
           ": the product model has no state beyond";
  return ", the unburned charge last found at " + generalText(z.T_u, 6) + " K and " + P +
         ": its data have no state beyond";
}

bool Cycle::statesAt(double theta, const double* y, ZoneStates& z) {
  const Burn b = burnAt(theta);
  zones_.setAngle(theta);
  const double V = g_.volume(theta) / scale_;
  const double U = ((U0_ - y[kW]) - y[kQu]) - y[kQb];
  if (!(b.x_b > 0.0))
    z = zones_.unburnedAt(U, V);
  else if (!(b.x_u > 0.0))
    z = zones_.burnedAt(U, y[kSigmaU], V);
  else if (!switched_)
    z = zones_.onBurnedEntropy(U, young_ ? y[kSigmaB] : y[kSigmaB] / b.x_b, b.x_b, b.x_u, V);
  else
    z = zones_.onUnburnedEntropy(U, y[kSigmaU], b.x_b, b.x_u, V);
  z.x_b = b.x_b;
  z.x_u = b.x_u;
  if (z.found) last_found_ = z;
  return z.found;
}

Cycle::Wall Cycle::wallAt(const ZoneStates& z, double theta) {
  Wall wall;
  const double NR = zones_.N() * zones_.R_u();
  const double nR = z.x_u * NR + (z.burned_present ? z.x_b * (z.P * z.burned.V / z.burned.T) : 0.0);
  wall.T_mean = z.P * z.V / nR;
  if (!s_.woschni) return wall;
  double p_motored = 0.0;
  if (burning_) {
    double T_m = 0.0;
    if (zones_.unburnedOnEntropy(sigma_motored_, z.V, T_m)) p_motored = NR * T_m / z.V;
    wall.P_motored = p_motored;
  }
  const double V_real = g_.volume(theta);
  wall.w = woschniVelocity(piston_speed_, burning_, g_.V_d, s_.T1, p_r_, V_r_, z.P, p_motored);
  wall.h = woschniCoefficientOf(bore_factor_, z.P / 1000.0, wall.T_mean, wall.w);
  wall.area = kPi * s_.bore * s_.bore / 2.0 + 4.0 * V_real / s_.bore;
  // W/K of the model's charge, times the seconds of a degree.
  const double hA = wall.h * wall.area / scale_ * seconds_;
  wall.q_u = hA * (z.v_u / z.V) * (z.T_u - s_.wall_temperature);
  if (z.burned_present) wall.q_b = hA * (z.burned.V / z.V) * (z.burned.T - s_.wall_temperature);
  return wall;
}

int Cycle::rhs(double theta, const double* y, double* dy) {
  ++evaluations_;
  ZoneStates z;
  if (!statesAt(theta, y, z)) return 1;
  const Wall wall = wallAt(z, theta);
  const double q_u = wall.q_u, q_b = wall.q_b;
  const Burn b = burnAt(theta);
  dy[kSigmaU] = -q_u / z.T_u;
  dy[kSigmaB] = 0.0;
  if (z.burned_present && !switched_ && !young_) {
    // The burned gas entering at the unburned gas's enthalpy, mixed in:
    // x_b T_b dsigma_b = (H_u - H_b) dx_b - dQ_b, so that the zone's own
    // entropy S_b = x_b sigma_b, which the cycle carries (it does not relax
    // as sigma_b does), gains (sigma_b + (H_u - H_b) / T_b) dx_b - dQ_b / T_b.
    const double T_b = z.burned.T;
    const double NR = zones_.N() * zones_.R_u();
    const double H_u = unburned_.U(z.T_u) + NR * z.T_u;
    const double H_b = z.burned.U + z.P * z.burned.V;
    dy[kSigmaB] = (z.burned.S + (H_u - H_b) / T_b) * b.rate - z.x_b * q_b / T_b;
  }
  dy[kW] = z.P * (g_.slope(theta) / scale_);
  dy[kQu] = z.x_u * q_u;
  dy[kQb] = z.burned_present ? z.x_b * q_b : 0.0;
  dy[kI] = seconds_ / ignitionDelayOf(octane_factor_, z.P / kAtmosphere, z.T_u);
  for (int i = 0; i < kUnknowns; ++i)
    if (!std::isfinite(dy[i])) return 1;
  return 0;
}

double Cycle::energy(const ZoneStates& z) const {
  double U = z.x_u * unburned_.U(z.T_u);
  if (z.burned_present) U += z.x_b * z.burned.U;
  return U;
}

CrankStep Cycle::step(double theta, const double* y, const ZoneStates& z) {
  CrankStep c;
  c.theta = theta;
  c.V = z.V * scale_;
  c.P = z.P;
  if (z.x_u > 0.0) c.T_u = z.T_u;
  if (z.burned_present) c.T_b = z.burned.T;
  c.x_b = z.x_b;
  const Burn b = burnAt(theta);
  c.heat_release = s_.fuel_energy * scale_ * b.rate;
  const Wall wall = wallAt(z, theta);
  c.heat_loss = (z.x_u * wall.q_u + (z.burned_present ? z.x_b * wall.q_b : 0.0)) * scale_;
  c.T_mean = wall.T_mean;
  c.P_motored = wall.P_motored;
  c.gas_velocity = wall.w;
  c.h = wall.h;
  c.area = wall.area;
  c.ignition_delay = ignitionDelayOf(octane_factor_, z.P / kAtmosphere, z.T_u);
  c.knock_integral = y[kI];
  return c;
}

// The vertex of the parabola through three points, where the middle one is
// the largest of them.
void peak(double x0, double y0, double x1, double y1, double x2, double y2, double& x, double& y) {
  const double d1 = (y1 - y0) / (x1 - x0), d2 = (y2 - y1) / (x2 - x1);
  const double c = (d2 - d1) / (x2 - x0);
  x = x1;
  y = y1;
  if (!(c < 0.0)) return;
  const double b = d1 - c * (x0 + x1);
  const double at = -b / (2.0 * c);
  if (!(at >= x0 && at <= x2)) return;
  x = at;
  y = y1 + (b + c * (at + x1)) * (at - x1);
}

// A value at an output angle, for the peaks: which side of a burn at once it is.
struct Sample {
  double theta = 0.0;
  double P = 0.0;
  double T_b = kNone;
  bool after_jump = false;
};

// The largest of a value over the samples, then the vertex of the parabola
// through it and its neighbours where they are on its side of a jump.
void peakOf(const std::vector<Sample>& samples, double Sample::*value, double& theta, double& peak_value) {
  size_t best = samples.size();
  for (size_t i = 0; i < samples.size(); ++i)
    if (std::isfinite(samples[i].*value) && (best == samples.size() || samples[i].*value > samples[best].*value))
      best = i;
  if (best == samples.size()) return;
  theta = samples[best].theta;
  peak_value = samples[best].*value;
  if (best == 0 || best + 1 == samples.size()) return;
  const Sample& a = samples[best - 1];
  const Sample& b = samples[best];
  const Sample& c = samples[best + 1];
  if (a.after_jump != b.after_jump || c.after_jump != b.after_jump) return;
  if (!std::isfinite(a.*value) || !std::isfinite(c.*value)) return;
  peak(a.theta, a.*value, b.theta, b.*value, c.theta, c.*value, theta, peak_value);
}

Figures Cycle::run(std::vector<CrankStep>* crank) {
  Figures f;
  if (std::string why = check(); !why.empty()) {
    f.note = "engine cycle not computed: " + why;
    return f;
  }
  f.outcome = Outcome::noState;
  instant_ = s_.burn_duration == 0.0;
  const double r = s_.compression_ratio;
  g_.rod_ratio = s_.rod / (s_.stroke / 2.0);
  g_.r = r;
  g_.V_d = kPi / 4.0 * (s_.bore * s_.bore) * s_.stroke;
  g_.V2 = g_.V_d / (r - 1.0);
  V_r_ = g_.volume(-180.0);
  scale_ = V_r_ / s_.V1;
  f.scale = scale_;
  seconds_ = engine::secondsPerDegree(s_.rpm);
  piston_speed_ = 2.0 * s_.stroke * s_.rpm / 60.0;
  bore_factor_ = woschniBoreFactor(s_.bore);
  octane_factor_ = ignitionOctaneFactor(s_.octane);
  const double NR = zones_.N() * zones_.R_u();
  p_r_ = NR * s_.T1 / s_.V1;

  const int refinement = std::max(1, s_.refinement);
  const double rtol = kRelativeTolerance * std::pow(2.0, -4.0 * (refinement - 1));
  const double sigma1 = unburned_.S(s_.T1, s_.V1);
  const double entropy_scale = NR * 10.0;
  // The knock integral, of order 1, to 1e4 times the tolerance: its onset's
  // angle to some 1e-4 degree.
  const std::vector<double> atol = {rtol * entropy_scale, rtol * entropy_scale, rtol * s_.fuel_energy,
                                    rtol * s_.fuel_energy, rtol * s_.fuel_energy, rtol * 1e4};
  Ode ode(*this, kUnknowns, rtol, atol, kLongestStep / refinement);

  // The angles the integrator stops at, and those of the output.
  const double knock_end = instant_ ? s_.burn_start
                                    : s_.burn_start + s_.burn_duration * std::pow(std::log(1.0 / kKnockWindow) / s_.wiebe_a,
                                                                                  1.0 / (s_.wiebe_m + 1.0));
  const double half = angleBurned(s_, kSwitchFraction);
  const double grown = angleBurned(s_, kYoungFraction);
  std::vector<double> nodes = {s_.burn_start, grown, half, s_.burn_start + s_.burn_duration, knock_end, 180.0};
  const double output_step = kOutputStep / refinement;
  std::vector<double> outputs;
  const double spread_from = s_.burn_start + s_.burn_duration + kOutputSpread;
  for (int k = 0; -180.0 + k * output_step <= 180.0; ++k) {
    const double at = -180.0 + k * output_step;
    if (at > spread_from) break;
    outputs.push_back(at);
  }
  for (double at = outputs.back(); at < 180.0;) {
    const double step = std::min(kOutputMost / refinement, output_step * (1.0 + kOutputGrowth * (at - spread_from)));
    at = std::min(180.0, at + step);
    outputs.push_back(at);
  }
  for (double n : nodes)
    if (n > -180.0 && n < 180.0) outputs.push_back(n);
  std::sort(outputs.begin(), outputs.end());
  outputs.erase(std::unique(outputs.begin(), outputs.end()), outputs.end());
  std::sort(nodes.begin(), nodes.end());

  std::array<double, kUnknowns> y{};
  y[kSigmaU] = sigma1;
  U0_ = unburned_.U(s_.T1);
  ZoneStates z;
  if (!statesAt(-180.0, y.data(), z)) {
    f.note = "engine cycle not computed: no state 1 on the unburned charge's data";
    return f;
  }
  f.U_start = energy(z) * scale_;
  if (!ode.start(-180.0, y.data())) {
    f.outcome = Outcome::notIntegrated;
    f.note = "engine cycle not computed: the integrator did not start";
    return f;
  }
  ode.watchRoot(true);

  std::vector<CrankStep> steps;
  std::vector<kinetics::RateNode> rates;
  std::vector<double> rate_amounts;  // kmol in the cylinder at each rate node
  std::vector<size_t> rate_steps;    // the crank step of each
  const bool nitric_oxide = s_.nitric_oxide && burned_.radicals();
  double theta = -180.0;
  std::vector<Sample> peaks;
  const auto record = [&](double at, const ZoneStates& zs) {
    CrankStep c = step(at, y.data(), zs);
    if (crank) steps.push_back(c);
    if (nitric_oxide && zs.burned_present) {
      gas::State gas;
      for (int j = 0; j < gas::kSpeciesCount; ++j) gas.n[static_cast<size_t>(j)] = zs.x_b * zs.burned.n[static_cast<size_t>(j)];
      gas.n_total = zs.x_b * zs.burned.n_total;
      gas.T = zs.burned.T;
      gas.V = zs.x_b * zs.burned.V;
      gas.P = zs.P;
      rates.push_back(kinetics::rateNode(at, gas));
      rate_amounts.push_back(zs.x_u * zones_.N() + gas.n_total);
      rate_steps.push_back(crank ? steps.size() - 1 : 0);
    }
    peaks.push_back({at, zs.P, zs.burned_present ? zs.burned.T : kNone, burning_ && instant_});
  };
  record(-180.0, z);

  size_t next_node = 0;
  while (next_node < nodes.size() && !(nodes[next_node] > theta)) ++next_node;
  bool knock_open = knock_end > -180.0;
  for (size_t k = 1; k < outputs.size(); ++k) {
    const double to = outputs[k];
    while (theta < to) {
      while (next_node < nodes.size() && !(nodes[next_node] > theta)) ++next_node;
      const double stop = next_node < nodes.size() ? std::min(nodes[next_node], 180.0) : 180.0;
      ode.stopAt(stop);
      double t = theta;
      const Ode::Result result = ode.advance(std::min(to, stop), t, y.data());
      if (result == Ode::Result::failed) {
        f.outcome = Outcome::notIntegrated;
        f.note = "engine cycle not computed: the integrator stopped at " + fixedText(t, 2) + " degrees" +
                 lastFound(last_found_);
        return f;
      }
      if (result == Ode::Result::root) {
        if (knock_open && t <= knock_end && std::isnan(f.knock_deg)) f.knock_deg = t;
        ode.watchRoot(false);
        theta = t;
        continue;
      }
      theta = t;
      if (knock_open && theta >= knock_end) {
        knock_open = false;
        ode.watchRoot(false);
      }
      if (theta == s_.burn_start && !burning_) {
        // The burn starts: the first burned gas, or the whole charge at once.
        ZoneStates at;
        if (!statesAt(theta, y.data(), at)) return f;
        burning_ = true;
        sigma_motored_ = unburned_.S(at.T_u, at.V);
        y[kSigmaU] = sigma_motored_;
        BurnedPoint first;
        if (instant_) {
          if (!zones_.burnAtVolume(at.T_u, at.V, first)) {
            f.note = "engine cycle not computed: no burned gas at the burn's start";
            return f;
          }
          y[kSigmaB] = first.S;
        } else {
          if (!zones_.burnAtPressure(at.T_u, at.P, first)) {
            f.note = "engine cycle not computed: no burned gas at the burn's start";
            return f;
          }
          y[kSigmaB] = first.S;
          young_ = true;
        }
        if (!ode.start(theta, y.data())) return f;
      } else if (young_ && theta == grown) {
        young_ = false;
        y[kSigmaB] *= burnAt(theta).x_b;
        if (!ode.start(theta, y.data())) return f;
      } else if (theta == half && burning_ && !instant_ && !switched_) {
        // The unburned zone goes on on its entropy, the burned one taking the rest.
        ZoneStates at;
        if (!statesAt(theta, y.data(), at)) return f;
        y[kSigmaU] = unburned_.S(at.T_u, at.v_u);
        switched_ = true;
        if (!ode.start(theta, y.data())) return f;
      }
    }
    if (!statesAt(theta, y.data(), z)) {
      f.note = "engine cycle not computed: no zone states at " + fixedText(theta, 2) + " degrees" +
               lastFound(last_found_);
      return f;
    }
    record(theta, z);
  }

  // At +180 degrees.
  f.outcome = Outcome::done;
  f.steps = static_cast<int>(ode.steps());
  f.evaluations = evaluations_;
  f.burned_states = zones_.burnedCalls();
  f.W = y[kW] * scale_;
  f.Q_lost = (y[kQu] + y[kQb]) * scale_;
  f.imep = f.W / g_.V_d;
  const double fuel = s_.fuel_energy * scale_;
  f.efficiency = f.W / fuel;
  f.heat_loss_fraction = f.Q_lost / fuel;
  peakOf(peaks, &Sample::P, f.theta_P_max, f.P_max);
  double theta_T_max = 0.0;
  peakOf(peaks, &Sample::T_b, theta_T_max, f.T_burned_max);
  f.CA10 = angleBurned(s_, 0.1);
  f.CA50 = angleBurned(s_, 0.5);
  f.CA90 = angleBurned(s_, 0.9);
  f.T4 = wallAt(z, 180.0).T_mean;
  f.P4 = z.P;
  f.unburned_fraction = z.x_u;
  f.U_end = energy(z) * scale_;
  const gas::Amounts charge = unburned_.amounts();
  const double n_end = z.x_u * zones_.N() + (z.burned_present ? z.x_b * z.burned.n_total : 0.0);
  for (int j = 0; j < gas::kSpeciesCount; ++j) {
    const size_t i = static_cast<size_t>(j);
    f.n_end[i] = (z.x_u * charge[i] + (z.burned_present ? z.x_b * z.burned.n[i] : 0.0)) * scale_;
  }
  f.knock_integral = std::isnan(f.knock_deg) ? y[kI] : 1.0;
  if (nitric_oxide && rates.size() >= 2) {
    const kinetics::NitricOxide no = kinetics::nitricOxide(rates, seconds_, refinement);
    if (no.marched) {
      f.NO_ppm = no.n_exhaust / n_end * 1e6;
      f.NOx_g_per_kWh = kinetics::noxGramsPerKWh(no.n_exhaust * scale_, f.W);
      if (crank)
        for (size_t i = 0; i < rates.size(); ++i) steps[rate_steps[i]].NO_ppm = no.n[i] / rate_amounts[i] * 1e6;
    }
  }
  if (crank) *crank = std::move(steps);
  return f;
}

}  // namespace

double burnedFraction(const Settings& s, double theta) {
  if (theta < s.burn_start) return 0.0;
  if (s.burn_duration == 0.0) return 1.0;
  return -std::expm1(-wiebeExponent(s, theta));
}

double angleBurned(const Settings& s, double fraction) {
  if (s.burn_duration == 0.0) return s.burn_start;
  return s.burn_start + s.burn_duration * std::pow(-std::log1p(-fraction) / s.wiebe_a, 1.0 / (s.wiebe_m + 1.0));
}

Figures engineCycle(const UnburnedCharge& unburned, const BurnedGas& burned, const Settings& settings,
                    std::vector<CrankStep>* crank) {
  Cycle cycle(unburned, burned, settings);
  return cycle.run(crank);
}

}  // namespace adiabat::cylinder
