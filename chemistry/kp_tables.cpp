// Equilibrium-constant tables, linear interpolation and the lookup of KP1, KP2.
#include <cmath>
#include <limits>

#include "chemistry/chemistry.h"

namespace adiabat {

const KpTables kKpTables = {
    {1100.0, 1200.0, 1300.0, 1400.0, 1500.0, 1600.0, 1700.0, 1800.0, 1900.0,
     2000.0, 2100.0, 2200.0, 2300.0, 2400.0, 2500.0, 2600.0, 2700.0, 2800.0,
     2900.0, 3000.0, 3100.0, 3200.0, 3300.0, 3400.0, 3500.0, 4000.0},
    {single(-0.0523718f), single(-0.358319f), single(-0.608747f), single(-0.816167f),
     single(-0.989738f), single(-1.1363f), single(-1.26108f), single(-1.3681f),
     single(-1.4605f), single(-1.54078f), single(-1.61092f), single(-1.67255f),
     single(-1.72694f), single(-1.77515f), single(-1.81804f), single(-1.8563f),
     single(-1.89052f), single(-1.92115f), single(-1.94858f), single(-1.97311f),
     single(-1.99496f), single(-2.01449f), single(-2.03189f), single(-2.04738f),
     single(-2.06112f), single(-2.10885f)},
    {single(20.4222f), single(17.8317f), single(15.6768f), single(13.8181f),
     single(12.2107f), single(10.8072f), single(9.57156f), single(8.4756f),
     single(7.49711f), single(6.61831f), single(5.82483f), single(5.10491f),
     single(4.44884f), single(3.84855f), single(3.29727f), single(2.7893f),
     single(2.31978f), single(1.88456f), single(1.4801f), single(1.10332f),
     single(0.751954f), single(0.422801f), single(0.114194f), single(-0.175689f),
     single(-0.448452f), single(-1.60098f)},
};

void INTANG(const double* xtab, const double* ytab, int n, double x, double& y, int& index) {
  // Keep the interval inside the table: points index and index + 1 must exist.
  if (index < 1) index = 1;
  if (index > n - 1) index = n - 1;

  // Forward search only, never past the last interval.
  while (index < n - 1) {
    const int j = index + 1;
    if (x < xtab[j - 1]) break;
    index = j;
  }

  const int i = index;
  const int j = i + 1;
  const double x_i = xtab[i - 1];
  const double y_i = ytab[i - 1];
  const double dy = ytab[j - 1] - y_i;
  const double dx = xtab[j - 1] - x_i;
  y = ((x - x_i) * dy) / dx + y_i;
}

KpValues lookupKp(double T) {
  KpValues kp;
  if (std::isnan(T)) {
    kp.ln_kp1 = std::numeric_limits<double>::quiet_NaN();
    kp.ln_kp2 = std::numeric_limits<double>::quiet_NaN();
  } else if (T <= kKpTables.temperature[0]) {
    kp.ln_kp1 = kKpTables.ln_kp1[0];
    kp.ln_kp2 = kKpTables.ln_kp2[0];
    kp.point = 1;
    kp.held = true;
  } else if (T >= kKpTables.temperature[kKpPoints - 1]) {
    kp.ln_kp1 = kKpTables.ln_kp1[kKpPoints - 1];
    kp.ln_kp2 = kKpTables.ln_kp2[kKpPoints - 1];
    kp.point = kKpPoints;
    kp.held = true;
  } else {
    // The start is the interval holding T or the one below it; the grid
    // step changes to 500 K at 3500 K.
    int index = 25;
    if (T < 3500.0) index = static_cast<int>(T * single(0.01f)) - 10;
    INTANG(kKpTables.temperature, kKpTables.ln_kp1, kKpPoints, T, kp.ln_kp1, index);
    INTANG(kKpTables.temperature, kKpTables.ln_kp2, kKpPoints, T, kp.ln_kp2, index);
    kp.point = index;
  }
  kp.kp1 = std::exp(kp.ln_kp1);
  kp.kp2 = std::exp(kp.ln_kp2);
  return kp;
}

}  // namespace adiabat
