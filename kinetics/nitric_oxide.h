// Engine-out NO by the extended Zeldovich mechanism: O, H, OH, O2 and N2 of
// the burned gas at their equilibrium amounts, N in steady state, and NO, a
// trace species, formed from none at the first state at the rate of the
// three reactions
//   N2 + O = NO + N,  N + O2 = NO + O,  N + OH = NO + H.
// The rate is had from gas states (gas/gas_state.h), and the amount along a
// path of them: a sequence of states at a coordinate x that grows with time,
// s seconds per unit of x.
#pragma once

#include <array>
#include <vector>

#include "gas/gas_state.h"

namespace adiabat::kinetics {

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
NoRateCoefficients noRateCoefficients(const gas::State& gas);

// d[NO]/dt = 2 (a C - k1r B [NO]^2) / (C + k1r [NO]), mol/(cm^3 s), at [NO] = no mol/cm^3.
double noRate(const NoRateCoefficients& k, double no);

// ---- The amount along a path of states ---------------------------------------

// The rate at one state of the path.
struct RateNode {
  double x = 0.0;        // where on the path
  double V = 0.0;        // m^3
  double n_total = 0.0;  // kmol
  // ln of a, B, C and k1r, interpolated between the nodes.
  std::array<double, 4> log_rate{};
  // 1/s: -d(rate)/d[NO] at the equilibrium amount, how fast NO relaxes to it.
  double relaxation = 0.0;
};
RateNode rateNode(double x, const gas::State& gas);

struct NitricOxide {
  // Whether the amounts were had: not for no nodes, nor where a node's rate,
  // the steps an interval needs or the amount along them is not finite (the
  // rest is then empty).
  bool marched = false;
  std::vector<double> n;     // kmol of NO at each node
  double n_exhaust = 0.0;    // kmol at the last
  double ppm_exhaust = 0.0;  // of the wet gas there
  // The x after which the amount stays within 1 % of its final value at the
  // nodes: the crossing of that band after the last node outside it, on the
  // cubic through the amounts and rates at the interval's ends.
  double freeze_x = 0.0;
};

// The amount of NO from none at the first node, s seconds per unit of x, by
// an L-stable two-stage implicit rule (each stage's equation solved exactly:
// it is a quadratic), on the rate's coefficients interpolated between the
// nodes; fewer steps where the amount is frozen. refinement 2 halves every
// step. Nothing (not marched) for no nodes, or where the march cannot be
// made of finite numbers.
NitricOxide nitricOxide(const std::vector<RateNode>& nodes, double s, int refinement = 1);

// NO2's molar mass, kg/kmol: NOx is counted as NO2.
double no2MolarMass();
// g of NOx (as NO2) per kWh of indicated work W J.
double noxGramsPerKWh(double n_no, double W);

}  // namespace adiabat::kinetics
