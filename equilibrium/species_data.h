// The eleven product species of the full equilibrium and their thermodynamic
// data: NASA 7-coefficient polynomials, two temperature ranges each.
#pragma once

#include <array>

namespace adiabat::equilibrium {

enum Species : int { kCO2, kCO, kH2O, kH2, kO2, kN2, kOH, kH, kO, kNO, kN, kSpeciesCount };
enum Element : int { kCarbon, kHydrogen, kOxygen, kNitrogen, kElementCount };

// Universal gas constant, J/(kmol K), and the data's reference pressure, Pa.
constexpr double kR = 8314.462618;
constexpr double kP0 = 101325.0;

// Where every species changes from its low to its high polynomial, K.
constexpr double kTmid = 1000.0;
// The temperatures the equilibrium accepts: the top of the set's common range
// (3500 K, where most fits end); below it down to 200 K (N2's fit starts at
// 300 K and is used down to 200 K, where its cp is flat).
constexpr double kTmin = 200.0;
constexpr double kTmax = 3500.0;

struct SpeciesEntry {
  const char* name;
  std::array<int, kElementCount> atoms;  // C, H, O, N
  // cp/R = a0 + a1 T + a2 T^2 + a3 T^3 + a4 T^4;
  // h/(R T) = a0 + a1 T/2 + a2 T^2/3 + a3 T^3/4 + a4 T^4/5 + a5/T;
  // s/R = a0 ln T + a1 T + a2 T^2/2 + a3 T^3/3 + a4 T^4/4 + a6 (at kP0).
  std::array<double, 7> low;   // below kTmid
  std::array<double, 7> high;  // from kTmid
};

// GRI-Mech 3.0 thermodynamic data (thermo30.dat, released 7/30/99;
// http://combustion.berkeley.edu/gri-mech/version30/text30.html), digit for
// digit as in the public gri30 mechanism files: dimensionless NASA
// 7-coefficient form, enthalpies on the scale of the elements at 298.15 K.
// Published ranges: N2 300-1000-5000 K, NO and N 200-1000-6000 K, the others
// 200-1000-3500 K.
constexpr std::array<SpeciesEntry, kSpeciesCount> kSpeciesTable = {{
    {"CO2", {1, 0, 2, 0},
     {2.35677352, 8.98459677e-03, -7.12356269e-06, 2.45919022e-09, -1.43699548e-13, -4.83719697e+04, 9.90105222},
     {3.85746029, 4.41437026e-03, -2.21481404e-06, 5.23490188e-10, -4.72084164e-14, -4.8759166e+04, 2.27163806}},
    {"CO", {1, 0, 1, 0},
     {3.57953347, -6.1035368e-04, 1.01681433e-06, 9.07005884e-10, -9.04424499e-13, -1.4344086e+04, 3.50840928},
     {2.71518561, 2.06252743e-03, -9.98825771e-07, 2.30053008e-10, -2.03647716e-14, -1.41518724e+04, 7.81868772}},
    {"H2O", {0, 2, 1, 0},
     {4.19864056, -2.0364341e-03, 6.52040211e-06, -5.48797062e-09, 1.77197817e-12, -3.02937267e+04, -0.849032208},
     {3.03399249, 2.17691804e-03, -1.64072518e-07, -9.7041987e-11, 1.68200992e-14, -3.00042971e+04, 4.9667701}},
    {"H2", {0, 2, 0, 0},
     {2.34433112, 7.98052075e-03, -1.9478151e-05, 2.01572094e-08, -7.37611761e-12, -917.935173, 0.683010238},
     {3.3372792, -4.94024731e-05, 4.99456778e-07, -1.79566394e-10, 2.00255376e-14, -950.158922, -3.20502331}},
    {"O2", {0, 0, 2, 0},
     {3.78245636, -2.99673416e-03, 9.84730201e-06, -9.68129509e-09, 3.24372837e-12, -1063.94356, 3.65767573},
     {3.28253784, 1.48308754e-03, -7.57966669e-07, 2.09470555e-10, -2.16717794e-14, -1088.45772, 5.45323129}},
    {"N2", {0, 0, 0, 2},
     {3.298677, 1.4082404e-03, -3.963222e-06, 5.641515e-09, -2.444854e-12, -1020.8999, 3.950372},
     {2.92664, 1.4879768e-03, -5.68476e-07, 1.0097038e-10, -6.753351e-15, -922.7977, 5.980528}},
    {"OH", {0, 1, 1, 0},
     {3.99201543, -2.40131752e-03, 4.61793841e-06, -3.88113333e-09, 1.3641147e-12, 3615.08056, -0.103925458},
     {3.09288767, 5.48429716e-04, 1.26505228e-07, -8.79461556e-11, 1.17412376e-14, 3858.657, 4.4766961}},
    {"H", {0, 1, 0, 0},
     {2.5, 7.05332819e-13, -1.99591964e-15, 2.30081632e-18, -9.27732332e-22, 2.54736599e+04, -0.446682853},
     {2.50000001, -2.30842973e-11, 1.61561948e-14, -4.73515235e-18, 4.98197357e-22, 2.54736599e+04, -0.446682914}},
    {"O", {0, 0, 1, 0},
     {3.1682671, -3.27931884e-03, 6.64306396e-06, -6.12806624e-09, 2.11265971e-12, 2.91222592e+04, 2.05193346},
     {2.56942078, -8.59741137e-05, 4.19484589e-08, -1.00177799e-11, 1.22833691e-15, 2.92175791e+04, 4.78433864}},
    {"NO", {0, 0, 1, 1},
     {4.2184763, -4.638976e-03, 1.1041022e-05, -9.3361354e-09, 2.803577e-12, 9844.623, 2.2808464},
     {3.2606056, 1.1911043e-03, -4.2917048e-07, 6.9457669e-11, -4.0336099e-15, 9920.9746, 6.3693027}},
    {"N", {0, 0, 0, 1},
     {2.5, 0.0, 0.0, 0.0, 0.0, 5.6104637e+04, 4.1939087},
     {2.4159429, 1.7489065e-04, -1.1902369e-07, 3.0226245e-11, -2.0360982e-15, 5.6133773e+04, 4.6496096}},
}};

}  // namespace adiabat::equilibrium
