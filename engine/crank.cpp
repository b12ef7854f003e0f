// The march along the crank grid.
#include "engine/crank.h"

#include <cmath>

#include "engine/engine.h"
#include "gas/path.h"

namespace adiabat::engine {

namespace eq = equilibrium;

namespace {

// The isentrope's temperature at V extrapolated from the last nodes: ln T
// against ln V through up to three of them, or from state 3 alone an index
// of about 1.25.
double guessTemperature(const std::vector<CrankNode>& nodes, double V) {
  const int count = static_cast<int>(nodes.size());
  const int width = count < 3 ? count : 3;
  if (width == 1) return nodes[0].gas.T * std::pow(nodes[0].gas.V / V, 0.25);
  const double x = std::log(V);
  double sum = 0.0;
  for (int p = count - width; p < count; ++p) {
    double weight = 1.0;
    for (int m = count - width; m < count; ++m) {
      if (m == p) continue;
      weight *= (x - std::log(nodes[m].gas.V)) / (std::log(nodes[p].gas.V) - std::log(nodes[m].gas.V));
    }
    sum += weight * std::log(nodes[p].gas.T);
  }
  return std::exp(sum);
}

}  // namespace

CrankPath crankPath(const eq::ExpansionPath& shifting, double V2, double rod_ratio, int refinement) {
  CrankPath path;
  path.V2 = V2;
  path.r = shifting.V4 / V2;
  path.rod_ratio = rod_ratio;
  const eq::Equilibrium& s3 = shifting.state3;
  const double theta3 = s3.V > V2 ? crankAngleAt(s3.V, V2, path.r, rod_ratio) : 0.0;
  path.nodes.reserve(static_cast<size_t>(refinement * 48));
  path.nodes.push_back({theta3, eq::FullProducts::view(s3)});
  // The last solution, which starts the next; state 3 at (T, P) gives no
  // shift with T at constant V, so a (T, V) solution there does.
  eq::FullProducts::Chain chain;
  chain.has_near = true;
  chain.near = s3.constant_pressure ? eq::equilibriumTV(shifting.products.b, s3.T, s3.V, &s3.potentials) : s3;
  if (!chain.near.ok()) {
    path.status = chain.near.status;
    return path;
  }
  for (const double theta : crankGrid(theta3, refinement)) {
    const double V = theta == 180.0 ? shifting.V4 : cylinderVolume(theta, V2, path.r, rod_ratio);
    chain.guess_T = guessTemperature(path.nodes, V);
    const std::optional<eq::Equilibrium> state = gas::stateOnPath(shifting, V, chain);
    if (!state || !state->ok()) {
      path.status = state ? state->status : eq::Status::noSolution;
      return path;
    }
    path.nodes.push_back({theta, eq::FullProducts::view(*state)});
  }
  path.refinement = refinement;
  path.status = eq::Status::converged;
  return path;
}

}  // namespace adiabat::engine
