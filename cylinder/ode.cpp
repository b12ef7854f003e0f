// The cycle's hold on CVODE.
#include "cylinder/ode.h"

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunnonlinsol/sunnonlinsol_fixedpoint.h>

namespace adiabat::cylinder {

namespace {

// A positive return from rhs passes straight through: CVODE takes it as recoverable and retries,
// where a negative one would end the integration.
int rhsOf(realtype t, N_Vector y, N_Vector dy, void* data) {
  return static_cast<OdeSystem*>(data)->rhs(t, N_VGetArrayPointer(y), N_VGetArrayPointer(dy));
}

int rootOf(realtype t, N_Vector y, realtype* g, void* data) {
  g[0] = static_cast<OdeSystem*>(data)->root(t, N_VGetArrayPointer(y));
  return 0;
}

// The integrator's failures are the caller's to tell: nothing is printed.
void quiet(int, const char*, const char*, char*, void*) {}

// Steps enough for any closed cycle at the smallest step.
constexpr long kMostSteps = 1000000;

}  // namespace

// `started` tells a first start, which sets CVODE up, from a restart; `root` keeps the caller's
// wish across starts.
struct Ode::Parts {
  OdeSystem* system = nullptr;
  int size = 0;
  SUNContext context = nullptr;
  N_Vector y = nullptr;
  N_Vector atol = nullptr;
  SUNNonlinearSolver solver = nullptr;
  void* mem = nullptr;
  bool started = false;
  bool root = false;
  double rtol = 0.0;
  double max_step = 0.0;
  long steps_before = 0;  // of the starts before the last
};

// Only allocates: CVODE needs t0 and y0 to initialise, so the rest waits for the first start().
// The system is held by pointer and must outlive this object; atol needs at least `size` entries.
Ode::Ode(OdeSystem& system, int size, double rtol, const std::vector<double>& atol, double max_step)
    : parts_(new Parts) {
  Parts& p = *parts_;
  p.system = &system;
  p.size = size;
  p.rtol = rtol;
  p.max_step = max_step;
  SUNContext_Create(nullptr, &p.context);
  p.y = N_VNew_Serial(size, p.context);
  p.atol = N_VNew_Serial(size, p.context);
  for (int i = 0; i < size; ++i) N_VGetArrayPointer(p.atol)[i] = atol[static_cast<size_t>(i)];
  p.mem = CVodeCreate(CV_ADAMS, p.context);
}

// The context goes last, since the vectors, solver and integrator were all created in it.
Ode::~Ode() {
  Parts& p = *parts_;
  if (p.mem) CVodeFree(&p.mem);
  if (p.solver) SUNNonlinSolFree(p.solver);
  if (p.y) N_VDestroy(p.y);
  if (p.atol) N_VDestroy(p.atol);
  if (p.context) SUNContext_Free(&p.context);
}

bool Ode::start(double t0, const double* y0) {
  Parts& p = *parts_;
  for (int i = 0; i < p.size; ++i) N_VGetArrayPointer(p.y)[i] = y0[i];
  if (!p.started) {
    if (CVodeInit(p.mem, rhsOf, t0, p.y) != CV_SUCCESS) return false;
    // Zero acceleration vectors make this a plain fixed-point iteration, which needs no Jacobian
    // or linear solver.
    p.solver = SUNNonlinSol_FixedPoint(p.y, 0, p.context);
    if (!p.solver || CVodeSetNonlinearSolver(p.mem, p.solver) != CV_SUCCESS) return false;
    CVodeSetUserData(p.mem, p.system);
    CVodeSetErrHandlerFn(p.mem, quiet, nullptr);
    CVodeSVtolerances(p.mem, p.rtol, p.atol);
    CVodeSetMaxStep(p.mem, p.max_step);
    CVodeSetMaxNumSteps(p.mem, kMostSteps);
    CVodeRootInit(p.mem, 1, rootOf);
    CVodeSetNoInactiveRootWarn(p.mem);
    p.started = true;
  } else {
    // Read before CVodeReInit, which sets CVODE's count back to zero: after 120 steps, a restart
    // and 80 more, steps() gives 120 + 80 = 200.
    long n = 0;
    CVodeGetNumSteps(p.mem, &n);
    p.steps_before += n;
    if (CVodeReInit(p.mem, t0, p.y) != CV_SUCCESS) return false;
  }
  // Applies a choice made before the first start, when watchRoot could only record it, and drops
  // the root function set above if none is wanted.
  watchRoot(p.root);
  return true;
}

void Ode::stopAt(double t) { CVodeSetStopTime(parts_->mem, t); }

void Ode::watchRoot(bool on) {
  Parts& p = *parts_;
  p.root = on;
  if (p.started) CVodeRootInit(p.mem, on ? 1 : 0, on ? rootOf : nullptr);
}

// Arriving at the stop time also counts as reached, so t can fall short of t_out. Both t and y are
// written even on failure.
Ode::Result Ode::advance(double t_out, double& t, double* y) {
  Parts& p = *parts_;
  realtype reached = 0.0;
  const int flag = CVode(p.mem, t_out, p.y, &reached, CV_NORMAL);
  t = reached;
  for (int i = 0; i < p.size; ++i) y[i] = N_VGetArrayPointer(p.y)[i];
  if (flag == CV_ROOT_RETURN) return Result::root;
  if (flag == CV_SUCCESS || flag == CV_TSTOP_RETURN) return Result::reached;
  return Result::failed;
}

long Ode::steps() const {
  long n = 0;
  CVodeGetNumSteps(parts_->mem, &n);
  return parts_->steps_before + n;
}

bool odeAvailable() { return true; }

}  // namespace adiabat::cylinder
