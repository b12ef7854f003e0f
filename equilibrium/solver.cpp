// Full equilibrium by Newton's method on the element potentials: at (T, V)
// every amount is n_j = exp(-g_j/(R T) + ln(V p0/(R T)) + sum_e a_je pi_e),
// and the potentials pi solve the element balances (the minimum of the convex
// dual sum_j n_j - b.pi, whose Hessian is the Jacobian); at (T, P) ln(V p0/(R T))
// becomes ln n - ln(P/p0), with ln n one more unknown and sum_j n_j = n one
// more equation. A converged solution carries its energies, entropy and the
// reacting mixture's analytic derivatives, which the temperature laws
// (temperature_laws.h) take their Newton steps on.
#include "equilibrium/equilibrium.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "equilibrium/element_potentials.h"
#include "equilibrium/polynomials.h"
#include "numeric/least_squares.h"

namespace adiabat::equilibrium {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The element balances are met when every residual is below this fraction of
// its element's amount; one below kBalanceFloor that no longer halves is at
// the rounding floor of the sums and is met too.
constexpr double kBalanceTolerance = 1e-14;
constexpr double kBalanceFloor = 1e-12;
constexpr int kMaxIterations = 200;
// A start from a neighbour's potentials that needs more than this is abandoned for a cold start.
constexpr int kWarmIterations = 40;
// The most a major species' ln n may change in one step.
constexpr double kMaxLogStep = 2.0;
// A step that changes no major species' ln n by more than this is taken whole.
constexpr double kNewtonRegion = 0.1;
// A species is major for the step limit above this fraction of the total.
constexpr double kMajorFraction = 1e-6;
// ln n above this is an overshoot (exp would overflow): the step is cut.
constexpr double kLogAmountCeiling = 600.0;
// Elimination on the Jacobian B = A^T N A (the atoms A, the amounts N) loses
// about a digit for each decade its pivots spread over, in the direction of
// the smallest pivot. At a cold state where the balance of an element rests
// on trace species (at 400 K and phi 1 the oxygen beyond CO2 and H2O on H2
// and O2 at 1e-16 kmol and below) that pivot falls below the rounding of the
// largest one and is noise: the shifts of a (T, V) solution with T and ln V
// then come from the least-squares problem whose normal equations B holds,
// at the square root of B's condition.
constexpr double kPivotSpreadLimit = std::numeric_limits<double>::epsilon();

// Gaussian elimination with partial pivoting of the k x k system A x = r (x in r).
// spread: the smallest pivot's size over the largest's.
bool solveLinear(std::array<std::array<double, kUnknownsMax>, kUnknownsMax>& A,
                 std::array<double, kUnknownsMax>& r, int k, double* spread = nullptr) {
  double smallest = std::numeric_limits<double>::infinity(), largest = 0.0;
  for (int c = 0; c < k; ++c) {
    int p = c;
    for (int i = c + 1; i < k; ++i)
      if (std::fabs(A[i][c]) > std::fabs(A[p][c])) p = i;
    if (!(std::fabs(A[p][c]) > 0.0) || !std::isfinite(A[p][c])) return false;
    smallest = std::min(smallest, std::fabs(A[p][c]));
    largest = std::max(largest, std::fabs(A[p][c]));
    if (spread) *spread = smallest / largest;
    std::swap(A[p], A[c]);
    std::swap(r[p], r[c]);
    for (int i = c + 1; i < k; ++i) {
      const double f = A[i][c] / A[c][c];
      for (int q = c; q < k; ++q) A[i][q] -= f * A[c][q];
      r[i] -= f * r[c];
    }
  }
  for (int c = k - 1; c >= 0; --c) {
    double sum = r[c];
    for (int q = c + 1; q < k; ++q) sum -= A[c][q] * r[q];
    r[c] = sum / A[c][c];
  }
  for (int c = 0; c < k; ++c)
    if (!std::isfinite(r[c])) return false;
  return true;
}

// The solver's working state for one equilibrium.
struct Solver {
  const Problem& pb;
  bool constant_pressure;
  std::array<double, kSpeciesCount> base{};  // ln n_j less the potentials' part (and less ln n at (T, P))
  EquilibriumObserver* observer;
  // cp/R, h/R and s/R at T of the species computed so far, for the finish.
  std::array<Reduced, kSpeciesCount> properties{};
  std::array<bool, kSpeciesCount> have_properties{};
  int iterations = 0;

  // Unknowns: pi of the present elements, then ln n at (T, P).
  std::array<double, kUnknownsMax> x{};
  Amounts n{};
  std::array<double, kUnknownsMax> F{};  // element balances, then sum n_j - n
  double sum_n = 0.0;
  bool overflow = false;

  int unknowns() const { return pb.m + (constant_pressure ? 1 : 0); }

  // ln n of species[s].
  double logAmount(int s, const std::array<double, kUnknownsMax>& at) const {
    double v = base[pb.species[s]];
    for (int i = 0; i < pb.m; ++i) v += pb.atom[s][i] * at[i];
    if (constant_pressure) v += at[pb.m];
    return v;
  }

  // Amounts and residuals at the unknowns at.
  void evaluate(const std::array<double, kUnknownsMax>& at) {
    x = at;
    overflow = false;
    sum_n = pb.n_fixed;
    for (int i = 0; i < pb.m; ++i) F[i] = -pb.b[pb.element[i]];
    for (int s = 0; s < pb.k; ++s) {
      const int j = pb.species[s];
      double v = logAmount(s, at);
      if (v > kLogAmountCeiling) {
        v = kLogAmountCeiling;
        overflow = true;
      }
      n[j] = std::exp(v);
      sum_n += n[j];
      for (int i = 0; i < pb.m; ++i) F[i] += pb.atom[s][i] * n[j];
    }
    if (constant_pressure) F[pb.m] = sum_n - std::exp(at[pb.m]);
  }

  double balanceError() const {
    double worst = 0.0;
    for (int i = 0; i < pb.m; ++i) worst = std::max(worst, std::fabs(F[i]) / pb.b[pb.element[i]]);
    if (constant_pressure) worst = std::max(worst, std::fabs(F[pb.m]) / std::exp(x[pb.m]));
    return overflow ? std::numeric_limits<double>::infinity() : worst;
  }

  // The dual function at (T, V), whose minimum is the solution.
  double dual() const {
    double v = sum_n;
    for (int i = 0; i < pb.m; ++i) v -= pb.b[pb.element[i]] * x[i];
    return v;
  }

  // The Jacobian of the residuals at the current amounts; with free_total the
  // last unknown (ln n) takes part.
  void jacobian(std::array<std::array<double, kUnknownsMax>, kUnknownsMax>& J, bool with_total) const {
    const int u = pb.m + (with_total ? 1 : 0);
    for (int r = 0; r < u; ++r) J[r].fill(0.0);
    // Symmetric: the atoms are 1 or 2, so (a_r n) a_c and (a_c n) a_r are
    // the same double, and the lower triangle is the upper one's mirror. A
    // zero term adds nothing to the sums (all at least +0) and is left out.
    for (int s = 0; s < pb.k; ++s) {
      const int j = pb.species[s];
      const std::array<double, kElementCount>& a = pb.atom[s];
      for (int r = 0; r < pb.m; ++r) {
        if (a[r] == 0.0) continue;
        const double ar = a[r] * n[j];
        if (ar == 0.0) continue;
        for (int c = r; c < pb.m; ++c)
          if (a[c] != 0.0) J[r][c] += ar * a[c];
        if (with_total) J[r][pb.m] += ar;
      }
      if (with_total) J[pb.m][pb.m] += n[j];
    }
    for (int r = 0; r < pb.m; ++r)
      for (int c = 0; c < r; ++c) J[r][c] = J[c][r];
    if (with_total)
      for (int c = 0; c < pb.m; ++c) J[pb.m][c] = J[c][pb.m];
    if (with_total) J[pb.m][pb.m] -= std::exp(x[pb.m]) - pb.n_fixed;
  }

  void report(double step) const {
    if (!observer) return;
    EquilibriumIteration it;
    it.iteration = iterations;
    it.count = unknowns();
    for (int i = 0; i < it.count; ++i) {
      it.element[i] = i < pb.m ? pb.element[i] : kElementCount;
      it.unknown[i] = x[i];
      it.residual[i] = F[i];
    }
    it.step = step;
    observer->iteration(it);
  }

  // The largest change of a major species' ln n along the step d.
  double largestLogChange(const std::array<double, kUnknownsMax>& d) const {
    double worst = 0.0;
    for (int s = 0; s < pb.k; ++s) {
      const int j = pb.species[s];
      if (n[j] < kMajorFraction * sum_n) continue;
      double v = 0.0;
      for (int i = 0; i < pb.m; ++i) v += pb.atom[s][i] * d[i];
      if (constant_pressure) v += d[pb.m];
      worst = std::max(worst, std::fabs(v));
    }
    return worst;
  }

  // Newton from the unknowns at until the balances are met. At (T, V) the step
  // is cut back until the dual function falls; at (T, P), until the residuals do.
  bool newton(const std::array<double, kUnknownsMax>& start, int budget = kMaxIterations) {
    evaluate(start);
    const int limit = iterations + budget;
    double previous = std::numeric_limits<double>::infinity();
    const int u = unknowns();
    for (;;) {
      const double error = balanceError();
      if (error <= kBalanceTolerance || (error <= kBalanceFloor && error > 0.5 * previous)) {
        report(0.0);
        return true;
      }
      if (iterations >= limit || !std::isfinite(error)) {
        report(0.0);
        return false;
      }
      ++iterations;
      previous = error;
      std::array<std::array<double, kUnknownsMax>, kUnknownsMax> J;
      jacobian(J, constant_pressure);
      std::array<double, kUnknownsMax> d{};
      for (int i = 0; i < u; ++i) d[i] = -F[i];
      if (!solveLinear(J, d, u)) {
        report(0.0);
        return false;
      }
      double step = 1.0;
      const double change = largestLogChange(d);
      if (change > kMaxLogStep) step = kMaxLogStep / change;
      report(step);
      const std::array<double, kUnknownsMax> from = x;
      const Amounts n_from = n;
      const std::array<double, kUnknownsMax> F_from = F;
      const double sum_from = sum_n;
      const double dual_from = dual();
      double slope = 0.0;  // d(dual)/d(step) at (T, V): F . d
      for (int i = 0; i < pb.m; ++i) slope += F[i] * d[i];
      const double merit_from = error;
      double dual_scale = sum_n;  // the size of the dual's terms, for its rounding
      for (int i = 0; i < pb.m; ++i) dual_scale += std::fabs(pb.b[pb.element[i]] * x[i]);
      for (int cut = 0;; ++cut) {
        std::array<double, kUnknownsMax> to = from;
        for (int i = 0; i < u; ++i) to[i] += step * d[i];
        evaluate(to);
        // Near the solution (no major species changes by more than
        // kNewtonRegion in ln n) the full step is taken: there the dual's
        // decrease is below its rounding.
        bool accept;
        if (overflow)
          accept = false;
        else if (change <= kNewtonRegion)
          accept = true;
        else if (constant_pressure)
          accept = balanceError() < merit_from;
        else
          accept = dual() <= dual_from + 1e-4 * step * slope + 1e-14 * dual_scale;
        if (accept) break;
        if (cut == 40) {
          x = from;
          n = n_from;
          F = F_from;
          sum_n = sum_from;
          return false;
        }
        step *= 0.5;
      }
    }
  }
};

// At (T, V): the shift p of the potentials along which each ln n_j moves by
// t_j + a_j . p and the elements stay as they are, sum_j a_j n_j (t_j + a_j . p)
// = 0: the normal equations of min sum_j n_j (t_j + a_j . p)^2, solved as
// that problem.
bool leastSquaresShift(const Solver& sv, const std::array<double, kSpeciesCount>& t,
                       std::array<double, kUnknownsMax>& p) {
  const Problem& pb = sv.pb;
  std::array<std::array<double, kUnknownsMax>, kSpeciesCount> M{};
  std::array<double, kSpeciesCount> y{};
  for (int s = 0; s < pb.k; ++s) {
    const int j = pb.species[s];
    const double w = std::sqrt(sv.n[j]);
    for (int i = 0; i < pb.m; ++i) M[s][i] = w * pb.atom[s][i];
    y[s] = -w * t[j];
  }
  return numeric::leastSquares(M, y, pb.k, pb.m, p);
}

// The cold start: the potentials that give the estimate (complete
// combustion) of the largest independent species (a basis of the present
// elements).
bool coldStart(const Solver& sv, const Amounts& est, double log_n, std::array<double, kUnknownsMax>& x) {
  const Problem& pb = sv.pb;
  double total = 0.0;
  for (double v : est) total += v;
  std::array<int, kSpeciesCount> order = pb.species;
  std::sort(order.begin(), order.begin() + pb.k, [&](int p, int q) { return est[p] > est[q]; });
  std::array<std::array<double, kUnknownsMax>, kUnknownsMax> basis{};  // orthogonalised rows
  std::array<std::array<double, kUnknownsMax>, kUnknownsMax> A{};
  std::array<double, kUnknownsMax> r{};
  int taken = 0;
  for (int s = 0; s < pb.k && taken < pb.m; ++s) {
    const int j = order[s];
    std::array<double, kUnknownsMax> v{};
    double norm0 = 0.0;
    for (int i = 0; i < pb.m; ++i) {
      v[i] = atoms(j, pb.element[i]);
      norm0 += v[i] * v[i];
    }
    for (int t = 0; t < taken; ++t) {
      double dot = 0.0, nn = 0.0;
      for (int i = 0; i < pb.m; ++i) {
        dot += v[i] * basis[t][i];
        nn += basis[t][i] * basis[t][i];
      }
      for (int i = 0; i < pb.m; ++i) v[i] -= dot / nn * basis[t][i];
    }
    double norm = 0.0;
    for (int i = 0; i < pb.m; ++i) norm += v[i] * v[i];
    if (norm <= 1e-12 * norm0) continue;
    basis[taken] = v;
    for (int i = 0; i < pb.m; ++i) A[taken][i] = atoms(j, pb.element[i]);
    const double amount = std::max(est[j], 1e-6 * total);
    r[taken] = std::log(amount) - sv.base[j] - (sv.constant_pressure ? log_n : 0.0);
    ++taken;
  }
  if (taken < pb.m || !solveLinear(A, r, pb.m)) return false;
  x.fill(0.0);
  for (int i = 0; i < pb.m; ++i) x[i] = r[i];
  x[pb.m] = log_n;
  return true;
}

// The species' properties at T, and ln n_j less the potentials' part.
void setBase(Solver& sv, double T, double lnT, double V_or_P) {
  const Problem& pb = sv.pb;
  // At (T, V): ln(V p0/(R T)); at (T, P): -ln(P/p0), ln n an unknown.
  const double shift = sv.constant_pressure ? -std::log(V_or_P / kP0) : std::log(V_or_P * kP0 / (kR * T));
  for (int s = 0; s < pb.k; ++s) {
    const int j = pb.species[s];
    const Reduced r = reduced(j, T, lnT);
    sv.properties[j] = r;
    sv.have_properties[j] = true;
    sv.base[j] = -(r.h / T - r.s) + shift;
  }
}

// Amounts, energies, entropy and the shift with T of a converged solution.
// Without `complete` (a step of a combustion's temperature search, which
// needs neither) the entropy and the shift with ln V are left out, S NaN.
void finish(const Solver& sv, double T, double lnT, Equilibrium& eq, bool complete) {
  const Problem& pb = sv.pb;
  eq.n = pb.fixed;
  for (int s = 0; s < pb.k; ++s) eq.n[pb.species[s]] = sv.n[pb.species[s]];
  eq.n_total = totalAmount(eq.n);
  eq.potentials.set = true;
  eq.potentials.pi.fill(0.0);
  for (int i = 0; i < pb.m; ++i) eq.potentials.pi[pb.element[i]] = sv.x[i];
  eq.potentials.log_n = std::log(eq.n_total);
  if (eq.constant_pressure)
    eq.V = eq.n_total * kR * T / eq.P;
  else
    eq.P = eq.n_total * kR * T / eq.V;

  // d ln n_j/dT at fixed potentials: u_j/(R T^2) at (T, V), h_j/(R T^2) at (T, P).
  std::array<double, kSpeciesCount> h{}, cpj{}, d{};
  eq.U = eq.H = eq.S = 0.0;
  double frozen_cp = 0.0;
  const double RT = kR * T;
  for (int j = 0; j < kSpeciesCount; ++j) {
    if (eq.n[j] == 0.0) continue;
    const Reduced r = sv.have_properties[j] ? sv.properties[j] : reduced(j, T, lnT);
    h[j] = kR * r.h;
    cpj[j] = kR * r.cp;
    d[j] = (eq.constant_pressure ? h[j] : h[j] - RT) / (RT * T);
    eq.H += eq.n[j] * h[j];
    frozen_cp += eq.n[j] * cpj[j];
    if (complete) eq.S += eq.n[j] * (kR * r.s - kR * std::log(eq.n[j] * RT / (eq.V * kP0)));
  }
  if (!complete) eq.S = kNaN;
  eq.U = eq.H - eq.n_total * RT;

  const int u = sv.unknowns();
  std::array<std::array<double, kUnknownsMax>, kUnknownsMax> J;
  sv.jacobian(J, eq.constant_pressure);
  // At (T, V) the same matrix serves the shift with ln V below.
  const std::array<std::array<double, kUnknownsMax>, kUnknownsMax> J_volume = J;
  std::array<double, kUnknownsMax> rhs{};
  for (int s = 0; s < pb.k; ++s) {
    const int j = pb.species[s];
    for (int i = 0; i < pb.m; ++i) rhs[i] -= pb.atom[s][i] * sv.n[j] * d[j];
    if (eq.constant_pressure) rhs[pb.m] -= sv.n[j] * d[j];
  }
  eq.dn_dT.fill(0.0);
  eq.dpotentials_dT = Potentials{};
  double spread = 1.0;
  bool shifted = solveLinear(J, rhs, u, &spread);
  const bool least_squares = !eq.constant_pressure && !(spread >= kPivotSpreadLimit);
  if (least_squares) shifted = leastSquaresShift(sv, d, rhs);
  if (shifted) {
    eq.dpotentials_dT.set = true;
    for (int i = 0; i < pb.m; ++i) eq.dpotentials_dT.pi[pb.element[i]] = rhs[i];
    if (eq.constant_pressure) eq.dpotentials_dT.log_n = rhs[pb.m];
    for (int s = 0; s < pb.k; ++s) {
      const int j = pb.species[s];
      double v = d[j];
      for (int i = 0; i < pb.m; ++i) v += pb.atom[s][i] * rhs[i];
      if (eq.constant_pressure) v += rhs[pb.m];
      eq.dn_dT[j] = sv.n[j] * v;
    }
    if (!eq.constant_pressure) {
      double dn = 0.0;
      for (double v : eq.dn_dT) dn += v;
      eq.dpotentials_dT.log_n = dn / eq.n_total;
    }
  }
  eq.dpotentials_dlnV_set = false;
  if (!eq.constant_pressure && complete) {
    // d ln n_j/d ln V at fixed potentials is 1: B dpi = -(the element amounts).
    J = J_volume;
    std::array<double, kUnknownsMax> v{};
    for (int i = 0; i < pb.m; ++i) v[i] = -pb.b[pb.element[i]];
    std::array<double, kSpeciesCount> ones;
    ones.fill(1.0);
    if (least_squares ? leastSquaresShift(sv, ones, v) : solveLinear(J, v, pb.m)) {
      eq.dpotentials_dlnV_set = true;
      eq.dpotentials_dlnV.fill(0.0);
      for (int i = 0; i < pb.m; ++i) eq.dpotentials_dlnV[pb.element[i]] = v[i];
    }
  }
  double shift_h = 0.0, shift_n = 0.0;
  for (int j = 0; j < kSpeciesCount; ++j) {
    shift_h += h[j] * eq.dn_dT[j];
    shift_n += eq.dn_dT[j];
  }
  if (eq.constant_pressure) {
    eq.Cp = frozen_cp + shift_h;
    eq.Cv = kNaN;
  } else {
    // U = H - n R T: dU/dT = sum n_j cv_j + sum u_j dn_j/dT.
    eq.Cv = (frozen_cp - eq.n_total * kR) + (shift_h - RT * shift_n);
    eq.Cp = kNaN;
  }
}

}  // namespace

Equilibrium solve(const ElementAmounts& b, double T, double V_or_P, bool constant_pressure, const Potentials* start,
                  EquilibriumObserver* observer, bool complete, const Problem* prepared) {
  Equilibrium eq;
  eq.constant_pressure = constant_pressure;
  eq.T = T;
  if (constant_pressure) {
    eq.P = V_or_P;
    eq.V = kNaN;
  } else {
    eq.V = V_or_P;
    eq.P = kNaN;
  }
  eq.n.fill(0.0);
  if (observer) observer->start(b, T, V_or_P, constant_pressure);
  if (!(T >= kTmin)) {
    eq.status = std::isnan(T) ? Status::noSolution : Status::belowData;
    return eq;
  }
  if (T > kTmax) {
    eq.status = Status::aboveData;
    return eq;
  }
  if (!(V_or_P > 0.0) || !std::isfinite(V_or_P)) {
    eq.status = Status::noSolution;
    return eq;
  }
  const Problem own = prepared ? Problem{} : problemOf(b);
  const Problem& pb = prepared ? *prepared : own;
  if (pb.status != Status::converged) {
    eq.status = pb.status;
    return eq;
  }
  const double lnT = std::log(T);
  Solver sv{pb, constant_pressure, {}, observer};
  setBase(sv, T, lnT, V_or_P);
  Amounts est = completeCombustion(pb.b);
  double n_est = pb.n_fixed;
  for (double v : est) n_est += v;

  bool done = false;
  if (start && start->set) {
    std::array<double, kUnknownsMax> x{};
    for (int i = 0; i < pb.m; ++i) x[i] = start->pi[pb.element[i]];
    x[pb.m] = std::isfinite(start->log_n) ? start->log_n : std::log(n_est);
    done = sv.newton(x, kWarmIterations);
  }
  if (!done) {
    std::array<double, kUnknownsMax> x{};
    const double log_n = std::log(n_est);
    if (coldStart(sv, completeCombustion(pb.b), log_n, x)) {
      if (constant_pressure) {
        // First the convex problem with n held at the estimate, then n free.
        Solver fixed_n{pb, false, sv.base, observer};
        for (int s = 0; s < pb.k; ++s) fixed_n.base[pb.species[s]] += log_n;
        fixed_n.iterations = sv.iterations;
        if (fixed_n.newton(x)) {
          sv.iterations = fixed_n.iterations;
          x = fixed_n.x;
          x[pb.m] = log_n;
          done = sv.newton(x);
        }
        sv.iterations = std::max(sv.iterations, fixed_n.iterations);
      } else {
        done = sv.newton(x);
      }
    }
  }
  eq.iterations = sv.iterations;
  if (!done) {
    eq.status = Status::notConverged;
    if (observer) observer->solved(eq);
    return eq;
  }
  eq.status = Status::converged;
  finish(sv, T, lnT, eq, complete);
  if (observer) observer->solved(eq);
  return eq;
}


std::optional<Potentials> potentialsGiving(const Problem& pb, double T, double V_or_P, bool constant_pressure,
                                           const Amounts& estimate, double log_n) {
  Solver sv{pb, constant_pressure, {}, nullptr};
  setBase(sv, T, std::log(T), V_or_P);
  std::array<double, kUnknownsMax> x{};
  if (!coldStart(sv, estimate, log_n, x)) return std::nullopt;
  Potentials p;
  p.set = true;
  for (int i = 0; i < pb.m; ++i) p.pi[pb.element[i]] = x[i];
  p.log_n = log_n;
  return p;
}

Potentials predictedPotentials(const Equilibrium& near, double T) {
  Potentials p = near.potentials;
  if (!near.dpotentials_dT.set) return p;
  // The potentials times T (lambda/R) follow T far more nearly in a straight
  // line than the potentials themselves, which go as 1/T.
  const double T0 = near.T;
  for (int e = 0; e < kElementCount; ++e) {
    const double slope = p.pi[e] + T0 * near.dpotentials_dT.pi[e];
    p.pi[e] = (p.pi[e] * T0 + slope * (T - T0)) / T;
  }
  p.log_n += near.dpotentials_dT.log_n * (T - T0);
  return p;
}

const char* statusText(Status status) {
  switch (status) {
    case Status::converged:
      return "";
    case Status::notConverged:
      return "full equilibrium not converged";
    case Status::belowData:
      return "full equilibrium below the data's 200 K";
    case Status::aboveData:
      return "full equilibrium above the data's 3500 K";
    case Status::noSolution:
      return "full equilibrium has no solution for these elements";
  }
  return "";
}

Equilibrium equilibriumTV(const ElementAmounts& b, double T, double V, const Potentials* start,
                          EquilibriumObserver* observer) {
  return solve(b, T, V, false, start, observer);
}

Equilibrium equilibriumTP(const ElementAmounts& b, double T, double P, const Potentials* start,
                          EquilibriumObserver* observer) {
  return solve(b, T, P, true, start, observer);
}

}  // namespace adiabat::equilibrium
