// A build without CVODE: no integrator, which the sweep tells its users
// before it takes an engine row.
#include "cylinder/ode.h"

namespace adiabat::cylinder {

struct Ode::Parts {};

Ode::Ode(OdeSystem&, int, double, const std::vector<double>&, double) {}
Ode::~Ode() = default;
bool Ode::start(double, const double*) { return false; }
void Ode::stopAt(double) {}
void Ode::watchRoot(bool) {}
Ode::Result Ode::advance(double t_out, double& t, double*) {
  t = t_out;
  return Result::failed;
}
long Ode::steps() const { return 0; }

bool odeAvailable() { return false; }

}  // namespace adiabat::cylinder
