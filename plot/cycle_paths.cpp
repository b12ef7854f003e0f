/*
 * Computes the curves that the P-V and T-s diagrams draw: an ideal cycle from its compression law
 * and stored expansion, an engine cycle from its path by crank angle, and the air-standard cycle
 * beside either. airCycle solves the air-standard states for both of its curves. A cycle that
 * cannot be drawn gives an empty path, which callers must test for. The corners are indices into
 * the points, so they must follow any change in how many points are laid down.
 */
#include <algorithm>
#include <cmath>

#include "chemistry/species.h"
#include "plot/pv.h"

namespace adiabat {

namespace {

// The air-standard cycle's heat capacity ratio, and its curves' points.
constexpr double kAirGamma = 1.4;
constexpr int kAirPoints = 40;

bool drawable(const PvCycle& cycle) { return cycle.valid && !cycle.expansion.empty(); }

// The air-standard cycle's states: 1, 2 (isentropic), 3 (the heat taken) and
// the volume where its expansion starts.
struct AirCycle {
  double n, V1, V2, P1, T1, P2, T2, P3, T3, V3;
  bool constant_pressure;
};

// Solves the states from P1, T1, the volumes and the heat; false when there is no such cycle. The
// tests are written !(x > 0) so that NaN is refused too. For r = 8, T2 is 8^0.4 = 2.30 times T1
// and P2 is 8^1.4 = 18.4 times P1.
bool airCycle(const PvCycle& cycle, AirCycle& air) {
  if (!(drawable(cycle) || drawableEngine(cycle)) || !(cycle.heat > 0.0) || !(cycle.T1 > 0.0)) return false;
  air.V1 = cycle.V1;
  air.V2 = cycle.V2;
  air.P1 = cycle.P1;
  air.T1 = cycle.T1;
  air.n = (cycle.P1 * cycle.V1) / (R * cycle.T1);
  const double r = cycle.V1 / cycle.V2;
  air.P2 = cycle.P1 * std::pow(r, kAirGamma);
  air.T2 = cycle.T1 * std::pow(r, kAirGamma - 1.0);
  air.constant_pressure = cycle.constant_pressure;
  // Per mole: cv is R / 0.4 = 2.5 R, and at constant pressure cv + R is 3.5 R.
  const double cv = R / (kAirGamma - 1.0);
  if (cycle.constant_pressure) {
    air.T3 = air.T2 + cycle.heat / (air.n * (cv + R));
    air.P3 = air.P2;
    air.V3 = air.V2 * (air.T3 / air.T2);
  } else {
    air.T3 = air.T2 + cycle.heat / (air.n * cv);
    air.P3 = air.P2 * (air.T3 / air.T2);
    air.V3 = air.V2;
  }
  // At constant pressure much heat can push V3 past V1, which leaves no room for an expansion.
  return std::isfinite(air.T3) && std::isfinite(air.P3) && air.V3 < air.V1;
}

}  // namespace

std::vector<std::pair<double, double>> pvPath(const PvCycle& cycle, int compression_points) {
  std::vector<std::pair<double, double>> path;
  if (!drawable(cycle)) return path;
  const int count = std::max(compression_points, 2);
  path.reserve(static_cast<std::size_t>(count) + cycle.expansion.size() + 2);
  // Compression, P V^k constant, from V1 down to V2: evenly in ln V.
  const double log_ratio = std::log(cycle.V1 / cycle.V2);
  // The last point is V2 and P2 themselves, so that rounding in exp and pow leaves no gap before
  // combustion.
  for (int i = 0; i < count; ++i) {
    const double V = i == count - 1 ? cycle.V2 : cycle.V1 * std::exp(-log_ratio * i / (count - 1));
    const double P = i == count - 1 ? cycle.P2 : cycle.P1 * std::pow(cycle.V1 / V, cycle.compression_index);
    path.emplace_back(V / cycle.V2, displayBar(P));
  }
  // Combustion to state 3, the expansion to state 4, and the blow-down to state 1.
  for (const PvPoint& point : cycle.expansion) path.emplace_back(point.V / cycle.V2, displayBar(point.P));
  path.emplace_back(cycle.V1 / cycle.V2, displayBar(cycle.P1));
  return path;
}

CyclePath airStandardPv(const PvCycle& cycle) {
  CyclePath path;
  AirCycle air;
  if (!airCycle(cycle, air)) return path;
  const double log_ratio = std::log(air.V1 / air.V2);
  for (int i = 0; i < kAirPoints; ++i) {
    const double V = i == kAirPoints - 1 ? air.V2 : air.V1 * std::exp(-log_ratio * i / (kAirPoints - 1));
    path.points.emplace_back(V / air.V2, displayBar(air.P1 * std::pow(air.V1 / V, kAirGamma)));
  }
  path.corners[1] = path.points.size() - 1;
  // State 3 is the next point to be added. The straight line from point 39 to point 40 is the heat
  // taken, upright at constant volume and level at constant pressure.
  path.corners[2] = path.points.size();
  const double log_expansion = std::log(air.V1 / air.V3);
  for (int i = 0; i < kAirPoints; ++i) {
    const double V = i == kAirPoints - 1 ? air.V1 : air.V3 * std::exp(log_expansion * i / (kAirPoints - 1));
    path.points.emplace_back(V / air.V2, displayBar(air.P3 * std::pow(air.V3 / V, kAirGamma)));
  }
  path.corners[3] = path.points.size() - 1;
  return path;
}

bool drawableEngine(const PvCycle& cycle) {
  return cycle.engine && cycle.valid && cycle.engine_path.size() >= 2 && cycle.V1 > 0.0 && cycle.V2 > 0.0 &&
         cycle.V1 / cycle.V2 > 1.0;
}

CyclePath enginePvPath(const PvCycle& cycle, bool cm3) {
  CyclePath path;
  path.engine = true;
  if (!drawableEngine(cycle)) return path;
  // The path's first volume is taken as V1, so dividing it by r gives the clearance volume.
  const double clearance = cycle.engine_path.front().V / (cycle.V1 / cycle.V2);
  std::size_t start = 0, peak = 0;
  bool started = false;
  for (std::size_t i = 0; i < cycle.engine_path.size(); ++i) {
    const EnginePvPoint& point = cycle.engine_path[i];
    path.points.emplace_back(cm3 ? point.V * 1e6 : point.V / clearance, displayBar(point.P));
    if (point.P > cycle.engine_path[peak].P) peak = i;
    if (!started && point.theta >= cycle.burn_start) {
      start = i;
      started = true;
    }
  }
  // With no point at or after the burn start, its corner falls back on the peak and so stays
  // within the path.
  path.corners = {0, started ? start : peak, peak, path.points.size() - 1};
  return path;
}

CyclePath airStandardTs(const PvCycle& cycle, double s1) {
  CyclePath path;
  AirCycle air;
  if (!airCycle(cycle, air) || !(cycle.charge_mass > 0.0)) return path;
  const double cv = R / (kAirGamma - 1.0), heat_capacity = air.constant_pressure ? cv + R : cv;
  // Turns molar heat capacities into those per unit mass of the charge.
  const double per_kg = air.n / cycle.charge_mass;
  path.points.emplace_back(s1, air.T1);
  path.points.emplace_back(s1, air.T2);
  path.corners[1] = 1;
  // The heat taken at constant volume (or pressure): s rises by c ln(T/T2).
  for (int i = 1; i < kAirPoints; ++i) {
    const double T = air.T2 + (air.T3 - air.T2) * (static_cast<double>(i) / (kAirPoints - 1));
    path.points.emplace_back(s1 + per_kg * heat_capacity * std::log(T / air.T2), T);
  }
  path.corners[2] = path.points.size() - 1;
  const double s3 = path.points.back().first;
  const double T4 = air.T3 * std::pow(air.V3 / air.V1, kAirGamma - 1.0);
  path.points.emplace_back(s3, T4);
  path.corners[3] = path.points.size() - 1;
  // The heat given up at V1, back to state 1.
  for (int i = 1; i < kAirPoints; ++i) {
    // The loop starts at 1 as state 4 is already there, and ends at T1, where the logarithm is
    // zero and s is s1 again.
    const double T = T4 + (air.T1 - T4) * (static_cast<double>(i) / (kAirPoints - 1));
    path.points.emplace_back(s1 + per_kg * cv * std::log(T / air.T1), T);
  }
  return path;
}

}  // namespace adiabat
