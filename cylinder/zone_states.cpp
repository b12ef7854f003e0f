// The zones' states at one crank angle.
#include "cylinder/zone_states.h"

#include <algorithm>
#include <cmath>

namespace adiabat::cylinder {

namespace {

constexpr int kMostIterations = 60;
// A Newton step below this part of its unknown ends the search.
constexpr double kSettled = 1e-13;
// A step on the burned gas's ln T and ln v below this is taken along its
// slopes instead of by another state of the model: what that leaves is of
// its square, some 1e-10.
constexpr double kAlongSlopes = 1e-5;
// Steps on ln T and ln V are held to this.
constexpr double kLargestLogStep = 0.5;

double limited(double step) { return std::max(-kLargestLogStep, std::min(kLargestLogStep, step)); }

// A temperature by Newton's steps step(t) from `start`, each on ln T and held
// to kLargestLogStep; a step below kAlongSlopes of T is the last, taken as it
// stands (the one after it would be of its square).
template <class Step>
bool newtonOnT(double start, Step&& step, double& T) {
  double t = start;
  for (int k = 0; k < kMostIterations; ++k) {
    const double dT = step(t);
    if (!std::isfinite(dT)) return false;
    if (std::fabs(dT) <= kAlongSlopes * t) {
      T = t + dT;
      return true;
    }
    t *= std::exp(limited(dT / t));
  }
  return false;
}

// Two equations r(ln T, ln v) = 0 in the burned gas's temperature and volume,
// by Newton's method on the Jacobian J that `equations(at, r, J)` gives with
// the residuals at the burned gas's state `at` (its slopes in the models'
// own terms where they are had, an ideal gas's where not: the step then
// settles a little slower). The state at the answer is the last one
// evaluated, its step below kSettled.
struct Linear {
  double r1 = 0.0, r2 = 0.0;
  double j11 = 0.0, j12 = 0.0, j21 = 0.0, j22 = 0.0;
};

// The burned gas's state moved by dlnT and dlnv along its slopes at `at`:
// U by Cv dT and (dU/dV)_T = P d (d = dlnn_dlnT), S by Cv dT / T and
// (dS/dV)_T = (dP/dT)_V, n by its two slopes, P = n R T / V; the amounts are
// the state's.
BurnedPoint alongSlopes(const BurnedPoint& at, double dlnT, double dlnv) {
  BurnedPoint moved = at;
  const double d = at.dlnn_dlnT, e = at.dlnn_dlnV;
  const double PV = at.P * at.V;
  moved.T = at.T * std::exp(dlnT);
  moved.V = at.V * std::exp(dlnv);
  moved.U = at.U + (at.Cv * at.T * dlnT + PV * d * dlnv);
  moved.S = at.S + (at.Cv * dlnT + (PV * (1.0 + d) / at.T) * dlnv);
  moved.n_total = at.n_total * (1.0 + (d * dlnT + e * dlnv));
  moved.P = (at.P * (moved.n_total / at.n_total)) * (moved.T / at.T) * (at.V / moved.V);
  return moved;
}

// `settle(at)` once the search ends, with the state it ends on.
template <class Point, class Equations, class Settle>
bool newton2(double& T, double& v, BurnedPoint& at, Point&& point, Equations&& equations, Settle&& settle) {
  for (int k = 0; k < kMostIterations; ++k) {
    if (!point(T, v, at)) return false;
    Linear l;
    if (!equations(at, l)) return false;
    const double det = l.j11 * l.j22 - l.j12 * l.j21;
    const double dlnT = -(l.r1 * l.j22 - l.r2 * l.j12) / det;
    const double dlnv = -(l.j11 * l.r2 - l.j21 * l.r1) / det;
    if (!std::isfinite(dlnT) || !std::isfinite(dlnv)) return false;
    if (std::fabs(dlnT) <= kSettled && std::fabs(dlnv) <= kSettled) return settle(at);
    if (std::fabs(dlnT) <= kAlongSlopes && std::fabs(dlnv) <= kAlongSlopes) {
      at = alongSlopes(at, dlnT, dlnv);
      T = at.T;
      v = at.V;
      return settle(at);
    }
    T *= std::exp(limited(dlnT));
    v *= std::exp(limited(dlnv));
  }
  return false;
}

}  // namespace

void ZoneSolver::startBurned(double& T, double& v, double T_none, double v_none) const {
  if (answer_count_ == 0) {
    T = T_none;
    v = v_none;
    return;
  }
  const Answer& b = answers_[1];
  T = b.T;
  v = b.v;
  if (answer_count_ < 2) return;
  const Answer& a = answers_[0];
  const double span = b.theta - a.theta;
  const double ahead = theta_ - b.theta;
  // Linear in the angle, not far beyond the two answers.
  if (!(span != 0.0) || std::fabs(ahead) > 4.0 * std::fabs(span)) return;
  const double f = ahead / span;
  T = b.T * std::exp(f * std::log(b.T / a.T));
  v = b.v * std::exp(f * std::log(b.v / a.v));
}

void ZoneSolver::keepBurned(double T, double v) {
  last_T_b_ = T;
  last_v_b_ = v;
  if (answer_count_ > 0 && answers_[1].theta == theta_) {
    answers_[1] = {theta_, T, v};
    return;
  }
  answers_[0] = answers_[1];
  answers_[1] = {theta_, T, v};
  answer_count_ = std::min(2, answer_count_ + 1);
}

ZoneSolver::ZoneSolver(const UnburnedCharge& unburned, const BurnedGas& burned)
    : unburned_(unburned), burned_(burned), R_u_(unburned.R()), N_(unburned.amount()) {}

bool ZoneSolver::burnedPoint(double T, double V, BurnedPoint& point) {
  ++burned_calls_;
  const std::optional<BurnedPoint> at = burned_.at(T, V);
  if (!at || !std::isfinite(at->P) || !std::isfinite(at->S) || !std::isfinite(at->U) || !(at->Cv > 0.0)) return false;
  point = *at;
  return true;
}

// T where the whole charge unburned holds U.
bool ZoneSolver::unburnedOfEnergy(double U, double& T) {
  const double start = last_T_u_ > 0.0 ? last_T_u_ : 300.0;
  if (!newtonOnT(start, [&](double t) { return -(unburned_.U(t) - U) / unburned_.Cv(t); }, T)) return false;
  last_T_u_ = T;
  return true;
}

bool ZoneSolver::unburnedOnEntropy(double sigma_u, double V, double& T) {
  const double start = last_T_m_ > 0.0 ? last_T_m_ : (last_T_u_ > 0.0 ? last_T_u_ : 300.0);
  if (!newtonOnT(start, [&](double t) { return -(unburned_.S(t, V) - sigma_u) / (unburned_.Cv(t) / t); }, T))
    return false;
  last_T_m_ = T;
  return true;
}

bool ZoneSolver::unburnedAtPressure(double sigma_u, double P, double& T) {
  const double start = last_T_u_ > 0.0 ? last_T_u_ : 300.0;
  const double NR = N_ * R_u_;
  const auto step = [&](double t) { return -(unburned_.S(t, NR * t / P) - sigma_u) / ((unburned_.Cv(t) + NR) / t); };
  if (!newtonOnT(start, step, T)) return false;
  last_T_u_ = T;
  return true;
}

ZoneStates ZoneSolver::unburnedAt(double U, double V) {
  ZoneStates z;
  z.V = V;
  if (!unburnedOfEnergy(U, z.T_u)) return z;
  z.v_u = V;
  z.P = N_ * R_u_ * z.T_u / V;
  z.found = true;
  return z;
}

bool ZoneSolver::burnedOfEnergy(double U, double V, BurnedPoint& point) {
  double T = 0.0, v = 0.0;
  startBurned(T, v, 2000.0, V);
  for (int k = 0;; ++k) {
    if (k == kMostIterations || !burnedPoint(T, V, point)) return false;
    const double step = -(point.U - U) / point.Cv;
    if (std::fabs(step) <= kSettled * T) break;
    T *= std::exp(limited(step / T));
  }
  keepBurned(T, V);
  return true;
}

ZoneStates ZoneSolver::burnedAt(double U, double sigma_u, double V) {
  ZoneStates z;
  z.V = V;
  z.x_b = 1.0;
  z.x_u = 0.0;
  z.burned_present = true;
  if (!burnedOfEnergy(U, V, z.burned)) return z;
  z.P = z.burned.P;
  if (!unburnedAtPressure(sigma_u, z.P, z.T_u)) return z;
  z.v_u = N_ * R_u_ * z.T_u / z.P;
  z.found = true;
  return z;
}

bool ZoneSolver::burnAtVolume(double T_u, double V, BurnedPoint& point) {
  return burnedOfEnergy(unburned_.U(T_u), V, point);
}

bool ZoneSolver::burnAtPressure(double T_u, double P, BurnedPoint& point) {
  const double H = unburned_.U(T_u) + N_ * R_u_ * T_u;
  double T = last_T_b_ > 0.0 ? last_T_b_ : T_u + 2000.0;
  double v = N_ * R_u_ * T / P;
  const bool ok = newton2(T, v, point, [&](double t, double vb, BurnedPoint& at) { return burnedPoint(t, vb, at); },
                          [&](const BurnedPoint& at, Linear& l) {
                            const double nRT = at.P * at.V;
                            const double d = at.dlnn_dlnT;
                            // H's slopes in ln T and ln v, and P's.
                            l.r1 = (at.U + at.P * at.V - H) / nRT;
                            l.r2 = (at.P - P) / P;
                            l.j11 = at.Cv * at.T / nRT + (1.0 + d);
                            const double e = at.dlnn_dlnV;
                            l.j12 = d + e;
                            l.j21 = (1.0 + d) * at.P / P;
                            l.j22 = (e - 1.0) * at.P / P;
                            return true;
                          },
                          [](const BurnedPoint&) { return true; });
  if (!ok) return false;
  keepBurned(point.T, point.V);
  return true;
}

ZoneStates ZoneSolver::bothZones(double x_b, double x_u, double V) {
  ZoneStates z;
  z.V = V;
  z.x_b = x_b;
  z.x_u = x_u;
  z.burned_present = true;
  return z;
}

void ZoneSolver::settle(ZoneStates& z, double T, double v) {
  keepBurned(T, v);
  z.P = z.burned.P;
  z.found = true;
}

ZoneStates ZoneSolver::onBurnedEntropy(double U, double sigma_b, double x_b, double x_u, double V) {
  ZoneStates z = bothZones(x_b, x_u, V);
  double T = 0.0, v = 0.0;
  startBurned(T, v, 2500.0, V);
  const double NR = N_ * R_u_;
  const bool ok = newton2(T, v, z.burned, [&](double t, double vb, BurnedPoint& at) { return burnedPoint(t, vb, at); },
                          [&](const BurnedPoint& at, Linear& l) {
                            // The unburned zone holds the rest of the energy.
                            if (!unburnedOfEnergy((U - x_b * at.U) / x_u, z.T_u)) return false;
                            const double P = at.P;
                            const double nR = at.P * at.V / at.T;
                            const double d = at.dlnn_dlnT;
                            const double cv_u = unburned_.Cv(z.T_u);
                            z.v_u = NR * z.T_u / P;
                            const double dTu_dlnT = -x_b * at.Cv * at.T / (x_u * cv_u);
                            const double dTu_dlnv = -x_b * P * at.V * d / (x_u * cv_u);
                            l.r1 = (at.S - sigma_b) / nR;
                            l.r2 = ((x_u * z.v_u + x_b * at.V) - V) / V;
                            l.j11 = at.Cv / nR;
                            l.j12 = 1.0 + d;
                            l.j21 = x_u * z.v_u * (dTu_dlnT / z.T_u - (1.0 + d)) / V;
                            l.j22 = (x_u * z.v_u * (dTu_dlnv / z.T_u + (1.0 - at.dlnn_dlnV)) + x_b * at.V) / V;
                            return true;
                          },
                          [&](const BurnedPoint& at) {
                            if (!unburnedOfEnergy((U - x_b * at.U) / x_u, z.T_u)) return false;
                            z.v_u = NR * z.T_u / at.P;
                            return true;
                          });
  if (ok) settle(z, T, v);
  return z;
}

ZoneStates ZoneSolver::onUnburnedEntropy(double U, double sigma_u, double x_b, double x_u, double V) {
  ZoneStates z = bothZones(x_b, x_u, V);
  double T = 0.0, v = 0.0;
  startBurned(T, v, 2500.0, V);
  const double NR = N_ * R_u_;
  const bool ok = newton2(T, v, z.burned, [&](double t, double vb, BurnedPoint& at) { return burnedPoint(t, vb, at); },
                          [&](const BurnedPoint& at, Linear& l) {
                            const double P = at.P;
                            if (!unburnedAtPressure(sigma_u, P, z.T_u)) return false;
                            const double nR = at.P * at.V / at.T;
                            const double d = at.dlnn_dlnT;
                            const double cv_u = unburned_.Cv(z.T_u);
                            const double gamma = (cv_u + NR) / cv_u;
                            const double dTu_dlnP = z.T_u * NR / (cv_u + NR);
                            z.v_u = NR * z.T_u / P;
                            const double scale = nR * at.T;
                            l.r1 = ((x_b * at.U + x_u * unburned_.U(z.T_u)) - U) / scale;
                            l.r2 = ((x_u * z.v_u + x_b * at.V) - V) / V;
                            l.j11 = (x_b * at.Cv * at.T + x_u * cv_u * dTu_dlnP * (1.0 + d)) / scale;
                            const double e = at.dlnn_dlnV;
                            l.j12 = (x_b * P * at.V * d + x_u * cv_u * dTu_dlnP * (e - 1.0)) / scale;
                            l.j21 = -x_u * z.v_u / gamma * (1.0 + d) / V;
                            l.j22 = (x_u * z.v_u / gamma * (1.0 - e) + x_b * at.V) / V;
                            return true;
                          },
                          [&](const BurnedPoint& at) {
                            if (!unburnedAtPressure(sigma_u, at.P, z.T_u)) return false;
                            z.v_u = NR * z.T_u / at.P;
                            return true;
                          });
  if (ok) settle(z, T, v);
  return z;
}

}  // namespace adiabat::cylinder
