// Engine-out NO by the extended Zeldovich mechanism: the burned gas follows
// the shifting-equilibrium isentrope from state 3 down the stroke of a
// slider-crank engine, O, H, OH, O2 and N2 at their equilibrium amounts, N in
// steady state, and NO, a trace species, formed from none at state 3 at the
// rate of the three reactions
//   N2 + O = NO + N,  N + O2 = NO + O,  N + OH = NO + H.
// The isentrope's states are computed once on a crank-angle grid (a CrankPath)
// and serve every engine speed.
#pragma once

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "equilibrium/equilibrium.h"
#include "equilibrium/expansion.h"

namespace adiabat::kinetics {

// ---- The engine ----------------------------------------------------------------

struct Engine {
  double rpm = 3000.0;     // rev/min
  double bore_mm = 86.0;
  double stroke_mm = 86.0;
  double rod_mm = 145.0;   // connecting rod, between its centres

  // Rc = rod / (stroke / 2).
  double rodRatio() const;
  // m^3: pi/4 bore^2 stroke.
  double displacement() const;
};

// The slider-crank: the volume at theta degrees after top dead centre,
// V2 (1 + (r - 1)/2 (Rc + 1 - cos theta - sqrt(Rc^2 - sin^2 theta))).
double cylinderVolume(double theta_deg, double V2, double r, double rod_ratio);
// Its inverse on 0..180 degrees: the angle at which the volume is V.
double crankAngleAt(double V, double V2, double r, double rod_ratio);
// s per crank degree at rpm: t = theta / (6 N).
inline double secondsPerDegree(double rpm) { return 1.0 / (6.0 * rpm); }

// ---- The rate ------------------------------------------------------------------

// The forward constants of the engine literature (Hanson and Salimian),
// cm^3/(mol s), and the reverse ones by detailed balance on the species
// data (dn = 0 for all three reactions, so Kc = Kp).
struct ZeldovichConstants {
  double k1f = 0.0, k1r = 0.0;  // N2 + O = NO + N
  double k2f = 0.0, k2r = 0.0;  // N + O2 = NO + O
  double k3f = 0.0, k3r = 0.0;  // N + OH = NO + H
};
ZeldovichConstants zeldovichConstants(double T);

// mol/cm^3 of n kmol in V m^3.
inline double concentration(double n, double V) { return n * 1e-3 / V; }

// The rate's coefficients in one burned-gas state: a = k1f [O][N2],
// B = k2r [O] + k3r [H], C = k2f [O2] + k3f [OH], and k1r.
struct NoRateCoefficients {
  double a = 0.0;    // mol/(cm^3 s)
  double B = 0.0;    // 1/s
  double C = 0.0;    // 1/s
  double k1r = 0.0;  // cm^3/(mol s)
};
NoRateCoefficients noRateCoefficients(const equilibrium::Equilibrium& gas);

// d[NO]/dt = 2 (a C - k1r B [NO]^2) / (C + k1r [NO]), mol/(cm^3 s), at [NO] = no mol/cm^3.
double noRate(const NoRateCoefficients& k, double no);

// ---- The path ------------------------------------------------------------------

// One state of the burned gas on the grid.
struct CrankNode {
  double theta = 0.0;    // degrees after top dead centre
  double V = 0.0;        // m^3
  double T = 0.0;        // K
  double n_total = 0.0;  // kmol, the equilibrium's
  double n_O = 0.0, n_OH = 0.0, n_H = 0.0;
  double n_NO_equilibrium = 0.0;
  // ln of a, B, C and k1r, interpolated between the nodes.
  std::array<double, 4> log_rate{};
  // 1/s: -d(rate)/d[NO] at the equilibrium amount, how fast NO relaxes to it.
  double relaxation = 0.0;
};
CrankNode crankNode(double theta, const equilibrium::Equilibrium& gas);

struct CrankPath {
  equilibrium::Status status = equilibrium::Status::noSolution;
  double V2 = 0.0;          // m^3
  double r = 0.0;           // V1 / V2
  double rod_ratio = 0.0;
  // From state 3 (theta 0, or where V = V3 at constant pressure) to bottom
  // dead centre; every multiple of 5 degrees past the first is a node.
  std::vector<CrankNode> nodes;
  int refinement = 1;
};

// The shifting isentrope of `shifting` (its state 3 and V4 = V1) on the crank
// of rod ratio Rc with V2 at top dead centre: each state an equilibrium at a
// temperature extrapolated from the last nodes, started from the last
// solution and moved onto the isentrope along its slope (one solve where the
// extrapolation is close). refinement 2 halves every step of the grid and of
// the integration.
CrankPath crankPath(const equilibrium::ExpansionPath& shifting, double V2, double rod_ratio, int refinement = 1);

// ---- NO at one speed -------------------------------------------------------------

struct NitricOxide {
  equilibrium::Status status = equilibrium::Status::noSolution;
  double rpm = 0.0;
  std::vector<double> n;     // kmol of NO at each node of the path
  double n_exhaust = 0.0;    // kmol at bottom dead centre
  double ppm_exhaust = 0.0;  // of the wet gas there
  // The crank angle after which the amount stays within 1 % of its final
  // value at the nodes: the crossing of that band after the last node outside
  // it, on the cubic through the amounts and rates at the interval's ends.
  double freeze_deg = 0.0;
};

// The amount of NO from none at the path's first node, by an L-stable
// two-stage implicit rule (each stage's equation solved exactly: it is a
// quadratic), on the rate's coefficients interpolated between the nodes;
// fewer steps where the amount is frozen.
NitricOxide nitricOxide(const CrankPath& path, double rpm);

// NO2's molar mass, kg/kmol: NOx is counted as NO2.
double no2MolarMass();
// g of NOx (as NO2) per kWh of indicated work W J.
double noxGramsPerKWh(double n_no, double W);

// ---- NO of a row of the cycle -------------------------------------------------------

// A row's NO at one engine speed; not a number where it cannot be had.
struct NoxFigures {
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  equilibrium::Status status = equilibrium::Status::noSolution;
  std::string note;               // why a figure is missing; empty when all are had
  double rpm = kNone;
  double NO_exhaust_ppm = kNone;  // at bottom dead centre, of the wet gas there
  double NOx_g_per_kWh = kNone;   // as NO2, per kWh of the cycle's work W
  double NO_freeze_deg = kNone;
  NitricOxide no;                 // the amounts at the path's nodes, for the trace
};

// A row's NO: the crank path of its `full` products, which every speed of the
// row shares, and the figures at the engine's speed.
struct NoxRow {
  equilibrium::Status status = equilibrium::Status::noSolution;  // of the path
  std::string note;                    // why there is no path; empty when there is
  double NO_ppm = NoxFigures::kNone;   // the equilibrium's at state 3, of the wet gas
  double W = NoxFigures::kNone;        // J, the cycle's work, for the g/kWh
  double displacement = NoxFigures::kNone;  // m^3, of the engine
  CrankPath path;
  NoxFigures at_engine_speed;
};

// NO of a row: `shifting` the shifting expansion of its state 3 (the `full`
// products) to V1 = r V2, the engine (its rod ratio and speed), and the
// cycle's work W (J) on the same charge.
NoxRow noxRow(const equilibrium::ExpansionPath& shifting, double V2, double r, const Engine& engine, double W);
// The row's figures at another speed, on its path.
NoxFigures noxAtSpeed(const NoxRow& row, double rpm);

// ---- The trace ---------------------------------------------------------------------

struct NoTraceRow {
  double theta = 0.0;  // degrees
  double V = 0.0;      // m^3
  double T = 0.0;      // K
  // ppm of the wet gas
  double O = 0.0, OH = 0.0, H = 0.0;
  double NO = 0.0, NO_equilibrium = 0.0;
};
// The first node and every multiple of 5 degrees after it (of a row:
// noTrace(row.path, figures.no)).
std::vector<NoTraceRow> noTrace(const CrankPath& path, const NitricOxide& no);

}  // namespace adiabat::kinetics
