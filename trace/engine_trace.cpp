/*
 * Runs one engine-cycle row through the sweep's own pass with a watcher attached, then writes what
 * the watcher saw as numbered sections: inputs, charge, selected crank angles, figures and, where
 * used, the gas exchange. The watcher copies the row and the pass when the engine reports its end,
 * and the text is built from those copies, so nothing is integrated a second time. Its formulas
 * are printed beside values the pass computed, and a change to the model's equations must be
 * repeated in the strings here. NaN marks a quantity that does not exist at a step, and the text
 * then says so or leaves it out.
 */
#include "trace/engine_trace.h"

#include <cmath>
#include <cstdlib>

#include "exchange/gases.h"
#include "sweep/engine_pass.h"
#include "text/numbers.h"
#include "trace/charge_trace.h"
#include "trace/full_trace.h"

namespace adiabat {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAtmosphere = 101325.0;  // Pa, the knock delay's unit

std::string n(double value) { return roundTrip(value); }
std::string q(double value, const char* unit) { return n(value) + " " + unit; }

const char* productsText(Products products) {
  switch (products) {
    case Products::complete:
      return "complete combustion (no)";
    case Products::six:
      return "the six-species dissociation equilibrium (yes)";
    case Products::full:
      return "the full equilibrium (full)";
  }
  // Reached only by a value that no case handles, such as a newly added enumerator; the text would
  // then lack its products.
  return "";
}

// Sees the engine pass: its gas exchange's cycles and what it computed.
class EngineTrace final : public SweepPassWatcher {
 public:
  // The ideal pass's steps, which an engine row does not take.
  void message(const std::string&) override {}
  void startingEstimate(const CycleState&) override {}
  void newtonStep(const NewtonStep&) override {}
  void quartStep(double, double) override {}
  void solved(const DissociationSolution&) override {}
  void tried(double, double, double) override {}
  void finished(const CycleState&, const SweepRow&, const CycleFigures*, const FullPass*) override {}
  // Hands out a pointer to a member, so this object must stay alive for as long as the pass
  // reports to it.
  exchange::Observer* exchangeObserver() override { return &exchange_; }
  void engineFinished(const SweepRow& row, const EnginePass& pass) override {
    row_ = row;
    pass_ = pass;
    finished_ = true;
  }

  std::string text(const Fuel& fuel, const RowSpec& spec) const;

 private:
  std::string inputs(const Fuel& fuel, const RowSpec& spec) const;
  std::string charge() const;
  std::string angles() const;
  std::string figures(const RowSpec& spec) const;

  ExchangeTrace exchange_;
  SweepRow row_;
  EnginePass pass_;
  // While false, text() prints only the row's notes, since pass_ still holds defaults.
  bool finished_ = false;
};

// Reads the settings the pass used rather than the request, so a searched burn start or a T1 mixed
// by the gas exchange appears with its final value.
std::string EngineTrace::inputs(const Fuel& fuel, const RowSpec& spec) const {
  const cylinder::Settings& s = pass_.settings;
  const CycleState& state = pass_.state;
  std::string t = "1. Inputs\n";
  t += "  P1 = " + q(state.P1, "Pa") + " (" + q(displayBar(state.P1), "bar") + ")\n";
  t += "  T1 = " + q(state.T1, "K") +
       (spec.cycle.gas_exchange ? " (the mixture of the intake at T_i = " + q(row_.T_intake, "K") +
                                      " and the residual: the gas exchange below)"
                                : "") +
       "\n";
  t += "  compression ratio r = " + n(s.compression_ratio) +
       "; the unburned charge is compressed on its own isentrope, less the heat it loses\n";
  t += "  fuel " + fuel.label + ", LCV = " + q(fuel.properties.lcv, "kJ/kg") + ", M = " +
       q(fuel.properties.molar_mass, "kg/kmol") + "; the burned gas in " + productsText(spec.products) +
       ", the unburned charge frozen\n";
  // N rev/min is 6 N degrees per second, hence dt: 3000 rev/min gives 1 / 18000 = 5.56e-5 s per
  // degree. A bore and stroke of 0.086 m give V_d = 5.0e-4 m3.
  t += "  engine: bore B = " + q(s.bore, "m") + ", stroke L = " + q(s.stroke, "m") + ", rod l = " + q(s.rod, "m") +
       ", N = " + q(s.rpm, "rev/min") + "; V_d = pi/4 B^2 L = " +
       q(kPi / 4.0 * (s.bore * s.bore) * s.stroke, "m3") + ", dt = 1 / (6 N) = " + q(1.0 / (6.0 * s.rpm), "s") +
       " per degree\n";
  // At theta_s + dtheta the burned fraction is 1 - exp(-a), not 1: with a = 5 it is 0.9933, and
  // the remainder is what the figures report as unburned.
  t += "  burn: x_b = 1 - exp(-a ((theta - theta_s) / dtheta)^(m + 1)), theta_s = " + q(s.burn_start, "deg");
  if (pass_.mbt)
    t += std::string(" (the start of the most gross IMEP between ") + n(kMbtFrom) + " and " + n(kMbtTo) +
         " deg, golden sections to 0.1 deg" + (pass_.at_end ? ", at an end of the search" : "") + ")";
  t += ", dtheta = " + q(s.burn_duration, "deg") + ", a = " + n(s.wiebe_a) + ", m = " + n(s.wiebe_m) + "\n";
  if (s.woschni)
    t += "  heat loss: h = 3.26 B^-0.2 p^0.8 T^-0.55 w^0.8 W/(m2 K) (Heywood 1988, eq. 12.19), w = 2.28 S_p + C2 "
         "(V_d T_r / (p_r V_r)) max(p - p_m, 0), S_p = 2 L N / 60 = " +
         q(2.0 * s.stroke * s.rpm / 60.0, "m/s") + "; walls at T_w = " + q(s.wall_temperature, "K") + "\n";
  else
    t += "  heat loss: none\n";
  // The 17.68 is in milliseconds, while the steps print tau in seconds. For ON = 100, p = 20 atm
  // and T_u = 800 K, tau = 17.68 * 0.00614 * 115.6 = 12.55 ms.
  t += "  knock: tau = 17.68 ms (ON/100)^3.402 (p/atm)^-1.7 exp(3800 / T_u) (Douaud and Eyzat 1978), ON = " +
       n(s.octane) + "; I = integral of dt / tau from -180 deg\n\n";
  return t;
}

std::string EngineTrace::charge() const {
  const CycleState& state = pass_.state;
  const cylinder::Settings& s = pass_.settings;
  std::string t = "2. The charge at state 1 (the model's, 1 kmol of fuel)\n";
  t += "  n_charge = " + q(state.n_charge, "kmol") + ", V1 = n_charge R T1 / P1 = " + q(s.V1, "m3") + "\n";
  t += "  the fresh fuel's energy n_fuel M LCV 1000 = " + q(s.fuel_energy, "J") + "\n";
  // The scale from the model's charge to the real cylinder is printed only for a completed cycle.
  // The volume is V_d plus the clearance V_d / (r - 1): V_d = 5e-4 m3 and r = 10 give 5.56e-4 m3.
  if (pass_.figures.outcome == cylinder::Outcome::done)
    t += "  the cylinder holds it at V(-180) = V_d r / (r - 1): " + n(pass_.figures.scale) +
         " times the model's charge\n";
  t += "\n";
  return t;
}

// The model's terms at a step.
std::string stepLines(const cylinder::CrankStep& c, const cylinder::Settings& s, const char* what) {
  // One step as a block of lines. Each zone temperature is NaN while its zone is empty: T_b before
  // anything has burned, T_u once all has.
  std::string t = "  theta = " + q(c.theta, "deg") + " (" + what + "): V = " + q(c.V, "m3") + ", P = " + q(c.P, "Pa") +
                  " (" + q(displayBar(c.P), "bar") + ")\n";
  t += "    x_b = " + n(c.x_b) + ", T_u = " + (std::isnan(c.T_u) ? std::string("none (all burned)") : q(c.T_u, "K")) +
       ", T_b = " + (std::isnan(c.T_b) ? std::string("none (nothing burned)") : q(c.T_b, "K")) +
       ", T_mean = P V / (n R) = " + q(c.T_mean, "K") + "\n";
  t += "    heat release Q_fuel dx_b/dtheta = " + q(c.heat_release, "J/deg") + ", heat loss = " +
       q(c.heat_loss, "J/deg") + "\n";
  if (s.woschni)
    t += "    Woschni: p_m = " + (std::isnan(c.P_motored) ? std::string("none (not burning)") : q(c.P_motored, "Pa")) +
         ", w = " + q(c.gas_velocity, "m/s") + ", h = " + q(c.h, "W/(m2 K)") + ", A = pi B^2 / 2 + 4 V / B = " +
         q(c.area, "m2") + "\n";
  // The delay needs an unburned temperature, so without one only the integral reached so far is
  // shown. With N = 3000 and tau = 12.55 ms the rate is 5.56e-5 / 0.01255 = 0.0044 per degree.
  if (!std::isnan(c.T_u))
    t += "    tau(P / atm = " + n(c.P / kAtmosphere) + ", T_u) = " + q(c.ignition_delay, "s") +
         ", dI/dtheta = dt / tau = " + q(1.0 / (6.0 * s.rpm) / c.ignition_delay, "per deg") + ", ";
  else
    t += "    ";
  t += "I = " + n(c.knock_integral);
  if (!std::isnan(c.NO_ppm)) t += ", NO = " + q(c.NO_ppm, "ppm");
  return t + "\n";
}

std::string EngineTrace::angles() const {
  const std::vector<cylinder::CrankStep>& steps = pass_.crank;
  const cylinder::Settings& s = pass_.settings;
  const cylinder::Figures& f = pass_.figures;
  std::string t = "3. The cycle at a few crank angles (of the cylinder)\n";
  // The lookups below take the first and last step, so an empty list must leave here, with the
  // cycle's note as the reason.
  if (steps.empty()) return t + "  none: " + f.note + "\n\n";
  // The step at an angle, or the one nearest it.
  const auto at = [&](double theta) -> const cylinder::CrankStep& {
    // Starts from the first step, so the list must not be empty. The strict comparison keeps the
    // earlier of two equally near steps: 0.5 between steps at 0 and 1 picks 0.
    std::size_t best = 0;
    for (std::size_t i = 1; i < steps.size(); ++i)
      if (std::fabs(steps[i].theta - theta) < std::fabs(steps[best].theta - theta)) best = i;
    return steps[best];
  };
  t += stepLines(steps.front(), s, "bottom dead centre, the intake closed");
  t += stepLines(at(s.burn_start), s, "the burn's start");
  const cylinder::CrankStep& half = at(f.CA50);
  // Exact equality is meant: the step is called CA50 only if it lies on that very angle, otherwise
  // the label gives the true CA50 beside the step's own theta.
  const std::string ca50 = half.theta == f.CA50 ? std::string("CA50, half burned") : "the step nearest CA50 = " + q(f.CA50, "deg");
  // In the order of their angles.
  const cylinder::CrankStep& top = at(0.0);
  // This test and its negation below print the half-burned step exactly once: a CA50 of -3 deg
  // comes before top dead centre, one of 8 deg, or the same step, after it.
  if (half.theta < top.theta) t += stepLines(half, s, ca50.c_str());
  t += stepLines(top, s, "top dead centre");
  if (!(half.theta < top.theta)) t += stepLines(half, s, ca50.c_str());
  t += stepLines(steps.back(), s, "the exhaust opens");
  t += "  integrator: " + std::to_string(f.steps) + " steps, " + std::to_string(f.evaluations) +
       " right-hand sides, " + std::to_string(f.burned_states) + " burned gas states\n\n";
  return t;
}

std::string EngineTrace::figures(const RowSpec& spec) const {
  const cylinder::Figures& f = pass_.figures;
  const cylinder::Settings& s = pass_.settings;
  std::string t = "4. The figures (gross, of the closed part)\n";
  if (f.outcome != cylinder::Outcome::done) {
    t += "  none: " + f.note + "\n";
  } else {
    // The settings hold the energy of the model's 1 kmol of fuel; the scale brings it to the
    // cylinder's charge, to which W and Q_lost belong.
    const double fuel = s.fuel_energy * f.scale;
    const double V_d = kPi / 4.0 * (s.bore * s.bore) * s.stroke;
    t += "  W = integral of P dV = " + q(f.W, "J") + "\n";
    t += "  IMEP = W / V_d = " + q(f.imep, "Pa") + " (" + q(row_.imep_bar, "bar") + ")\n";
    t += "  efficiency = W / (n_fuel M LCV 1000 of the cylinder, " + q(fuel, "J") + ") = " + n(f.efficiency) + "\n";
    t += "  heat lost Q_lost = " + q(f.Q_lost, "J") + ", its fraction Q_lost / " + q(fuel, "J") + " = " +
         n(f.heat_loss_fraction) + "\n";
    // For a closed charge the change of U, W and Q_lost sum to zero, as in -1400 + 1000 + 400 J,
    // so what is printed is the residue of the calculation. The fuel's energy is no separate term
    // because U already contains it; it serves only as the scale.
    t += "  energy balance: U(+180) - U(-180) + W + Q_lost = " + q(f.U_end - f.U_start + f.W + f.Q_lost, "J") +
         ", over the fuel's energy " + n((f.U_end - f.U_start + f.W + f.Q_lost) / fuel) + "\n";
    t += "  P_max = " + q(f.P_max, "Pa") + " at " + q(f.theta_P_max, "deg") + "; T_burned_max = " +
         q(f.T_burned_max, "K") + "\n";
    // The burn law solved for theta. For x = 0.5, a = 5, m = 2, theta_s = -20 and dtheta = 50 deg:
    // (0.6931 / 5)^(1/3) = 0.5175, so CA50 = -20 + 25.9 = 5.9 deg.
    t += "  CA10, CA50, CA90 = theta_s + dtheta (-ln(1 - x) / a)^(1 / (m + 1)) = " + q(f.CA10, "deg") + ", " +
         q(f.CA50, "deg") + ", " + q(f.CA90, "deg") + "\n";
    t += "  at +180 deg: T4 = P V / (n R) = " + q(f.T4, "K") + ", P4 = " + q(f.P4, "Pa") + ", unburned 1 - x_b = " +
         n(f.unburned_fraction) + "\n";
    if (!std::isnan(f.NO_ppm))
      t += "  NO at +180 deg = " + q(f.NO_ppm, "ppm") + " of the cylinder's gas, as NO2 per kWh of W: " +
           q(f.NOx_g_per_kWh, "g/kWh") + "\n";
    // A NaN angle means that the integral never reached 1; its final value then shows how near it
    // came.
    if (std::isnan(f.knock_deg))
      t += "  knock: none, I = " + n(f.knock_integral) + " at +180 deg\n";
    else
      t += "  knock at " + q(f.knock_deg, "deg") + ", where I reaches 1\n";
    // The same condition as in pumpingLines, but the values come from the row. An IMEP of 10 bar
    // with a pmep of 0.2 bar leaves 9.8 bar net.
    if (spec.cycle.gas_exchange || pass_.state.charge.burned_fuel > 0.0)
      t += "  pumping: pmep = P_e - P1 = " + q(row_.pmep_bar, "bar") + ", IMEP_net = (W - pmep V_d) / V_d = " +
           q(row_.imep_net_bar, "bar") + " (V_d = " + q(V_d, "m3") + ")\n";
  }
  // Outside the branch above, so a cycle without figures still states its validity and notes.
  t += std::string("  valid: ") + (row_.valid ? "yes" : "no") + (row_.notes.empty() ? "" : " (" + row_.notes + ")") +
       "\n";
  return t;
}

std::string EngineTrace::text(const Fuel& fuel, const RowSpec& spec) const {
  std::string t = "Trace of one engine cycle: " + fuel.label + ", " + ratioText(spec) + ", " +
                  productsText(spec.products) + "\n\n";
  // Must come before the sections, which read pass_.
  if (row_.too_rich || !finished_) return t + "  " + row_.notes + ": nothing is computed\n";
  t += inputs(fuel, spec);
  t += charge();
  t += angles();
  t += figures(spec);
  if (spec.cycle.gas_exchange) {
    exchange::Setting setting = exchangeSetting(pass_.state, spec.cycle);
    // The balance is taken at the intake temperature stored in the row, the one the inputs section
    // prints.
    setting.T_intake = row_.T_intake;
    // The last cycle's residual temperature goes with the row's residual and T1; a value from
    // another cycle would upset the mixing balance.
    const double T_residual = exchange_.last().T_residual;
    // Complete combustion shares the six-species gas here; only the full equilibrium has a gas
    // model of its own.
    const double balance =
        spec.products == Products::full
            ? exchange::FullGas(fuel.properties, fuelFormula(fuel), spec.phi, setting)
                  .mixingBalance(row_.residual, T_residual, row_.T1)
            : exchange::SixSpeciesGas(fuel.properties, fuel.species, spec.phi, setting)
                  .mixingBalance(row_.residual, T_residual, row_.T1);
    t += exchange_.text(5, row_, spec.cycle, balance, pass_.settings.fuel_energy);
  }
  return t;
}

}  // namespace

std::string traceEnginePass(const Fuel& fuel, const RowSpec& spec, SweepRow* row) {
  EngineTrace trace;
  SweepRow result = sweepPass(fuel, spec, nullptr, &trace);
  // A row that is too rich is recorded with an empty pass, so that text() has its notes to print;
  // text() stops before it reads that pass.
  if (result.too_rich) trace.engineFinished(result, EnginePass{});
  std::string text = trace.text(fuel, spec);
  // The caller may pass null for the row. Moving it is harmless to the trace, which holds its own
  // copy.
  if (row) *row = std::move(result);
  return text;
}

}  // namespace adiabat
