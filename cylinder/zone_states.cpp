// The zones' states at one crank angle.
#include "cylinder/zone_states.h"

#include <algorithm>
#include <cmath>

namespace adiabat::cylinder {

namespace {

constexpr int kMostIterations = 60;
// A Newton step below this part of its unknown ends the search.
constexpr double kSettled = 1e-13;
// Steps on ln T and ln V are held to this.
constexpr double kLargestLogStep = 0.5;

double limited(double step) { return std::max(-kLargestLogStep, std::min(kLargestLogStep, step)); }

}  // namespace

ZoneSolver::ZoneSolver(const UnburnedCharge& unburned, const BurnedGas& burned)
    : unburned_(unburned), burned_(burned), R_u_(unburned.R()), N_(unburned.amount()) {}

bool ZoneSolver::burnedAt(double T, double V, BurnedPoint& point) {
  ++burned_calls_;
  const std::optional<BurnedPoint> at = burned_.at(T, V);
  if (!at || !std::isfinite(at->P) || !std::isfinite(at->S) || !std::isfinite(at->U) || !(at->Cv > 0.0)) return false;
  point = *at;
  return true;
}

bool ZoneSolver::unburnedAtVolume(double sigma_u, double V, double& T) {
  double t = last_T_u_ > 0.0 ? last_T_u_ : 300.0;
  for (int k = 0; k < kMostIterations; ++k) {
    const double f = unburned_.S(t, V) - sigma_u;
    const double step = -f / (unburned_.Cv(t) / t);
    if (!std::isfinite(step)) return false;
    const double next = t * std::exp(limited(step / t));
    if (std::fabs(next - t) <= kSettled * t) {
      T = last_T_u_ = next;
      return true;
    }
    t = next;
  }
  return false;
}

bool ZoneSolver::unburnedAtPressure(double sigma_u, double P, double& T) {
  double t = last_T_u_ > 0.0 ? last_T_u_ : 300.0;
  const double NR = N_ * R_u_;
  for (int k = 0; k < kMostIterations; ++k) {
    const double f = unburned_.S(t, NR * t / P) - sigma_u;
    const double step = -f / ((unburned_.Cv(t) + NR) / t);
    if (!std::isfinite(step)) return false;
    const double next = t * std::exp(limited(step / t));
    if (std::fabs(next - t) <= kSettled * t) {
      T = last_T_u_ = next;
      return true;
    }
    t = next;
  }
  return false;
}

ZoneStates ZoneSolver::unburnedAt(double sigma_u, double V) {
  ZoneStates z;
  z.V = V;
  if (!unburnedAtVolume(sigma_u, V, z.T_u)) return z;
  z.v_u = V;
  z.P = N_ * R_u_ * z.T_u / V;
  z.found = true;
  return z;
}

bool ZoneSolver::burnAtVolume(double T_u, double V, BurnedPoint& point) {
  const double target = unburned_.U(T_u);
  double T = last_T_b_ > 0.0 ? last_T_b_ : T_u + 2000.0;
  BurnedPoint at;
  for (int k = 0; k < kMostIterations; ++k) {
    if (!burnedAt(T, V, at)) return false;
    const double step = -(at.U - target) / at.Cv;
    if (std::fabs(step) <= kSettled * T) {
      point = at;
      last_T_b_ = T;
      last_v_b_ = V;
      return true;
    }
    T = T * std::exp(limited(step / T));
  }
  return false;
}

bool ZoneSolver::burnAtPressure(double T_u, double P, BurnedPoint& point) {
  const double H = unburned_.U(T_u) + N_ * R_u_ * T_u;
  double T = last_T_b_ > 0.0 ? last_T_b_ : T_u + 2000.0;
  double v = N_ * R_u_ * T / P;
  BurnedPoint at;
  for (int k = 0; k < kMostIterations; ++k) {
    if (!burnedAt(T, v, at)) return false;
    const double nRT = at.P * v;
    const double d = at.dlnn_dlnT;
    const double r1 = (at.U + at.P * v - H) / nRT;
    const double r2 = (at.P - P) / P;
    // ln T and ln v: H's slopes (U of an ideal gas does not change with v),
    // and P's.
    const double j11 = at.Cv * T / nRT + (1.0 + d), j12 = 0.0;
    const double j21 = (1.0 + d) * at.P / P, j22 = -at.P / P;
    const double det = j11 * j22 - j12 * j21;
    const double dlnT = -(r1 * j22 - r2 * j12) / det;
    const double dlnv = -(j11 * r2 - j21 * r1) / det;
    if (!std::isfinite(dlnT) || !std::isfinite(dlnv)) return false;
    if (std::fabs(dlnT) <= kSettled && std::fabs(dlnv) <= kSettled) {
      point = at;
      last_T_b_ = T;
      last_v_b_ = v;
      return true;
    }
    T *= std::exp(limited(dlnT));
    v *= std::exp(limited(dlnv));
  }
  return false;
}

ZoneStates ZoneSolver::bothAt(double sigma_u, double sigma_b, double x_b, double x_u, double V) {
  ZoneStates z;
  z.V = V;
  z.x_b = x_b;
  z.x_u = x_u;
  z.burned_present = true;
  double T = last_T_b_ > 0.0 ? last_T_b_ : 2500.0;
  double v = last_v_b_ > 0.0 ? last_v_b_ : V;
  BurnedPoint at;
  const double NR = N_ * R_u_;
  for (int k = 0; k < kMostIterations; ++k) {
    if (!burnedAt(T, v, at)) return z;
    const double P = at.P;
    const double nR = at.P * v / T;
    const double d = at.dlnn_dlnT;
    const double r1 = (at.S - sigma_b) / nR;
    double j11 = at.Cv / nR, j12 = 1.0 + d, j21 = 0.0, j22 = 1.0;
    double r2 = 0.0;
    if (x_u > 0.0) {
      if (!unburnedAtPressure(sigma_u, P, z.T_u)) return z;
      z.v_u = NR * z.T_u / P;
      const double cv_u = unburned_.Cv(z.T_u);
      const double gamma = (cv_u + NR) / cv_u;
      r2 = ((x_u * z.v_u + x_b * v) - V) / V;
      j21 = -x_u * z.v_u * (1.0 + d) / (gamma * V);
      j22 = (x_u * z.v_u / gamma + x_b * v) / V;
    } else {
      r2 = (x_b * v - V) / V;
      j22 = x_b * v / V;
    }
    const double det = j11 * j22 - j12 * j21;
    const double dlnT = -(r1 * j22 - r2 * j12) / det;
    const double dlnv = -(j11 * r2 - j21 * r1) / det;
    if (!std::isfinite(dlnT) || !std::isfinite(dlnv)) return z;
    if (std::fabs(dlnT) <= kSettled && std::fabs(dlnv) <= kSettled) {
      last_T_b_ = T;
      last_v_b_ = v;
      z.P = P;
      z.burned = at;
      if (!(x_u > 0.0)) {
        if (!unburnedAtPressure(sigma_u, P, z.T_u)) return z;
        z.v_u = NR * z.T_u / P;
      }
      z.found = true;
      return z;
    }
    T *= std::exp(limited(dlnT));
    v *= std::exp(limited(dlnv));
  }
  return z;
}

}  // namespace adiabat::cylinder
