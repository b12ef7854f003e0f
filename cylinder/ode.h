// The ODE integrator the cycle runs on: the variable-order Adams method of
// SUNDIALS' CVODE with a fixed-point iteration (the cycle's equations are not
// stiff), its error held to a relative and absolute tolerance per unknown,
// its steps at most max_step, with a root function watched where asked.
#pragma once

#include <memory>
#include <vector>

namespace adiabat::cylinder {

// The equations: y' = f(t, y), and a root function g(t, y).
class OdeSystem {
 public:
  virtual ~OdeSystem() = default;
  // 0, or 1 when y is no state (the integrator then tries a shorter step).
  virtual int rhs(double t, const double* y, double* dy) = 0;
  virtual double root(double t, const double* y) {
    static_cast<void>(t), static_cast<void>(y);
    return 1.0;
  }
};

class Ode {
 public:
  enum class Result { reached, root, failed };

  Ode(OdeSystem& system, int size, double rtol, const std::vector<double>& atol, double max_step);
  ~Ode();
  Ode(const Ode&) = delete;
  Ode& operator=(const Ode&) = delete;

  // Starts again at t0 from y0 (after a change in the equations there).
  bool start(double t0, const double* y0);
  // No step goes past t.
  void stopAt(double t);
  // Whether the root function is watched.
  void watchRoot(bool on);
  // To t_out (interpolated within the last step), or to a root of g before
  // it (then t is the root's); y gets the state there.
  Result advance(double t_out, double& t, double* y);
  // Steps taken since the first start.
  long steps() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Whether this build has the integrator.
bool odeAvailable();

}  // namespace adiabat::cylinder
