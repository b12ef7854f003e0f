// The Zeldovich rate at a gas state and the amount of NO along a path of them.
#include "kinetics/nitric_oxide.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "equilibrium/thermo.h"
#include "model/model.h"

namespace adiabat::kinetics {

using equilibrium::Amounts;
namespace eq = equilibrium;

namespace {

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
// With finite rates at the nodes an interval needs at most about 20,300
// steps (ln of the coefficients within the doubles' range, 1420, over
// kLogChangePerStep) times the refinement; a count beyond this, or not a
// number (a rate that is not finite), refuses the march.
constexpr double kMostSubsteps = 1e6;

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

// The rate's coefficients and V at x, interpolated between the nodes:
// on each interval [i, i + 1] a cubic in x through the four nodes around
// it (fewer when the path has fewer), on ln of each, in Newton's form.
struct Interpolated {
  NoRateCoefficients k;
  double V = 0.0;
};

struct Piece {
  std::array<double, 3> x{};  // the first three nodes' places
  // Divided differences of ln a, ln B, ln C, ln k1r and ln V, lowest order first.
  std::array<std::array<double, 4>, 5> difference{};

  Interpolated at(double t) const {
    const double d0 = t - x[0], d1 = t - x[1], d2 = t - x[2];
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

Piece pieceOf(const std::vector<RateNode>& nodes, int i) {
  const int count = static_cast<int>(nodes.size());
  const int width = std::min(4, count);
  const int first = std::max(0, std::min(i - 1, count - width));
  std::array<double, 4> t{};
  for (int p = 0; p < 4; ++p) t[p] = nodes[first + std::min(p, width - 1)].x;
  Piece piece;
  for (int p = 0; p < 3; ++p) piece.x[p] = t[p];
  for (int q = 0; q < 5; ++q) {
    std::array<double, 4>& c = piece.difference[q];
    for (int p = 0; p < width; ++p) {
      const RateNode& node = nodes[first + p];
      c[p] = q < 4 ? node.log_rate[q] : std::log(node.V);
    }
    for (int k = 1; k < width; ++k)
      for (int m = width - 1; m >= k; --m) c[m] = (c[m] - c[m - 1]) / (t[m] - t[m - k]);
  }
  return piece;
}

// The amount Y (kmol) that solves Y = rhs + beta dY/dx(Y), beta in units of
// x, at the state `at` and s seconds per unit of x. With c = Y / q,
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
double rateAt(const RateNode& a, double n) {
  const NoRateCoefficients k{std::exp(a.log_rate[0]), std::exp(a.log_rate[1]), std::exp(a.log_rate[2]),
                             std::exp(a.log_rate[3])};
  const double q = 1000.0 * a.V;
  return noRate(k, n / q) * q;
}

// Integration steps from node a to b at s seconds per unit of x, n kmol of NO
// at a; 0 where the count is beyond kMostSubsteps or not a number.
int substepsBetween(const RateNode& a, const RateNode& b, double s, double n, int refinement) {
  double change = 0.0;
  for (int q = 0; q < 4; ++q) change = std::max(change, std::fabs(b.log_rate[q] - a.log_rate[q]));
  const double seconds = (b.x - a.x) * s;
  const double relaxations = std::max(a.relaxation, b.relaxation) * seconds;
  // The amount's relative change over the interval at the faster of the ends' rates.
  const double moved = n > 0.0 ? std::max(std::fabs(rateAt(a, n)), std::fabs(rateAt(b, n))) * seconds / n : 1.0;
  const double weight = std::min(1.0, std::sqrt(moved / kMoving));
  const double by_change = std::ceil(change / kLogChangePerStep * weight);
  const double by_relaxation = std::ceil(std::min(relaxations, kMaxRelaxationsPerNode) / kRelaxationsPerStep);
  const int least = relaxations > kMoving || moved > kMoving ? kSubsteps : 1;
  if (!(by_change * refinement <= kMostSubsteps) || !(by_relaxation * refinement <= kMostSubsteps)) return 0;
  return refinement * std::max(least, static_cast<int>(std::max(by_change, by_relaxation)));
}

// Whether a node's rate can be marched on: every number of it finite.
bool finiteNode(const RateNode& node) {
  bool finite = std::isfinite(node.x) && std::isfinite(node.V) && std::isfinite(node.n_total) &&
                std::isfinite(node.relaxation);
  for (double v : node.log_rate) finite = finite && std::isfinite(v);
  return finite;
}

// The angle between nodes a and b at which the amount, na at a and nb at b,
// passes `edge` (between the two): on the cubic through the amounts and
// their slopes at both ends, by bisection to the last bits of the interval.
double crossing(const RateNode& a, const RateNode& b, double na, double nb, double s, double edge) {
  const double h = b.x - a.x;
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
  return a.x + h * (0.5 * (lo + hi));
}

}  // namespace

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

NoRateCoefficients noRateCoefficients(const gas::State& gas) {
  const ZeldovichConstants k = zeldovichConstants(gas.T);
  const auto c = [&](int j) { return concentration(gas.n[j], gas.V); };
  NoRateCoefficients out;
  out.a = k.k1f * c(gas::kO) * c(gas::kN2);
  out.B = k.k2r * c(gas::kO) + k.k3r * c(gas::kH);
  out.C = k.k2f * c(gas::kO2) + k.k3f * c(gas::kOH);
  out.k1r = k.k1r;
  return out;
}

double noRate(const NoRateCoefficients& k, double no) {
  return 2.0 * (k.a * k.C - k.k1r * k.B * (no * no)) / (k.C + k.k1r * no);
}

// ---- The amount along a path of states ---------------------------------------

RateNode rateNode(double x, const gas::State& gas) {
  RateNode node;
  node.x = x;
  node.V = gas.V;
  node.n_total = gas.n_total;
  const NoRateCoefficients k = noRateCoefficients(gas);
  node.log_rate = {logOf(k.a), logOf(k.B), logOf(k.C), logOf(k.k1r)};
  const double no = concentration(gas.n[gas::kNO], node.V);
  node.relaxation = 4.0 * k.k1r * k.B * no / (k.C + k.k1r * no);
  return node;
}

NitricOxide nitricOxide(const std::vector<RateNode>& nodes, double s, int refinement) {
  NitricOxide out;
  if (nodes.empty() || !std::all_of(nodes.begin(), nodes.end(), finiteNode)) return out;
  const int count = static_cast<int>(nodes.size());
  // Alexander's two-stage rule: L-stable, stiffly accurate, second order.
  const double gamma = 1.0 - std::sqrt(2.0) / 2.0;
  out.n.assign(nodes.size(), 0.0);
  double n = 0.0;
  for (int i = 0; i + 1 < count; ++i) {
    const Piece piece = pieceOf(nodes, i);
    const int substeps = substepsBetween(nodes[i], nodes[i + 1], s, n, refinement);
    if (substeps == 0) return NitricOxide{};
    const double h = (nodes[i + 1].x - nodes[i].x) / substeps;
    for (int m = 0; m < substeps; ++m) {
      const double x = nodes[i].x + h * m;
      const double Y1 = implicitStage(piece.at(x + gamma * h), s, gamma * h, n);
      const double rhs = n + (1.0 - gamma) / gamma * (Y1 - n);
      const double end = m + 1 == substeps ? nodes[i + 1].x : x + h;
      n = implicitStage(piece.at(end), s, gamma * h, rhs);
    }
    if (!std::isfinite(n)) return NitricOxide{};
    out.n[i + 1] = n;
  }
  out.marched = true;
  const RateNode& last = nodes.back();
  out.n_exhaust = n;
  out.ppm_exhaust = n / last.n_total * 1e6;
  // The last node outside 1 % of the final amount, and the crossing after it.
  out.freeze_x = nodes.front().x;
  const double band = 0.01 * n;
  for (int i = count - 2; i >= 0; --i) {
    const double off = out.n[i] - n;
    if (std::fabs(off) > band) {
      out.freeze_x = crossing(nodes[i], nodes[i + 1], out.n[i], out.n[i + 1], s, off > 0.0 ? n + band : n - band);
      break;
    }
  }
  return out;
}

double no2MolarMass() { return single(46.0055f); }

double noxGramsPerKWh(double n_no, double W) { return n_no * no2MolarMass() * 1000.0 / (W / 3.6e6); }


}  // namespace adiabat::kinetics
