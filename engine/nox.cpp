// NO of a row along its crank path.
#include "engine/nox.h"

#include <cmath>

namespace adiabat::engine {

namespace eq = equilibrium;
using eq::Status;

// Works in two stages: noxRow checks its inputs, then builds the crank path and one rate per node,
// and noxAtSpeed marches the NO along them at a given speed. Path and rates do not depend on
// speed, so another speed reuses the same row. A failure travels as a status and a note, its
// figures left NaN.
std::vector<kinetics::RateNode> rateNodes(const CrankPath& path) {
  std::vector<kinetics::RateNode> rates;
  rates.reserve(path.nodes.size());
  for (const CrankNode& node : path.nodes) rates.push_back(kinetics::rateNode(node.theta, node.gas));
  return rates;
}

kinetics::NitricOxide nitricOxideAlong(const CrankPath& path, const std::vector<kinetics::RateNode>& rates,
                                       double rpm) {
  if (path.status != Status::converged) return {};
  return kinetics::nitricOxide(rates, secondsPerDegree(rpm), path.refinement);
}

NoxRow noxRow(const eq::ExpansionPath& shifting, double V2, double r, const Engine& engine, double W) {
  NoxRow row;
  row.W = W;
  row.displacement = engine.displacement();
  const eq::Equilibrium& s3 = shifting.state3;
  const double rod_ratio = engine.rodRatio();
  if (!s3.ok()) {
    row.status = s3.status;
    row.note = std::string("NO not computed: no state 3 (") + eq::statusText(s3.status) + ")";
    return row;
  }
  // Set ahead of the engine and volume checks, so the equilibrium figure survives when no path can
  // be had.
  row.NO_ppm = s3.n[eq::kNO] / s3.n_total * 1e6;
  const bool engine_ok = std::isfinite(rod_ratio) && rod_ratio > 1.0 && engine.rpm > 0.0 && std::isfinite(engine.rpm);
  // V4 must match r V2 to one part in 1e9: with V2 = 5e-5 and r = 10, within 5e-13 of 5e-4. A NaN
  // fails the comparison too.
  const bool volumes_ok = V2 > 0.0 && std::isfinite(V2) && r > 1.0 && std::isfinite(r) &&
                          std::fabs(shifting.V4 - r * V2) <= 1e-9 * shifting.V4;
  if (!engine_ok || !volumes_ok) {
    row.status = Status::noSolution;
    row.note = engine_ok ? "NO not computed: the expansion does not end at r V2"
                         : "NO not computed: no engine of this rod, stroke and speed";
    return row;
  }
  // Written as a negation so that a NaN volume is turned away as well.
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
  row.rates = rateNodes(row.path);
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
  // A bad speed spoils only this result; the row keeps its path for other speeds.
  if (!(rpm > 0.0) || !std::isfinite(rpm)) {
    out.status = Status::noSolution;
    out.note = "NO not computed: no engine speed";
    return out;
  }
  out.no = nitricOxideAlong(row.path, row.rates, rpm);
  if (!out.no.marched) {
    out.status = Status::noSolution;
    out.note = "NO not computed: the rate of NO is not finite on the expansion stroke";
    return out;
  }
  out.NO_exhaust_ppm = out.no.ppm_exhaust;
  out.NO_freeze_deg = out.no.freeze_x;
  // Without positive work only the g/kWh stays NaN: the status remains converged and the ppm
  // figures stand, so a note alone does not mean failure.
  if (row.W > 0.0 && std::isfinite(row.W))
    out.NOx_g_per_kWh = kinetics::noxGramsPerKWh(out.no.n_exhaust, row.W);
  else
    out.note = "NOx per kWh not computed: the cycle gives no work";
  return out;
}

std::vector<NoTraceRow> noTrace(const CrankPath& path, const kinetics::NitricOxide& no) {
  std::vector<NoTraceRow> rows;
  // Stops at the shorter list, so an empty set of amounts gives no rows.
  for (size_t i = 0; i < path.nodes.size() && i < no.n.size(); ++i) {
    const CrankNode& node = path.nodes[i];
    // The exact comparison drops nodes between marks; the first is kept whatever its angle.
    if (i > 0 && std::fmod(node.theta, kGridMark) != 0.0) continue;
    const gas::State& g = node.gas;
    const double ppm = 1e6 / g.n_total;
    rows.push_back({node.theta, g.V, g.T, g.n[gas::kO] * ppm, g.n[gas::kOH] * ppm, g.n[gas::kH] * ppm, no.n[i] * ppm,
                    g.n[gas::kNO] * ppm});
  }
  return rows;
}

}  // namespace adiabat::engine
