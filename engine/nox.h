// Engine-out NO of a row of the cycle: the crank path of its burned gas
// (crank.h), the rate at each of its states and the amount along it at an
// engine speed (kinetics/), and the figures and trace the table shows.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "engine/crank.h"
#include "engine/engine.h"
#include "equilibrium/expansion.h"
#include "kinetics/nitric_oxide.h"

namespace adiabat::engine {

// A row's NO at one engine speed; not a number where it cannot be had.
struct NoxFigures {
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  equilibrium::Status status = equilibrium::Status::noSolution;
  std::string note;               // why a figure is missing; empty when all are had
  double rpm = kNone;
  double NO_exhaust_ppm = kNone;  // at bottom dead centre, of the wet gas there
  double NOx_g_per_kWh = kNone;   // as NO2, per kWh of the cycle's work W
  double NO_freeze_deg = kNone;
  kinetics::NitricOxide no;       // the amounts at the path's nodes, for the trace
};

// A row's NO: the crank path of its `full` products, which every speed of the
// row shares, the rate at each of its nodes, and the figures at the engine's
// speed.
struct NoxRow {
  equilibrium::Status status = equilibrium::Status::noSolution;  // of the path
  std::string note;                          // why there is no path; empty when there is
  double NO_ppm = NoxFigures::kNone;         // the equilibrium's at state 3, of the wet gas
  double W = NoxFigures::kNone;              // J, the cycle's work, for the g/kWh
  double displacement = NoxFigures::kNone;   // m^3, of the engine
  CrankPath path;
  std::vector<kinetics::RateNode> rates;     // at the path's nodes, x the crank angle
  NoxFigures at_engine_speed;
};

// NO of a row: `shifting` the shifting expansion of its state 3 (the `full`
// products) to V1 = r V2, the engine (its rod ratio and speed), and the
// cycle's work W (J) on the same charge.
NoxRow noxRow(const equilibrium::ExpansionPath& shifting, double V2, double r, const Engine& engine, double W);
// The row's figures at another speed, on its path.
NoxFigures noxAtSpeed(const NoxRow& row, double rpm);

// NO along a crank path at one speed, from none at its first node.
kinetics::NitricOxide nitricOxideAlong(const CrankPath& path, const std::vector<kinetics::RateNode>& rates,
                                       double rpm);
// The rate at each node of a crank path.
std::vector<kinetics::RateNode> rateNodes(const CrankPath& path);

struct NoTraceRow {
  double theta = 0.0;  // degrees
  double V = 0.0;      // m^3
  double T = 0.0;      // K
  // ppm of the wet gas
  double O = 0.0, OH = 0.0, H = 0.0;
  double NO = 0.0, NO_equilibrium = 0.0;
};
// The first node and every multiple of kGridMark degrees after it (of a row:
// noTrace(row.path, figures.no)).
std::vector<NoTraceRow> noTrace(const CrankPath& path, const kinetics::NitricOxide& no);

}  // namespace adiabat::engine
