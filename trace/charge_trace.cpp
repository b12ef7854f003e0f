/*
 * Writes the parts of a row's trace that concern burned gas in the charge, the pumping work and
 * the gas exchange's iteration. Two functions format a finished cycle state directly and return an
 * empty string when the row has nothing to show, so their result can be appended without a test.
 * The gas exchange needs memory instead: an observer turns each cycle into a line as it is
 * reported, and text() later puts the collected lines between a description of the method and the
 * closing balance. It must therefore be called after the iteration has ended.
 */
#include "trace/charge_trace.h"

#include <cmath>

#include "text/numbers.h"

namespace adiabat {

namespace {

std::string n(double value) { return roundTrip(value); }
std::string q(double value, const char* unit) { return n(value) + " " + unit; }

// Pairs g[j] with the name at the same j, so the order of the burned gas's amounts must stay that
// of kSpeciesNames.
std::string burnedLine(const gas::BurnedGas& g) {
  std::string line;
  for (int j = 0; j < gas::kBurnedSpeciesCount; ++j)
    line += std::string(j ? ", " : "") + gas::kSpeciesNames[j] + " " + n(g[j]);
  return line + " kmol";
}

}  // namespace

std::string burnedGasLines(const CycleState& s, const FuelProperties& fuel) {
  const gas::ChargeComposition& c = s.charge;
  // Negated so that a NaN amount returns the empty string as zero does.
  if (!(c.burned_fuel > 0.0)) return "";
  const double e = gas::egrEquivalents(s.egr_fraction);
  const double b = gas::burnedEquivalents(s.residual_fraction, s.egr_fraction);
  const double n_burned = gas::burnedAmount(c.burned);
  std::string t = "  burned gas beside the fresh charge (residual F_r = " + n(s.residual_fraction) +
                  ", EGR F_e = " + n(s.egr_fraction) + "): the same fuel and ratio's, without NO\n";
  // With F_e = F_r = 0.1 the printed formula gives e = 1/9 = 0.1111 and b = 0.1111 + 0.1111 *
  // 1.1111 = 0.2346; the second term, b - e = 0.1235, is the residual's part.
  t += "    fresh-mixture equivalents b = F_e / (1 - F_e) + F_r / (1 - F_r) (1 + F_e / (1 - F_e)) = " + n(e) +
       " + " + n(b - e) + " = " + n(b) + " per kmol of fuel with its air\n";
  t += std::string("    the burned gas of 1 kmol of fuel with its air, ") +
       (s.phi > 1.0 ? "rich: CO from the water-gas equilibrium x_CO2 x_H2 / (x_CO x_H2O) = " +
                          n(gas::kWaterGasConstant)
                    : std::string("complete combustion")) +
       ": " + burnedLine(gas::burnedGasPerFuel(fuel, s.phi)) + "\n";
  t += "    in the charge, b n_fuel = " + q(c.burned_fuel, "kmol") + " of fuel's worth: " + burnedLine(c.burned) +
       "; " + q(n_burned, "kmol") + ", x_burned = " + n(n_burned / s.n_charge) + " of n_charge\n";
  t += "    the products are those of n_fuel (1 + b) = " + q(c.fuel + c.burned_fuel, "kmol") +
       " of fuel with its air; a dissociation solution's amounts are per kmol of it\n";
  return t;
}

std::string pumpingLines(const CycleState& s, const CycleFigures& f, const SweepCycle& cycle) {
  if (!(s.charge.burned_fuel > 0.0) && !cycle.gas_exchange) return "";
  // Without a state 4 the loop comes back with a NaN W_pump, which drops the whole block.
  const PumpingLoop loop = pumpingLoop(s, f, cycle.exhaust_pressure);
  if (std::isnan(loop.W_pump)) return "";
  // W_pump is positive when the exhaust pressure exceeds P1: P_e = 1.2e5 Pa, P1 = 1e5 Pa and V1 -
  // V2 = 0.9 m3 give 18000 J, and the net IMEP falls by the pmep of 20000 Pa.
  std::string t = "  pumping loop: P_e = " + q(cycle.exhaust_pressure, "Pa") + ", W_pump = (P_e - P1) (V1 - V2) = " +
                  q(loop.W_pump, "J") + "\n";
  t += "  pmep = P_e - P1 = " + q(loop.pmep, "Pa") + " (" + q(loop.pmep_bar, "bar") +
       "), IMEP_net = (W - W_pump) / (V1 - V2) = " + q(loop.imep_net, "Pa") + " (" + q(loop.imep_net_bar, "bar") +
       ")\n";
  t += "  efficiency_net = (W - W_pump) / Q = " + n(loop.efficiency_net) + "\n";
  return t;
}

void ExchangeTrace::iterate(const exchange::Iterate& step) {
  ++cycles_;
  // Kept before the early returns, so last() also gives a cycle that broke off.
  last_ = step;
  lines_ += "  cycle " + std::to_string(step.cycle) + ": residual " + n(step.residual) + " at T_e = " +
            q(step.T_residual, "K") + ", T1 = " + q(step.T1, "K");
  // A zero or NaN temperature both mean that the cycle did not reach state 4; the line ends here
  // with its own newline.
  if (!(step.state4.T > 0.0)) {
    lines_ += ": no state 4\n";
    return;
  }
  lines_ += "; T4 = " + q(step.state4.T, "K") + ", P4 = " + q(step.state4.P, "Pa");
  if (std::isnan(step.T_exhaust)) {
    lines_ += ": no exhaust temperature\n";
    return;
  }
  lines_ += "; T_e = " + q(step.T_exhaust, "K") + ", its residual " + n(step.next_residual) + " (change " +
            n(step.next_residual - step.residual) + ")\n";
}

std::string ExchangeTrace::text(int section, const SweepRow& row, const SweepCycle& cycle, double mixing_balance,
                                double Q) const {
  if (!cycle.gas_exchange) return "";
  std::string t = "\n" + std::to_string(section) + ". The gas exchange (--residual auto)\n";
  t += "  blowdown from state 4 at the burned gas's composition to P_e = " + q(cycle.exhaust_pressure, "Pa") +
       ": s(T_e, P_e) = s(T4, P4) per kmol; the residual n_r = P_e V2 / (R T_e) in V2\n";
  t += "  intake at P1 and T_i = " + q(row.T_intake, "K") +
       ": U1 = U_residual(T_e) + H_intake(T_i) - P1 (V1 - V2), P1 V1 = n1 R T1\n";
  // Full-equilibrium and engine rows have a single stopping rule; the other rows converge in two
  // stages, so the wording follows the row.
  t += "  the first cycle without residual at T_i; each next from the residual the intake reproduces at an exhaust "
       "temperature (the last cycle's, from the third on a secant's)" +
       std::string(row.products == Products::full || row.engine_cycle
                       ? ", until the change is below 1e-10\n"
                       : "; state 4 by Newton's method alone until the change is below 1e-8, then whole cycles until "
                         "it is below 1e-10\n");
  t += lines_;
  t += "  " + std::to_string(cycles_) + " cycle(s); the row is the last one, run again with this trace";
  // The row's notes are repeated only if they contain the words "gas exchange", so this depends on
  // how those notes are phrased.
  t += row.notes.find("gas exchange") == std::string::npos ? "\n" : " (" + row.notes + ")\n";
  if (!std::isnan(mixing_balance))
    t += "  its intake's mixing, (U1 + P1 (V1 - V2) - U_residual - H_intake) / (M LCV 1000) = " +
         n(mixing_balance / Q) + "\n";
  return t;
}

}  // namespace adiabat
