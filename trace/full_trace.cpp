// The trace of a full pass: the charge on the full equilibrium's data, every
// temperature step with every equilibrium solution inside it (the element
// potentials' Newton iterations, the amounts, each reaction's equilibrium
// constant against the amounts' quotient), the end state with its balances,
// and with the cycle the expansion's steps and figures.
#include "trace/full_trace.h"

#include "exchange/gases.h"
#include "trace/charge_trace.h"

#include <cmath>

#include "engine/nox.h"
#include "kinetics/nitric_oxide.h"
#include "table/csv.h"
#include "text/numbers.h"

namespace adiabat {

namespace {

namespace eq = equilibrium;

std::string n(double value) { return roundTrip(value); }
std::string q(double value, const char* unit) { return n(value) + " " + unit; }

const char* const kElementNames[eq::kElementCount] = {"C", "H", "O", "N"};

// The temperature Newton's tolerance, as the core holds it: a step below this
// fraction of T ends the search.
constexpr const char* kTemperatureToleranceText = "1e-10 T";

std::string amountsLine(const eq::Amounts& amounts) {
  std::string line;
  for (int j = 0; j < eq::kSpeciesCount; ++j)
    line += std::string(j ? ", " : "") + eq::kSpeciesTable[j].name + " " + n(amounts[j]);
  return line + " kmol; total " + q(eq::totalAmount(amounts), "kmol");
}

std::string elementsLine(const eq::ElementAmounts& b) {
  std::string line;
  for (int e = 0; e < eq::kElementCount; ++e) line += std::string(e ? ", " : "") + kElementNames[e] + " " + n(b[e]);
  return line + " kmol";
}

// The reactions among the eleven species a trace checks, dissociations first:
// each written as reactants = products, with nu (products positive).
struct Reaction {
  const char* text;
  eq::Amounts nu;
};

eq::Amounts stoichiometry(std::initializer_list<std::pair<int, double>> terms) {
  eq::Amounts nu{};
  for (const auto& [j, v] : terms) nu[j] = v;
  return nu;
}

const Reaction kReactions[] = {
    {"CO2 = CO + 1/2 O2", stoichiometry({{eq::kCO2, -1}, {eq::kCO, 1}, {eq::kO2, 0.5}})},
    {"H2O = H2 + 1/2 O2", stoichiometry({{eq::kH2O, -1}, {eq::kH2, 1}, {eq::kO2, 0.5}})},
    {"H2O = OH + 1/2 H2", stoichiometry({{eq::kH2O, -1}, {eq::kOH, 1}, {eq::kH2, 0.5}})},
    {"H2 = 2 H", stoichiometry({{eq::kH2, -1}, {eq::kH, 2}})},
    {"O2 = 2 O", stoichiometry({{eq::kO2, -1}, {eq::kO, 2}})},
    {"N2 = 2 N", stoichiometry({{eq::kN2, -1}, {eq::kN, 2}})},
    {"N2 + O2 = 2 NO", stoichiometry({{eq::kN2, -1}, {eq::kO2, -1}, {eq::kNO, 2}})},
};

// Each reaction whose species are all present: Kp at p0 from the data,
// against the quotient of the partial pressures over p0, n_j R T / (V p0).
std::string reactionsText(const eq::Equilibrium& s, const char* indent) {
  std::string t = std::string(indent) + "each reaction's Kp = exp(-sum nu_j g_j / (R T)) against the quotient of "
                  "p_j / p0 = n_j R T / (V p0):\n";
  for (const Reaction& reaction : kReactions) {
    bool present = true;
    double log_quotient = 0.0;
    for (int j = 0; j < eq::kSpeciesCount; ++j) {
      if (reaction.nu[j] == 0.0) continue;
      if (!(s.n[j] > 0.0)) present = false;
      else log_quotient += reaction.nu[j] * std::log(s.n[j] * eq::kR * s.T / (s.V * eq::kP0));
    }
    if (!present) continue;
    const double log_k = eq::lnK(reaction.nu, s.T);
    t += std::string(indent) + "  " + reaction.text + ": Kp = " + n(std::exp(log_k)) + ", quotient " +
         n(std::exp(log_quotient)) + ", ln Kp - ln quotient = " + n(log_k - log_quotient) + "\n";
  }
  return t;
}

// Writes what the equilibrium solutions of one phase (the combustion, or the
// expansion) show, and each temperature step with its law.
class SolutionsText final : public eq::EquilibriumObserver {
 public:
  // value: what the law's temperature step balances, for instance "U = sum n_j u_j(T)".
  // end: what the search ends on, at the last step's T + dT.
  SolutionsText(std::string value, std::string target, std::string derivative, std::string end = "the equilibrium")
      : value_(std::move(value)), target_(std::move(target)), derivative_(std::move(derivative)), end_(std::move(end)) {}

  void start(const eq::ElementAmounts&, double T, double V_or_P, bool constant_pressure) override {
    // A solution before any step: the state the search starts from.
    if (!pending_.empty() && steps_ == 0) {
      text_ += "  the search starts from the equilibrium at state 3 (its shift with T and V):\n" + pending_;
      pending_.clear();
    }
    ++solutions_;
    pending_ += "    equilibrium at T = " + q(T, "K") + (constant_pressure ? ", P = " + q(V_or_P, "Pa") : ", V = " + q(V_or_P, "m3")) +
                ":\n";
  }

  void iteration(const eq::EquilibriumIteration& it) override {
    flushIteration(it.count);
    // The unknowns before each step; the last line is after the last step.
    std::string line = it.step > 0.0 ? "      iteration " + std::to_string(it.iteration) + ": "
                                     : "      after " + std::to_string(it.iteration) + " iteration" +
                                           (it.iteration == 1 ? "" : "s") + ": ";
    for (int i = 0; i < it.count; ++i) {
      line += i ? ", " : "";
      line += it.element[i] == eq::kElementCount ? "ln n = " + n(it.unknown[i])
                                                 : std::string("pi_") + kElementNames[it.element[i]] + " = " + n(it.unknown[i]);
    }
    line += "; residuals ";
    for (int i = 0; i < it.count; ++i) {
      line += i ? ", " : "";
      line += it.element[i] == eq::kElementCount ? "sum n_j - n " + n(it.residual[i])
                                                 : std::string(kElementNames[it.element[i]]) + " " + n(it.residual[i]);
    }
    line += " kmol";
    if (it.step > 0.0) {
      pending_ += line + (it.step == 1.0 ? "; Newton's step taken whole\n"
                                         : "; " + n(it.step) + " of Newton's step taken (ln n limited)\n");
    } else {
      held_ = line;
      held_count_ = it.count;
    }
  }

  void solved(const eq::Equilibrium& s) override {
    if (!held_.empty())
      pending_ += held_ + (s.ok() ? "; the balances are met\n" : "; the iteration stops\n");
    held_.clear();
    iterations_ += s.iterations;
    if (!s.ok()) {
      pending_ += std::string("      not solved: ") + eq::statusText(s.status) + "\n";
      return;
    }
    pending_ += "      amounts: " + amountsLine(s.n) + "\n";
    pending_ += reactionsText(s, "      ");
    last_ = s;
  }

  void temperatureStep(const eq::TemperatureStep& st) override {
    ++steps_;
    std::string t = "  step " + std::to_string(st.step) + ": T = " + q(st.T, "K");
    if (st.step > 1 && st.T != next_T_) t += " (Newton's step left the bracket of the temperatures tried: its midpoint)";
    t += "\n" + pending_;
    pending_.clear();
    const double residual = st.value - st.target;
    t += "    " + value_ + " = " + n(st.value) + ", " + target_ + " = " + n(st.target) + ": residual " + n(residual) +
         ", derivative " + derivative_ + " = " + n(st.derivative) + "\n";
    next_T_ = st.T + st.dT;
    if (residual == 0.0) {
      t += "    the residual is 0: T is the root\n";
    } else {
      t += "    Newton's step dT = -residual / derivative = " + q(st.dT, "K");
      if (std::fabs(st.dT) <= 1e-10 * st.T)
        t += ": below " + std::string(kTemperatureToleranceText) + "; the end is " + end_ + " at T + dT = " +
             q(next_T_, "K") + "\n";
      else
        t += " -> T + dT = " + q(next_T_, "K") + "\n";
    }
    text_ += t;
  }

  // The steps so far, and the solutions after the last step (the end state).
  std::string text() const {
    return pending_.empty() ? text_ : text_ + "  the end: the equilibrium at the last step's T + dT\n" + pending_;
  }
  int steps() const { return steps_; }
  int solutions() const { return solutions_; }
  int iterations() const { return iterations_; }

 private:
  // A held end of an iteration followed by more: a warm start given up, or at
  // (T, P) the problem with n held solved before n is set free.
  void flushIteration(int next_count) {
    if (held_.empty()) return;
    pending_ += held_ + (next_count > held_count_ ? "; the balances are met with n held: now n free\n"
                                                  : "; not met: started again from complete combustion\n");
    held_.clear();
  }

  std::string value_, target_, derivative_, end_;
  std::string text_;
  std::string pending_;
  std::string held_;
  int held_count_ = 0;
  double next_T_ = 0.0;
  int steps_ = 0;
  int solutions_ = 0;
  int iterations_ = 0;
  eq::Equilibrium last_;
};

class FullTrace final : public SweepPassWatcher {
 public:
  FullTrace(const Fuel& fuel, const CycleInputs& conditions, const SweepCycle& cycle)
      : fuel_(fuel),
        cycle_(cycle),
        combustion_(conditions.constant_pressure ? "H = sum n_j h_j(T)" : "U = sum n_j u_j(T)",
                    conditions.constant_pressure ? "H_charge" : "U_charge",
                    conditions.constant_pressure ? "Cp = dH/dT of the reacting mixture at P"
                                                 : "Cv = dU/dT of the reacting mixture at V"),
        expansion_(cycle.expansion.polytropic_index ? "n R T" : "S",
                   cycle.expansion.polytropic_index ? "P V on the polytrope" : "S3",
                   cycle.expansion.polytropic_index ? "R (n + T dn/dT)" : "Cv / T"),
        compression_("S", "S1", "Cv / T", "the charge") {}

  // The six-species observers see nothing of a full pass.
  void startingEstimate(const CycleState&) override {}
  void newtonStep(const NewtonStep&) override {}
  void quartStep(double, double) override {}
  void solved(const DissociationSolution&) override {}
  void tried(double, double, double) override {}
  void message(const std::string&) override {}
  exchange::Observer* exchangeObserver() override { return &exchange_; }
  eq::EquilibriumObserver* combustionObserver() override { return &combustion_; }
  eq::EquilibriumObserver* fullCompressionObserver() override { return &compression_; }
  eq::EquilibriumObserver* expansionObserver() override { return &expansion_; }

  void finished(const CycleState& state, const SweepRow& row, const CycleFigures* figures,
                const FullPass* full) override {
    state_ = state;
    row_ = row;
    if (figures) figures_ = *figures;
    has_cycle_ = figures != nullptr;
    if (full) full_ = *full;
  }

  std::string text(const RowSpec& spec) const;

 private:
  std::string inputsAndFuel() const;
  std::string chargeAndCompression() const;
  std::string endState() const;
  std::string cycleFigures() const;
  std::string engineOutNo() const;

  const Fuel& fuel_;
  const SweepCycle& cycle_;
  SolutionsText combustion_;
  SolutionsText expansion_;
  SolutionsText compression_;
  CycleState state_;
  SweepRow row_;
  CycleFigures figures_;
  bool has_cycle_ = false;
  FullPass full_;
  ExchangeTrace exchange_;
};

std::string FullTrace::inputsAndFuel() const {
  const eq::FuelFormula& f = full_.formula;
  std::string t = "1. Inputs and the fuel\n";
  t += "  P1 = " + q(state_.P1, "Pa") + " (" + q(displayBar(state_.P1), "bar") + " as the report shows it)\n";
  t += "  T1 = " + q(state_.T1, "K") +
       (cycle_.gas_exchange ? " (the mixture of the intake at T_i = " + q(row_.T_intake, "K") + " and the residual: the gas exchange below)" : "") +
       "\n";
  t += compressionInputLine(state_);
  t += std::string("  combustion at constant ") + (state_.constant_pressure ? "pressure" : "volume") + "\n";
  t += "  fuel " + fuel_.label + ": C = " + n(f.carbon) + ", H = " + n(f.hydrogen) + ", O = " + n(f.oxygen) +
       " atoms per molecule\n";
  t += "  molar mass M = " + q(f.molar_mass, "kg/kmol") + "\n";
  t += "  stoichiometric oxygen s = C + H/4 - O/2 = " + q(f.stoichO2(), "kmol O2 per kmol fuel") + "\n";
  t += "  lower calorific value LCV = " + q(f.lcv, "kJ/kg") + "\n";
  t += "  vapour energy e(T) = e0 T + e1 T^2 + e2 T^3 + e3 T^4: e0 = " + q(f.e[0], "J/(kmol K)") + ", e1 = " +
       q(f.e[1], "J/(kmol K^2)") + ", e2 = " + q(f.e[2], "J/(kmol K^3)") + ", e3 = " + q(f.e[3], "J/(kmol K^4)") +
       "\n";
  t += "  products: CO2, CO, H2O, H2, O2, N2, OH, H, O, NO, N as ideal gases on GRI-Mech 3.0's NASA polynomials, R = " +
       q(eq::kR, "J/(kmol K)") + ", p0 = " + q(eq::kP0, "Pa") + "\n";
  t += "  the fuel's energy on the data's scale, the LCV a heating value at constant pressure: h_fuel(298.15 K) = "
       "[C h_CO2 + (H/2) h_H2O - s h_O2](298.15 K) + M LCV 1000 = " +
       q(eq::fuelEnthalpy298(f), "J/kmol") + "\n";
  t += "    u_fuel(T) = h_fuel(298.15 K) - R 298.15 K + e(T) - e(298.15 K); u_fuel(298.15 K) = " +
       q(eq::fuelInternalEnergy(f, 298.15), "J/kmol") + "\n\n";
  return t;
}

std::string FullTrace::chargeAndCompression() const {
  const CycleState& s = state_;
  const eq::Charge& c = full_.charge;
  const double o2 = full_.formula.stoichO2() / s.phi;
  const double n2 = o2 * eq::nitrogenPerOxygen();
  std::string t = "2. The charge and its compression (1 kmol of fuel)\n";
  if (s.isentropic_compression) {
    const eq::Compression& k = full_.compression;
    t += "  state 1 as the other rows have it: n_charge = " + q(s.n_charge, "kmol") +
         ", V1 = n_charge R T1 / P1 = " + q(s.V1, "m3") + "; V2 = V1 / r = " + q(s.V2, "m3") + "\n";
    t += "  isentropic compression of the charge at its composition on the data: T2 where S(T2, V2) = S1, S = sum n_j "
         "(s_j(T) - R ln(n_j R T / (V p0))), the fuel vapour's s from cp = de/dT + R, 0 at 298.15 K; by Newton on T, "
         "(dS/dT)_V = Cv / T:\n";
    if (k.status == eq::Status::converged || k.steps > 0) {
      t += "    S1 = S(T1, V1) = " + q(k.S1, "J/K") + ", U1 = " + q(k.U1, "J") + "\n";
      t += compression_.text();
    }
    if (k.status != eq::Status::converged) return t + "  no state 2: " + row_.notes + "\n\n";
    t += "  T2 = " + q(s.T2, "K") + ", S(T2, V2) = " + q(k.S2, "J/K") + ", P2 = r P1 T2 / T1 = " + q(s.P2, "Pa") +
         " (" + q(displayBar(s.P2), "bar") + ")\n";
    t += "  U2 = " + q(k.U2, "J") + ": W12 = U2 - U1 = " + q(k.W12, "J") + " (work done on the charge)\n";
  } else {
    t += "  states 1 and 2 as the other rows have them: n_charge = " + q(s.n_charge, "kmol") +
         ", V1 = n_charge R T1 / P1 = " + q(s.V1, "m3") + "\n";
    t += "  V2 = V1 / r = " + q(s.V2, "m3") + ", T2 = r^(k - 1) T1 = " + q(s.T2, "K") + ", P2 = r^k P1 = " +
         q(s.P2, "Pa") + " (" + q(displayBar(s.P2), "bar") + ")\n";
  }
  t += "  the charge burnt: 1 kmol fuel, s / phi = " + n(o2) + " kmol O2 and " + n(eq::nitrogenPerOxygen()) +
       " s / phi = " + n(n2) + " kmol N2; " + q(c.n, "kmol") + "\n";
  const std::string burned = burnedGasLines(s, fuel_.properties);
  t += burned;
  t += "  element amounts: " + elementsLine(c.b) + "\n";
  t += "  U_charge = u_fuel(T2) + n_O2 u_O2(T2) + n_N2 u_N2(T2)" +
       std::string(burned.empty() ? "" : " + sum n_j u_j(T2) of the burned gas") + " = " +
       n(eq::fuelInternalEnergy(full_.formula, s.T2)) + " + " + n(o2) + " " + n(eq::internalEnergy(eq::kO2, s.T2)) +
       " + " + n(n2) + " " + n(eq::internalEnergy(eq::kN2, s.T2)) + (burned.empty() ? "" : " + ...") + " = " +
       q(c.U, "J") + "\n";
  if (s.constant_pressure) t += "  H_charge = U_charge + n R T2 = " + q(c.U + c.n * eq::kR * s.T2, "J") + "\n";
  return t + "\n";
}

std::string FullTrace::endState() const {
  const eq::Combustion& c = full_.combustion;
  const eq::Equilibrium& s = c.products;
  std::string t = "4. The end state and its checks\n";
  if (c.status != eq::Status::converged) {
    t += "  no end state: " + full_.combustion_note + "\n";
    t += "  valid: no (" + row_.notes + ")\n";
    return t;
  }
  t += "  T3 = " + q(s.T, "K") + " (the equilibrium at the last step's T + dT)\n";
  if (s.constant_pressure) {
    t += "  P3 = P2 = " + q(s.P, "Pa") + " (" + q(row_.P3_bar, "bar") + ")\n";
    t += "  V3 = n3 R T3 / P3 = " + q(s.V, "m3") + ", expansion ratio V3 / V2 = " + n(row_.expansion_ratio) + "\n";
  } else {
    t += "  P3 = n3 R T3 / V2 = " + q(s.P, "Pa") + " (" + q(row_.P3_bar, "bar") + ")\n";
  }
  t += "  products: " + amountsLine(s.n) + "\n";
  t += "  mole fractions:";
  for (int k = kCO2; k <= kN2; ++k) t += std::string(k ? "," : "") + " " + kSpeciesNames[k] + " " + n(row_.x_products[k]);
  for (int i = 0; i < kMinorSpeciesCount; ++i) t += std::string(", ") + kMinorSpeciesNames[i] + " " + n(row_.x_minor[i]);
  t += "\n";
  t += "  NO = x_NO 1e6 = " + q(row_.NO_ppm, "ppm") + " of the wet gas\n";
  const eq::ElementAmounts b = eq::elementAmounts(s.n);
  t += "  balances, as relative residuals:\n";
  for (int e = 0; e < eq::kElementCount; ++e)
    if (full_.charge.b[e] != 0.0)
      t += std::string("    ") + kElementNames[e] + " (products - charge) / charge = " +
           n((b[e] - full_.charge.b[e]) / full_.charge.b[e]) + "\n";
  const double target = s.constant_pressure ? full_.charge.U + full_.charge.n * eq::kR * state_.T2 : full_.charge.U;
  t += std::string("    ") + (s.constant_pressure ? "enthalpy (H - H_charge) / H_charge = " : "energy (U - U_charge) / U_charge = ") +
       n(c.residual / target) + "\n";
  t += "  temperature steps " + std::to_string(c.steps) + ", equilibrium solutions " +
       std::to_string(combustion_.solutions()) + ", their iterations " + std::to_string(combustion_.iterations()) + "\n";
  t += std::string("  valid: ") + (row_.valid ? "yes" : "no") + (row_.notes.empty() ? "" : " (" + row_.notes + ")") +
       "\n";
  return t;
}

std::string FullTrace::cycleFigures() const {
  const CycleState& s = state_;
  const CycleFigures& f = figures_;
  std::string t = "\n5. The rest of the cycle\n";
  t += cycleOpeningLines(s, f);
  if (!full_.expansion.expanded) {
    t += std::string("  ") + cycleVerdictText(f.verdict) + "\n";
    return t;
  }
  const eq::ExpansionPath& path = full_.expansion.path;
  if (s.constant_pressure)
    t += "  W23 = P3 (V3 - V2) = " + q(f.W23, "J") + "\n";
  else
    t += "  W23 = " + q(f.W23, "J") + " (constant volume)\n";
  t += "  S3 = sum n_j (s_j(T3) - R ln(n_j R T3 / (V3 p0))) = " + q(f.S3, "J/K") + "\n";
  t += "  U3 = sum n_j u_j(T3) = " + q(f.U3, "J") + "\n";
  t += "  V4 = V1 = " + q(path.V4, "m3") + "\n";
  const bool frozen = path.composition == gas::Composition::frozen;
  const std::string products = frozen ? "state 3's amounts (frozen)" : "the equilibrium at each T and V (shifting)";
  if (path.polytropic_index)
    t += "  expansion P V^m constant, m = " + n(*path.polytropic_index) + ", products " + products +
         ": T4 where n4 R T4 = P4 V4, P4 = P3 (V3 / V4)^m, by Newton on T:\n";
  else
    t += "  isentropic expansion, products " + products + ": T4 where S(T4, V4) = S3, by Newton on T:\n";
  t += expansion_.text();
  if (f.verdict == CycleVerdict::noExpansionStroke || f.verdict == CycleVerdict::endNotFound) {
    t += std::string("  ") + cycleVerdictText(f.verdict) +
         (f.verdict == CycleVerdict::endNotFound ? std::string(" (") + eq::statusText(full_.expansion.end.state4.status) + ")" : "") +
         "\n";
    return t;
  }
  const eq::Equilibrium& s4 = full_.expansion.end.state4;
  t += "  T4 = " + q(s4.T, "K") + ", P4 = " + q(s4.P, "Pa") + " (" + q(f.P4_bar, "bar") + ")\n";
  t += "  products at state 4: " + amountsLine(s4.n) + "\n";
  t += "  U4 = sum n_j u_j(T4) = " + q(f.U4, "J") + "\n";
  if (path.polytropic_index) {
    const double m = *path.polytropic_index;
    if (m == 1.0)
      t += "  W34 = P3 V3 ln(V4 / V3) = " + q(f.W34, "J") + "\n";
    else
      t += "  W34 = (P3 V3 - P4 V4) / (m - 1) = " + q(f.W34, "J") + "\n";
    const eq::ExpansionEnd& isentropic = full_.expansion.isentropic_end;
    if (isentropic.found)
      t += "  the isentropic expansion from state 3 would give W34 = U3 - U4 = " + q(isentropic.W34, "J") +
           " (T4 = " + q(isentropic.state4.T, "K") + ")\n";
    else
      t += std::string("  the isentropic expansion from state 3 has no end at V4 (") +
           eq::statusText(isentropic.state4.status) + "): the heat into the polytrope Q34 = U4 - U3 + W34 = " +
           q((f.U4 - f.U3) + f.W34, "J") + "\n";
  } else {
    t += "  W34 = U3 - U4 = " + q(f.W34, "J") + "\n";
  }
  t += "  W = W34 + W23 - W12 = " + q(f.W_net, "J") + "\n";
  t += "  efficiency eta = W / Q = " + n(f.efficiency) + "\n";
  t += "  IMEP = W / (V1 - V2) = " + q(f.imep, "Pa") + " (" + q(f.imep_bar, "bar") + ")\n";
  t += pumpingLines(s, f, cycle_);
  const std::string notes = cycleNotes(f);
  if (!notes.empty()) t += "  notes: " + notes + "\n";
  return t;
}

std::string FullTrace::engineOutNo() const {
  const engine::Engine& eng = cycle_.engine;
  std::string t = "\n6. Engine-out NO: the extended Zeldovich mechanism down the expansion stroke\n";
  if (!cycleComputesNo(cycle_))
    return t + "  not computed: the NO model follows the shifting isentrope, and this expansion is " +
           (cycle_.expansion.frozen ? "frozen" : "polytropic") + "\n";
  if (!full_.nox_computed) return t + "  not computed: the cycle has no state 4\n";
  const engine::NoxRow& nox = full_.nox;
  const engine::NoxFigures& f = full_.nox_figures;
  t += "  engine: bore " + q(eng.bore_mm, "mm") + ", stroke " + q(eng.stroke_mm, "mm") + ", rod " +
       q(eng.rod_mm, "mm") + ", Rc = rod / (stroke / 2) = " + n(eng.rodRatio()) +
       ", displacement pi/4 bore^2 stroke = " + q(nox.displacement, "m3") + ", speed " + q(eng.rpm, "rev/min") +
       " (t = theta / (6 N): " + q(engine::secondsPerDegree(eng.rpm), "s") + " per degree)\n";
  t += "  the burned gas follows S(T, V(theta)) = S3, V(theta) = V2 (1 + (r - 1)/2 (Rc + 1 - cos theta - "
       "sqrt(Rc^2 - sin^2 theta))), O, H, OH, O2 and N2 at equilibrium, N in steady state; NO from 0 at state 3 by "
       "d[NO]/dt = 2 (a C - k1r B [NO]^2) / (C + k1r [NO])\n";
  t += "  NO_ppm at state 3 = " + q(nox.NO_ppm, "ppm") + " of the wet gas\n";
  if (nox.status != eq::Status::converged) return t + "  " + f.note + "\n";
  t += "  the crank path: " + std::to_string(nox.path.nodes.size()) + " states from theta = " +
       q(nox.path.nodes.front().theta, "deg") + " to 180 deg; every 5 degrees, amounts in ppm of the wet gas:\n";
  t += "  theta_deg, V_m3, T_K, O_ppm, OH_ppm, H_ppm, NO_ppm, NO_equilibrium_ppm\n";
  for (const engine::NoTraceRow& r : engine::noTrace(nox.path, f.no))
    t += "  " + n(r.theta) + ", " + n(r.V) + ", " + n(r.T) + ", " + n(r.O) + ", " + n(r.OH) + ", " + n(r.H) + ", " +
         n(r.NO) + ", " + n(r.NO_equilibrium) + "\n";
  t += "  NO at bottom dead centre: " + q(f.no.n_exhaust, "kmol") + ", " + q(f.NO_exhaust_ppm, "ppm") +
       " of the wet gas there (NO_exhaust_ppm)\n";
  if (!std::isnan(f.NOx_g_per_kWh))
    t += "  NOx as NO2 = n_NO " + n(kinetics::no2MolarMass()) + " kg/kmol 1000 / (W / 3.6e6) = " +
         q(f.NOx_g_per_kWh, "g/kWh") + "\n";
  t += "  the amount stays within 1 % of its final value after theta = " + q(f.NO_freeze_deg, "deg") + "\n";
  if (!f.note.empty()) t += "  notes: " + f.note + "\n";
  return t;
}

std::string FullTrace::text(const RowSpec& spec) const {
  std::string t = "Trace of one pass: " + fuel_.label + ", " + ratioText(spec) +
                  ", full equilibrium (eleven species)\n\n";
  if (row_.too_rich) return t + "  " + row_.notes + ": nothing is computed\n";
  t += inputsAndFuel();
  t += chargeAndCompression();
  const bool cp = state_.constant_pressure;
  t += std::string("3. The end of combustion: Newton's method on T for ") +
       (cp ? "H_products(T, P2) = H_charge" : "U_products(T, V2) = U_charge") + " until |dT| <= " +
       kTemperatureToleranceText + ", the products at each T in equilibrium\n";
  t += "  each equilibrium by Newton's method on the element potentials pi_e (lambda_e / (R T)) of the elements "
       "present: n_j = exp(-g_j(T) / (R T) + " +
       std::string(cp ? "ln n - ln(P / p0)" : "ln(V p0 / (R T))") +
       " + sum_e a_je pi_e), until every element balance holds within 1e-14 of its amount" +
       (cp ? " and sum n_j = n" : "") + "\n";
  const eq::CombustionStart& start = full_.start;
  if (start.potentials.set) {
    t += "  the search starts where the complete-combustion products would hold the charge's " +
         std::string(cp ? "enthalpy" : "energy") + ", T = " + q(start.T, "K") +
         ", from the potentials that give those products, a major product they lack at 1 % (O2) or 0.5 % of "
         "the total:";
    const char* separator = " ";
    for (int e = 0; e < eq::kElementCount; ++e)
      if (full_.charge.b[e] > 0.0) {
        t += std::string(separator) + "pi_" + kElementNames[e] + " = " + n(start.potentials.pi[e]);
        separator = ", ";
      }
    if (cp) t += ", ln n = " + n(start.potentials.log_n);
    t += "\n";
  } else {
    t += "  the search starts at T = " + q(start.T, "K") + " from complete combustion (a cold start)\n";
  }
  t += combustion_.text() + "\n";
  t += endState();
  if (has_cycle_) t += cycleFigures();
  if (has_cycle_ && !std::isnan(row_.T4)) t += engineOutNo();
  if (cycle_.gas_exchange) {
    exchange::Setting setting = exchangeSetting(state_, cycle_);
    setting.T_intake = row_.T_intake;
    const exchange::FullGas gas(fuel_.properties, full_.formula, spec.phi, setting);
    t += exchange_.text(has_cycle_ && !std::isnan(row_.T4) ? 7 : 6, row_, cycle_,
                        gas.mixingBalance(row_.residual, exchange_.last().T_residual, row_.T1), figures_.Q);
  }
  return t;
}

}  // namespace

std::string compressionInputLine(const CycleState& s) {
  if (s.isentropic_compression)
    return "  compression ratio r = " + n(s.compression_ratio) + ", isentropic compression\n";
  return "  compression ratio r = " + n(s.compression_ratio) + ", index k = " + n(s.compression_index) + "\n";
}

std::string ratioText(const RowSpec& spec) {
  if (std::isnan(spec.lambda)) return "phi = " + n(spec.phi);
  return "lambda = " + n(spec.lambda) + " (phi = 1 / lambda = " + n(spec.phi) + ")";
}

std::string cycleOpeningLines(const CycleState& s, const CycleFigures& f) {
  std::string t;
  if (s.isentropic_compression)
    t += "  W12 = U2 - U1 = " + q(f.W12, "J") + " (work done on the charge along its isentrope)\n";
  else if (s.compression_index == 1.0)
    t += "  W12 = P1 V1 ln r = " + q(f.W12, "J") + " (work done on the charge)\n";
  else
    t += "  W12 = (P2 V2 - P1 V1) / (k - 1) = " + q(f.W12, "J") + " (work done on the charge)\n";
  t += "  Q = n_fuel M LCV 1000 = " + q(f.Q, "J") + "\n";
  t += "  Otto efficiency 1 - r^(1 - 1.4) = " + n(f.efficiency_otto) + "\n";
  return t;
}

std::string traceFullPass(const Fuel& fuel, const RowSpec& spec, SweepRow* row) {
  FullTrace trace(fuel, spec.conditions, spec.cycle);
  SweepRow result = sweepPass(fuel, spec, nullptr, &trace);
  if (result.too_rich) trace.finished(CycleState{}, result, nullptr, nullptr);
  std::string text = trace.text(spec);
  if (row) *row = std::move(result);
  return text;
}

}  // namespace adiabat
