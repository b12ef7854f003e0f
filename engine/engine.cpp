// The slider-crank and the crank grid.
#include "engine/engine.h"

#include <algorithm>
#include <cmath>

namespace adiabat::engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The grid's step at top dead centre, and how far it goes before it has
// grown by itself.
constexpr double kNodeStep = 2.5;
constexpr double kStepGrowth = 30.0;

double radians(double deg) { return deg * (kPi / 180.0); }

}  // namespace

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

std::vector<double> crankGrid(double from, int refinement) {
  std::vector<double> grid;
  grid.reserve(static_cast<size_t>(refinement * 48));
  for (int k = 1; k * kGridMark <= 180.0; ++k) {
    const double to = k * kGridMark;
    if (to <= from) continue;
    const double middle = 0.5 * (from + to);
    const double step = kNodeStep * (1.0 + middle / kStepGrowth);
    const int pieces = refinement * static_cast<int>(std::ceil((to - from) / step));
    for (int p = 1; p <= pieces; ++p) grid.push_back(p == pieces ? to : from + (to - from) * p / pieces);
    from = to;
  }
  return grid;
}

}  // namespace adiabat::engine
