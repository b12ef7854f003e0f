#include "kinetics/nitric_oxide.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "model/model.h"

namespace adiabat::kinetics {

using equilibrium::Amounts;
using equilibrium::Equilibrium;
using equilibrium::ExpansionPath;
using equilibrium::Status;
namespace eq = equilibrium;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTraceStep = 5.0;  // degrees between the trace's rows

// The grid: nodes kNodeStep apart at top dead centre, the step growing by
// itself every kStepGrowth degrees as the gas cools and the chemistry slows,
// and every multiple of kTraceStep a node.
constexpr double kNodeStep = 2.5;
constexpr double kStepGrowth = 30.0;
// Integration steps between two nodes: enough that NO relaxes by at most
// kRelaxationsPerStep in one (counting up to kMaxRelaxationsPerNode over the
// interval), and that the rate's coefficients change by at most
// kLogChangePerStep in ln, weighted by how much the amount can move over the
// interval (the square root of its relative change, up to 1: the changes of
// a frozen amount's coefficients matter little); at least kSubsteps where
// the amount moves by more than kMoving of itself, else at least one.
constexpr int kSubsteps = 4;
constexpr double kLogChangePerStep = 0.07;
constexpr double kRelaxationsPerStep = 0.5;
constexpr double kMaxRelaxationsPerNode = 16.0;
constexpr double kMoving = 0.01;

// The isentrope's states: Newton steps on T, the last of them (below
// kLinearStep of T) taken along the solution's slope; more than
// kIsentropeSteps hand the state to the safeguarded search.
constexpr double kLinearStep = 2e-4;
constexpr int kIsentropeSteps = 6;

double radians(double deg) { return deg * (kPi / 180.0); }

Amounts reaction(int a, int b, int c, int d) {  // a + b = c + d
  Amounts nu{};
  nu[a] -= 1.0;
  nu[b] -= 1.0;
  nu[c] += 1.0;
  nu[d] += 1.0;
  return nu;
}

// ln of a positive coefficient; one that has underflowed counts as the least normal double.
double logOf(double x) { return std::log(std::max(x, DBL_MIN)); }

// The rate's coefficients and V at theta, interpolated between the nodes:
// on each interval [i, i + 1] a cubic in theta through the four nodes around
// it (fewer when the path has fewer), on ln of each, in Newton's form.
struct Interpolated {
  NoRateCoefficients k;
  double V = 0.0;
};

struct Piece {
  std::array<double, 3> theta{};  // the first three nodes' angles
  // Divided differences of ln a, ln B, ln C, ln k1r and ln V, lowest order first.
  std::array<std::array<double, 4>, 5> difference{};

  Interpolated at(double t) const {
    const double d0 = t - theta[0], d1 = t - theta[1], d2 = t - theta[2];
    std::array<double, 5> v{};
    for (int q = 0; q < 5; ++q) {
      const std::array<double, 4>& c = difference[q];
      v[q] = c[0] + d0 * (c[1] + d1 * (c[2] + d2 * c[3]));
    }
    Interpolated out;
    out.k.a = std::exp(v[0]);
    out.k.B = std::exp(v[1]);
    out.k.C = std::exp(v[2]);
    out.k.k1r = std::exp(v[3]);
    out.V = std::exp(v[4]);
    return out;
  }
};

Piece pieceOf(const std::vector<CrankNode>& nodes, int i) {
  const int count = static_cast<int>(nodes.size());
  const int width = std::min(4, count);
  const int first = std::max(0, std::min(i - 1, count - width));
  std::array<double, 4> t{};
  for (int p = 0; p < 4; ++p) t[p] = nodes[first + std::min(p, width - 1)].theta;
  Piece piece;
  for (int p = 0; p < 3; ++p) piece.theta[p] = t[p];
  for (int q = 0; q < 5; ++q) {
    std::array<double, 4>& c = piece.difference[q];
    for (int p = 0; p < width; ++p) {
      const CrankNode& node = nodes[first + p];
      c[p] = q < 4 ? node.log_rate[q] : std::log(node.V);
    }
    for (int k = 1; k < width; ++k)
      for (int m = width - 1; m >= k; --m) c[m] = (c[m] - c[m - 1]) / (t[m] - t[m - k]);
  }
  return piece;
}

// The amount Y (kmol) that solves Y = rhs + beta dY/dtheta(Y), beta in
// degrees, at the state `at` and s seconds per degree. With c = Y / q,
// q = 1000 V, it is the quadratic
//   k1r (1 + 2 b B) c^2 + (C - rho k1r) c - C (rho + 2 b a) = 0,
// b = beta s, rho = rhs / q; its larger root, never below 0.
double implicitStage(const Interpolated& at, double s, double beta, double rhs) {
  const NoRateCoefficients& k = at.k;
  const double q = 1000.0 * at.V;
  const double b = beta * s;
  const double rho = rhs / q;
  const double A = k.k1r * (1.0 + 2.0 * b * k.B);
  const double Bq = k.C - rho * k.k1r;
  const double Cq = -k.C * (rho + 2.0 * b * k.a);
  const double root = std::sqrt(std::max(Bq * Bq - 4.0 * A * Cq, 0.0));
  const double c = Bq > 0.0 ? -2.0 * Cq / (Bq + root) : (-Bq + root) / (2.0 * A);
  return std::max(c, 0.0) * q;
}

// kmol/s of NO at node a with n kmol of it.
double rateAt(const CrankNode& a, double n) {
  const NoRateCoefficients k{std::exp(a.log_rate[0]), std::exp(a.log_rate[1]), std::exp(a.log_rate[2]),
                             std::exp(a.log_rate[3])};
  const double q = 1000.0 * a.V;
  return noRate(k, n / q) * q;
}

// Integration steps from node a to b at s seconds per degree, n kmol of NO at a.
int substepsBetween(const CrankNode& a, const CrankNode& b, double s, double n, int refinement) {
  double change = 0.0;
  for (int q = 0; q < 4; ++q) change = std::max(change, std::fabs(b.log_rate[q] - a.log_rate[q]));
  const double seconds = (b.theta - a.theta) * s;
  const double relaxations = std::max(a.relaxation, b.relaxation) * seconds;
  // The amount's relative change over the interval at the faster of the ends' rates.
  const double moved = n > 0.0 ? std::max(std::fabs(rateAt(a, n)), std::fabs(rateAt(b, n))) * seconds / n : 1.0;
  const double weight = std::min(1.0, std::sqrt(moved / kMoving));
  const double by_change = std::ceil(change / kLogChangePerStep * weight);
  const double by_relaxation = std::ceil(std::min(relaxations, kMaxRelaxationsPerNode) / kRelaxationsPerStep);
  const int least = relaxations > kMoving || moved > kMoving ? kSubsteps : 1;
  return refinement * std::max(least, static_cast<int>(std::max(by_change, by_relaxation)));
}

// The angle between nodes a and b at which the amount, na at a and nb at b,
// passes `edge` (between the two): on the cubic through the amounts and
// their slopes at both ends, by bisection to the last bits of the interval.
double crossing(const CrankNode& a, const CrankNode& b, double na, double nb, double s, double edge) {
  const double h = b.theta - a.theta;
  const double ma = rateAt(a, na) * s * h, mb = rateAt(b, nb) * s * h;  // kmol per interval
  const auto amount = [&](double u) {
    const double u2 = u * u, u3 = u2 * u;
    return (2.0 * u3 - 3.0 * u2 + 1.0) * na + (u3 - 2.0 * u2 + u) * ma + (3.0 * u2 - 2.0 * u3) * nb + (u3 - u2) * mb;
  };
  const bool above = na > edge;
  double lo = 0.0, hi = 1.0;
  for (int k = 0; k < 60; ++k) {
    const double u = 0.5 * (lo + hi);
    if ((amount(u) > edge) == above)
      lo = u;
    else
      hi = u;
  }
  return a.theta + h * (0.5 * (lo + hi));
}

// The isentrope's temperature at V extrapolated from the last nodes: ln T
// against ln V through up to three of them, or from state 3 alone an index
// of about 1.25.
double guessTemperature(const std::vector<CrankNode>& nodes, double V) {
  const int count = static_cast<int>(nodes.size());
  const int width = std::min(3, count);
  if (width == 1) return nodes[0].T * std::pow(nodes[0].V / V, 0.25);
  const double x = std::log(V);
  double sum = 0.0;
  for (int p = count - width; p < count; ++p) {
    double weight = 1.0;
    for (int m = count - width; m < count; ++m) {
      if (m == p) continue;
      weight *= (x - std::log(nodes[m].V)) / (std::log(nodes[p].V) - std::log(nodes[m].V));
    }
    sum += weight * std::log(nodes[p].T);
  }
  return std::exp(sum);
}

// The state at V on the shifting isentrope S = S3 by Newton steps on T from
// T, each equilibrium started from the last solution `solved` (which it then
// replaces). The last step, once below kLinearStep of T, is taken along the
// solution's shift with T at constant V instead of by another solve: `state`
// has the moved T, amounts and P (the rest are the solution's). false
// when a solve fails or the steps do not settle: the caller then searches
// with safeguards.
bool followIsentrope(const ExpansionPath& shifting, const eq::ElementAmounts& b, double V, double T,
                     Equilibrium& solved, Equilibrium& state) {
  for (int step = 0; step < kIsentropeSteps; ++step) {
    if (!(T >= eq::kTmin && T <= eq::kTmax)) return false;
    eq::Potentials start = eq::predictedPotentials(solved, T);
    if (solved.dpotentials_dlnV_set) {
      const double dlnV = std::log(V / solved.V);
      for (int e = 0; e < eq::kElementCount; ++e) start.pi[e] += solved.dpotentials_dlnV[e] * dlnV;
    }
    const Equilibrium gas = eq::equilibriumTV(b, T, V, &start);
    if (!gas.ok() || !gas.dpotentials_dT.set || !(gas.Cv > 0.0)) return false;
    solved = gas;
    const double dT = (shifting.S3 - gas.S) * gas.T / gas.Cv;  // (dS/dT)_V = Cv/T
    if (std::fabs(dT) <= kLinearStep * T) {
      state = gas;
      state.T = T + dT;
      for (int j = 0; j < eq::kSpeciesCount; ++j)
        if (gas.n[j] > 0.0) state.n[j] = gas.n[j] * std::exp(gas.dn_dT[j] / gas.n[j] * dT);
      state.n_total = eq::totalAmount(state.n);
      state.P = state.n_total * eq::kR * state.T / V;
      return true;
    }
    T += dT;
  }
  return false;
}

}  // namespace

// ---- The engine ----------------------------------------------------------------

double Engine::rodRatio() const { return rod_mm / (stroke_mm / 2.0); }

double Engine::displacement() const {
  const double bore = bore_mm * 1e-3, stroke = stroke_mm * 1e-3;
  return kPi / 4.0 * (bore * bore) * stroke;
}

double cylinderVolume(double theta_deg, double V2, double r, double rod_ratio) {
  const double t = radians(theta_deg);
  const double s = std::sin(t);
  return V2 * (1.0 + (r - 1.0) / 2.0 * (rod_ratio + 1.0 - std::cos(t) - std::sqrt(rod_ratio * rod_ratio - s * s)));
}

double crankAngleAt(double V, double V2, double r, double rod_ratio) {
  // u = cos theta + sqrt(Rc^2 - sin^2 theta) gives cos theta = (u^2 - Rc^2 + 1) / (2 u).
  const double u = rod_ratio + 1.0 - (V / V2 - 1.0) * 2.0 / (r - 1.0);
  const double c = (u * u - rod_ratio * rod_ratio + 1.0) / (2.0 * u);
  return std::acos(std::min(1.0, std::max(-1.0, c))) * (180.0 / kPi);
}

// ---- The rate ------------------------------------------------------------------

ZeldovichConstants zeldovichConstants(double T) {
  ZeldovichConstants k;
  k.k1f = single(7.6e13f) * std::exp(-38000.0 / T);
  k.k2f = single(6.4e9f) * T * std::exp(-3150.0 / T);
  k.k3f = single(4.1e13f);
  k.k1r = k.k1f / std::exp(eq::lnK(reaction(eq::kN2, eq::kO, eq::kNO, eq::kN), T));
  k.k2r = k.k2f / std::exp(eq::lnK(reaction(eq::kN, eq::kO2, eq::kNO, eq::kO), T));
  k.k3r = k.k3f / std::exp(eq::lnK(reaction(eq::kN, eq::kOH, eq::kNO, eq::kH), T));
  return k;
}

NoRateCoefficients noRateCoefficients(const Equilibrium& gas) {
  const ZeldovichConstants k = zeldovichConstants(gas.T);
  const auto c = [&](int j) { return concentration(gas.n[j], gas.V); };
  NoRateCoefficients out;
  out.a = k.k1f * c(eq::kO) * c(eq::kN2);
  out.B = k.k2r * c(eq::kO) + k.k3r * c(eq::kH);
  out.C = k.k2f * c(eq::kO2) + k.k3f * c(eq::kOH);
  out.k1r = k.k1r;
  return out;
}

double noRate(const NoRateCoefficients& k, double no) {
  return 2.0 * (k.a * k.C - k.k1r * k.B * (no * no)) / (k.C + k.k1r * no);
}

// ---- The path ------------------------------------------------------------------

CrankNode crankNode(double theta, const Equilibrium& gas) {
  CrankNode node;
  node.theta = theta;
  node.V = gas.V;
  node.T = gas.T;
  node.n_total = gas.n_total;
  node.n_O = gas.n[eq::kO];
  node.n_OH = gas.n[eq::kOH];
  node.n_H = gas.n[eq::kH];
  node.n_NO_equilibrium = gas.n[eq::kNO];
  const NoRateCoefficients k = noRateCoefficients(gas);
  node.log_rate = {logOf(k.a), logOf(k.B), logOf(k.C), logOf(k.k1r)};
  const double no = concentration(node.n_NO_equilibrium, node.V);
  node.relaxation = 4.0 * k.k1r * k.B * no / (k.C + k.k1r * no);
  return node;
}

CrankPath crankPath(const ExpansionPath& shifting, double V2, double rod_ratio, int refinement) {
  CrankPath path;
  path.V2 = V2;
  path.r = shifting.V4 / V2;
  path.rod_ratio = rod_ratio;
  const Equilibrium& s3 = shifting.state3;
  const double theta3 = s3.V > V2 ? crankAngleAt(s3.V, V2, path.r, rod_ratio) : 0.0;
  path.nodes.reserve(static_cast<size_t>(refinement * 48));
  path.nodes.push_back(crankNode(theta3, s3));
  const eq::ElementAmounts b = eq::elementAmounts(s3.n);
  // The last solution, which starts the next; state 3 at (T, P) gives no
  // shift with T at constant V, so a (T, V) solution there does.
  Equilibrium solved = s3.constant_pressure ? eq::equilibriumTV(b, s3.T, s3.V, &s3.potentials) : s3;
  if (!solved.ok()) {
    path.status = solved.status;
    return path;
  }
  double from = theta3;
  for (int k = 1; k * kTraceStep <= 180.0; ++k) {
    const double to = k * kTraceStep;
    if (to <= from) continue;
    const double middle = 0.5 * (from + to);
    const double step = kNodeStep * (1.0 + middle / kStepGrowth);
    const int pieces = refinement * static_cast<int>(std::ceil((to - from) / step));
    for (int p = 1; p <= pieces; ++p) {
      const double theta = p == pieces ? to : from + (to - from) * p / pieces;
      const double V = theta == 180.0 ? shifting.V4 : cylinderVolume(theta, V2, path.r, rod_ratio);
      Equilibrium state;
      if (!followIsentrope(shifting, b, V, guessTemperature(path.nodes, V), solved, state)) {
        // The safeguarded search where the quick one fails.
        state = eq::expansionState(shifting, V, &solved);
        if (!state.ok()) {
          path.status = state.status;
          return path;
        }
        solved = state;
      }
      path.nodes.push_back(crankNode(theta, state));
    }
    from = to;
  }
  path.refinement = refinement;
  path.status = Status::converged;
  return path;
}

// ---- NO at one speed -------------------------------------------------------------

NitricOxide nitricOxide(const CrankPath& path, double rpm) {
  NitricOxide out;
  out.rpm = rpm;
  out.status = path.status;
  if (path.status != Status::converged || path.nodes.empty()) return out;
  const std::vector<CrankNode>& nodes = path.nodes;
  const int count = static_cast<int>(nodes.size());
  const double s = secondsPerDegree(rpm);
  // Alexander's two-stage rule: L-stable, stiffly accurate, second order.
  const double gamma = 1.0 - std::sqrt(2.0) / 2.0;
  out.n.assign(nodes.size(), 0.0);
  double n = 0.0;
  for (int i = 0; i + 1 < count; ++i) {
    const Piece piece = pieceOf(nodes, i);
    const int substeps = substepsBetween(nodes[i], nodes[i + 1], s, n, path.refinement);
    const double h = (nodes[i + 1].theta - nodes[i].theta) / substeps;
    for (int m = 0; m < substeps; ++m) {
      const double theta = nodes[i].theta + h * m;
      const double Y1 = implicitStage(piece.at(theta + gamma * h), s, gamma * h, n);
      const double rhs = n + (1.0 - gamma) / gamma * (Y1 - n);
      const double end = m + 1 == substeps ? nodes[i + 1].theta : theta + h;
      n = implicitStage(piece.at(end), s, gamma * h, rhs);
    }
    out.n[i + 1] = n;
  }
  const CrankNode& bdc = nodes.back();
  out.n_exhaust = n;
  out.ppm_exhaust = n / bdc.n_total * 1e6;
  // The last node outside 1 % of the final amount, and the crossing after it.
  out.freeze_deg = nodes.front().theta;
  const double band = 0.01 * n;
  for (int i = count - 2; i >= 0; --i) {
    const double off = out.n[i] - n;
    if (std::fabs(off) > band) {
      out.freeze_deg = crossing(nodes[i], nodes[i + 1], out.n[i], out.n[i + 1], s, off > 0.0 ? n + band : n - band);
      break;
    }
  }
  out.status = Status::converged;
  return out;
}

double no2MolarMass() { return single(46.0055f); }

double noxGramsPerKWh(double n_no, double W) { return n_no * no2MolarMass() * 1000.0 / (W / 3.6e6); }

// ---- NO of a row of the cycle -------------------------------------------------------

NoxRow noxRow(const ExpansionPath& shifting, double V2, double r, const Engine& engine, double W) {
  NoxRow row;
  row.W = W;
  row.displacement = engine.displacement();
  const Equilibrium& s3 = shifting.state3;
  const double rod_ratio = engine.rodRatio();
  if (!s3.ok()) {
    row.status = s3.status;
    row.note = std::string("NO not computed: no state 3 (") + eq::statusText(s3.status) + ")";
    return row;
  }
  row.NO_ppm = s3.n[eq::kNO] / s3.n_total * 1e6;
  const bool engine_ok = std::isfinite(rod_ratio) && rod_ratio > 1.0 && engine.rpm > 0.0 && std::isfinite(engine.rpm);
  const bool volumes_ok = V2 > 0.0 && std::isfinite(V2) && r > 1.0 && std::isfinite(r) &&
                          std::fabs(shifting.V4 - r * V2) <= 1e-9 * shifting.V4;
  if (!engine_ok || !volumes_ok) {
    row.status = Status::noSolution;
    row.note = engine_ok ? "NO not computed: the expansion does not end at r V2"
                         : "NO not computed: no engine of this rod, stroke and speed";
    return row;
  }
  if (!(s3.V < shifting.V4)) {
    row.status = Status::noSolution;
    row.note = "NO not computed: state 3 is at or past bottom dead centre (V3 >= V1), no expansion stroke";
    return row;
  }
  row.path = crankPath(shifting, V2, rod_ratio);
  row.status = row.path.status;
  if (row.status != Status::converged) {
    row.note = std::string("NO not computed: ") + eq::statusText(row.status) + " on the expansion stroke";
    return row;
  }
  row.at_engine_speed = noxAtSpeed(row, engine.rpm);
  return row;
}

NoxFigures noxAtSpeed(const NoxRow& row, double rpm) {
  NoxFigures out;
  out.rpm = rpm;
  out.status = row.status;
  if (row.status != Status::converged) {
    out.note = row.note;
    return out;
  }
  if (!(rpm > 0.0) || !std::isfinite(rpm)) {
    out.status = Status::noSolution;
    out.note = "NO not computed: no engine speed";
    return out;
  }
  out.no = nitricOxide(row.path, rpm);
  out.status = out.no.status;
  out.NO_exhaust_ppm = out.no.ppm_exhaust;
  out.NO_freeze_deg = out.no.freeze_deg;
  if (row.W > 0.0 && std::isfinite(row.W))
    out.NOx_g_per_kWh = noxGramsPerKWh(out.no.n_exhaust, row.W);
  else
    out.note = "NOx per kWh not computed: the cycle gives no work";
  return out;
}

// ---- The trace ---------------------------------------------------------------------

std::vector<NoTraceRow> noTrace(const CrankPath& path, const NitricOxide& no) {
  std::vector<NoTraceRow> rows;
  for (size_t i = 0; i < path.nodes.size() && i < no.n.size(); ++i) {
    const CrankNode& node = path.nodes[i];
    if (i > 0 && std::fmod(node.theta, kTraceStep) != 0.0) continue;
    const double ppm = 1e6 / node.n_total;
    rows.push_back({node.theta, node.V, node.T, node.n_O * ppm, node.n_OH * ppm, node.n_H * ppm, no.n[i] * ppm,
                    node.n_NO_equilibrium * ppm});
  }
  return rows;
}

}  // namespace adiabat::kinetics
