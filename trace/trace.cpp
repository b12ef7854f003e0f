#include "trace/trace.h"

#include <cmath>

#include "chemistry/chemistry.h"
#include "pass/pass_constants.h"
#include "fuel/energy_terms.h"
#include "table/csv.h"
#include "exchange/gases.h"
#include "trace/charge_trace.h"
#include "trace/engine_trace.h"
#include "trace/full_trace.h"
#include "text/numbers.h"

namespace adiabat {

namespace {

// A number in its shortest round-trip form.
std::string n(double value) { return roundTrip(value); }

// A single-precision constant of the code as it is written: 0.21, not the
// double it widens to.
std::string held(float value) { return shortestText(value); }

// A constant in the exponent form it is written in: 3.8646e8.
std::string exponentForm(double value) {
  const std::string digits = shortestScientificText(value);
  const std::size_t e = digits.find('e');
  std::size_t power = e + 1;
  const bool negative = digits[power] == '-';
  if (digits[power] == '+' || negative) ++power;
  while (power + 1 < digits.size() && digits[power] == '0') ++power;
  return digits.substr(0, e + 1) + (negative ? "-" : "") + digits.substr(power);
}

// The tolerance of Newton's method on T3, "0.1 K".
std::string toleranceText() { return held(kTemperatureTolerance) + " K"; }

// "value unit".
std::string q(double value, const char* unit) { return n(value) + " " + unit; }

std::string amountsLine(const ProductAmounts& amount, double total) {
  std::string line;
  for (int j = 0; j < kHC; ++j) line += std::string(j ? ", " : "") + kSpeciesNames[j] + " " + n(amount[j]);
  return line + " kmol; total " + q(total, "kmol");
}

// c0 z^4 + c1 z^3 + c2 z^2 + c3 z + c4, each coefficient with its own sign.
std::string polynomial(const double coef[5]) {
  static const char* const kPowers[5] = {" z^4", " z^3", " z^2", " z", ""};
  std::string text = n(coef[0]) + kPowers[0];
  for (int i = 1; i < 5; ++i) {
    const bool negative = std::signbit(coef[i]);
    text += std::string(negative ? " - " : " + ") + n(negative ? -coef[i] : coef[i]) + kPowers[i];
  }
  return text;
}

const char* ruleText(RootRule rule) {
  switch (rule) {
    case RootRule::accepted:
      return "QUART's root accepted: it lies in [0, C] and the H2 amount the oxygen balance gives lies in "
             "[0, H/2]";
    case RootRule::bracketedOutside:
      return "bisection of the balance in the CO amount on [0, C], because Newton's root left [0, C]";
    case RootRule::bracketedUnbalanced:
      return "bisection of the balance in the CO amount on [0, C], because Newton's root loses oxygen (its H2 "
             "amount lies outside [0, H/2])";
    case RootRule::rejected:
      return "rejected: Newton's root left [0, C] and nothing is bracketed; 0.99 C taken (the dialogue pauses "
             "here)";
    case RootRule::keptUnbalanced:
      return "Newton's root kept: it loses oxygen, but nothing is bracketed";
    case RootRule::carbonFree:
      return "no carbon: the water equilibrium H2 + 1/2 O2 = H2O alone, by bisection";
  }
  return "";
}

// Every temperature the search for state 2 of an isentropic compression tries.
class CompressionSearch final : public ExpansionObserver {
 public:
  void tried(double, double T, double residual) override {
    text += "    T = " + q(T, "K") + ": S - S1 = " + q(residual, "J/K") + "\n";
  }
  std::string text;
};

// Gathers what the pass shows as it goes, then writes the account.
class Trace final : public SweepPassWatcher {
 public:
  Trace(const Fuel& fuel, const SweepCycle& cycle) : fuel_(fuel), cycle_(cycle) {}

  ExpansionObserver* compressionObserver() override { return &compression_; }

  void startingEstimate(const CycleState& state) override {
    constant_pressure_ = state.constant_pressure;
    steps_ += "  starting estimate T3 = " + n(kEstimatePerPhi) + " phi + T2 - " + n(kEstimateRichDrop) + " max(phi - 1, 0) = " + q(state.T3, "K") +
              " (max(phi - 1, 0) = " + n(state.rich_excess) + ")\n";
  }

  void quartStep(double x, double step) override {
    pending_ += "      z = " + n(x) + ", step P/D = " + n(step) + ", |step / z| = " + n(std::fabs(step / x)) + "\n";
    ++quart_steps_;
  }

  void solved(const DissociationSolution& s) override {
    ++dissociation_calls_;
    std::string text = "    dissociation at T = " + q(s.T, "K") + ", V = " + q(s.V, "m3") + ":\n";
    if (s.kp.held) {
      text += "      T outside the tables: KP1 and KP2 held at their values at " +
              q(kKpTables.temperature[s.kp.point - 1], "K") + "\n";
    } else if (s.kp.point > 0) {
      const double t0 = kKpTables.temperature[s.kp.point - 1];
      const double t1 = kKpTables.temperature[s.kp.point];
      text += "      table interval " + q(t0, "K") + " to " + q(t1, "K") + ", weight (T - " + n(t0) + ") / " +
              n(t1 - t0) + " = " + n((s.T - t0) / (t1 - t0)) + "\n";
    }
    text += "      ln KP1 = " + n(s.kp.ln_kp1) + ", KP1 = " + n(s.kp.kp1) + "; ln KP2 = " + n(s.kp.ln_kp2) +
            ", KP2 = " + n(s.kp.kp2) + "\n";
    text += "      kp2_factor = R T n_fuel KP2^2 / (V " + n(kStandardPressure) + " Pa) = " + n(s.kp2_factor) + "\n";
    text += std::string("      oxygen surplus = ") +
            (fuel_.properties.oxygen_atoms != 0.0 ? "2 (C + H/4 - O/2) / phi + O" : "2 (C + H/4) / phi") +
            " - (C + H/2) = " + q(s.oxygen_surplus, "kmol O") + "\n";
    text += "      kp1_term = 1/KP1 - 1 = " + n(s.kp1_term) + "\n";
    if (s.rule != RootRule::carbonFree) {
      text += "      quartic in the CO2 amount z: " + polynomial(s.coef) + " = 0\n";
      text += "      QUART from z = C = " + n(fuel_.properties.carbon_atoms) + ", " + std::to_string(quart_steps_) +
              " step(s):\n" + pending_;
      if (quart_steps_ == kQuartMaxSteps)
        text += "      no convergence in " + std::to_string(kQuartMaxSteps) +
                " steps: the quartic's own bisection on [0, C]\n";
      text += "      QUART's root " + q(s.quart_root, "kmol") + "\n";
    }
    text += "      taken: " + std::string(ruleText(s.rule)) + "\n";
    text += "      amounts: " + amountsLine(s.amounts, s.nprod) + "\n";
    pending_.clear();
    quart_steps_ = 0;
    step_text_ += text;
  }

  void newtonStep(const NewtonStep& step) override {
    ++newton_steps_;
    if (constant_pressure_ && step.loop != loop_) {
      steps_ += step.loop == 1 ? "  first loop, complete combustion:\n"
                               : "  second loop, with dissociation, from the first loop's T3:\n";
    }
    loop_ = step.loop;
    const bool cp = constant_pressure_;
    steps_ += "  step " + std::to_string(step.step) + ": T3 = " + q(step.T3, "K");
    if (cp)
      steps_ += ", V3 = (T3 / T2) (n_products / n_charge) V2 = " + q(step.V, "m3");
    steps_ += "\n" + step_text_;
    if (step_text_.find("    dissociation at") == std::string::npos) {
      ProductAmounts amount;
      for (int j = 0; j < kHC; ++j) amount[j] = step.x[j] * step.n;
      steps_ += "    complete combustion: " + amountsLine(amount, step.n) + "\n";
    }
    step_text_.clear();
    steps_ += std::string("    ") + (cp ? "H = (R T3 + u) n = " : "U = n u = ") + q(step.energy, "J") +
              (cp ? ", H_charge = " : ", U_charge = ") + q(step.charge_energy, "J") + "\n";
    steps_ += "    residual " + q(step.energy - step.charge_energy, "J") + ", derivative " +
              std::string(cp ? "(cv + R) n = " : "n cv = ") + q(step.derivative, "J/K") + "\n";
    steps_ += "    correction dT = residual / derivative = " + q(step.dT, "K");
    if (correctionConverged(step.dT))
      steps_ += ": below " + toleranceText() + ", the loop ends and T3 stays\n";
    else
      steps_ += " -> T3 - dT = " + q(step.T3 - step.dT, "K") + "\n";
  }

  exchange::Observer* exchangeObserver() override { return &exchange_; }

  void message(const std::string& records) override {
    records_ += records;
    step_text_ += "    the dialogue prints:\n" + indent(records, "    | ");
  }

  void tried(double, double T, double residual) override {
    const char* what = cycle_.expansion.polytropic_index ? "n R T - P V = " : "S - S3 = ";
    const char* unit = cycle_.expansion.polytropic_index ? "J" : "J/K";
    search_ += "    T = " + q(T, "K") + ": " + what + q(residual, unit) + "\n";
  }

  void finished(const CycleState& state, const SweepRow& row, const CycleFigures* figures, const FullPass*) override {
    // Messages after the last step: no convergence, not physical.
    steps_ += step_text_;
    step_text_.clear();
    state_ = state;
    row_ = row;
    if (figures) figures_ = *figures;
    has_cycle_ = figures != nullptr;
    finished_ = true;
  }

  std::string text(const RowSpec& spec, bool dissociation) const;

 private:
  static std::string indent(const std::string& text, const char* prefix) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      out += prefix + text.substr(start, end - start) + "\n";
      start = end + 1;
    }
    return out;
  }

  std::string inputsAndFuel() const;
  std::string chargeAndCompression() const;
  std::string endState() const;
  std::string cycleFigures() const;

  const Fuel& fuel_;
  const SweepCycle& cycle_;
  bool constant_pressure_ = false;
  int loop_ = 0;
  int quart_steps_ = 0;
  std::string pending_;    // QUART's steps of the solution under way
  std::string step_text_;  // dissociation solutions and messages of the step under way
  std::string steps_;
  std::string records_;
  std::string search_;
  CompressionSearch compression_;
  int newton_steps_ = 0;
  int dissociation_calls_ = 0;
  bool finished_ = false;
  bool has_cycle_ = false;
  CycleState state_;
  SweepRow row_;
  CycleFigures figures_;
  ExchangeTrace exchange_;
};

std::string Trace::inputsAndFuel() const {
  const FuelProperties& f = fuel_.properties;
  const double* e = fuel_.e;
  const double* hc = fuel_.species.row[kHC];
  std::string t = "1. Inputs and the fuel\n";
  t += "  P1 = " + q(state_.P1, "Pa") + " (" + q(displayBar(state_.P1), "bar") + " as the report shows it)\n";
  t += "  T1 = " + q(state_.T1, "K") +
       (cycle_.gas_exchange ? " (the mixture of the intake at T_i = " + q(row_.T_intake, "K") + " and the residual: the gas exchange below)" : "") +
       "\n";
  t += compressionInputLine(state_);
  t += std::string("  combustion at constant ") + (state_.constant_pressure ? "pressure" : "volume") + "\n";
  // The fuel's own oxygen, where it has some.
  const bool oxygen = f.oxygen_atoms != 0.0;
  t += "  fuel " + fuel_.label + ": C = " + n(f.carbon_atoms) + ", H = " + n(f.hydrogen_atoms) +
       (oxygen ? ", O = " + n(f.oxygen_atoms) : std::string()) + " atoms per molecule\n";
  t += std::string("  molar mass M = 12 C + H") + (oxygen ? " + 16 O" : "") + " = " + q(f.molar_mass, "kg/kmol") +
       "\n";
  t += std::string("  stoichiometric oxygen s = H/4 + C") + (oxygen ? " - O/2" : "") + " = " +
       q(f.stoich_o2, "kmol O2 per kmol fuel") + "\n";
  t += "  lower calorific value LCV = " + q(f.lcv, "kJ/kg") + "\n";
  t += "  property coefficients e0 = " + q(e[0], "J/(kmol K)") + ", e1 = " + q(e[1], "J/(kmol K^2)") +
       ", e2 = " + q(e[2], "J/(kmol K^3)") + ", e3 = " + q(e[3], "J/(kmol K^4)") + "\n";
  t += "  energy constant E = 1000 LCV M - " + exponentForm(kCarbonEnergyTerm) + " C - " +
       exponentForm(kHydrogenEnergyTerm) + " H - " + exponentForm(kOxygenEnergyTerm) + " s - E(298 K) = " +
       q(fuel_.energy_constant, "J/kmol") + "\n";
  t += "    where E(298 K) = (((e3 298 + e2) 298 + e1) 298 + e0) 298\n";
  t += "  the fuel vapour's row (R = " + q(R, "J/(kmol K)") + "): a = e0/R + 1 = " + n(hc[kA]) +
       ", b = e1/R = " + q(hc[kB], "1/K") + ", c = e2/R = " + q(hc[kC], "1/K^2") + ", d = e3/R = " +
       q(hc[kD], "1/K^3") + "\n\n";
  return t;
}

std::string Trace::chargeAndCompression() const {
  const CycleState& s = state_;
  std::string t = "2. The charge and its compression (1 kmol of fuel)\n";
  t += "  air n_air = " + held(kAirPerOxygen) + " s / phi = " + q(s.n_air, "kmol") + "\n";
  const std::string burned = burnedGasLines(s, fuel_.properties);
  if (burned.empty()) {
    t += "  charge n_charge = n_air + n_fuel = " + q(s.n_charge, "kmol") + "\n";
    t += "  mole fractions: O2 = " + held(kAirOxygenShare) + " n_air / n_charge = " + n(s.x_charge[kO2]) +
         ", N2 = " + held(kAirNitrogenShare) + " n_air / n_charge = " + n(s.x_charge[kN2]) +
         ", HC = n_fuel / n_charge = " + n(s.x_charge[kHC]) + "\n";
  } else {
    t += burned;
    t += "  charge n_charge = n_air + n_fuel + the burned gas = " + q(s.n_charge, "kmol") + "\n";
    t += "  mole fractions (the air's " + held(kAirOxygenShare) + " O2 and " + held(kAirNitrogenShare) +
         " N2, the fuel and the burned gas over n_charge):";
    for (int j = 0; j < kSpeciesCount; ++j) t += std::string(j ? "," : "") + " " + kSpeciesNames[j] + " " + n(s.x_charge[j]);
    t += "\n";
  }
  t += "  V1 = n_charge R T1 / P1 = " + q(s.V1, "m3") + "\n";
  t += "  V2 = V1 / r = " + q(s.V2, "m3") + "\n";
  if (s.isentropic_compression) {
    const double S1 = productEntropy(fuel_.species, s.x_charge, s.n_charge, s.T1, s.V1);
    double cv, u1, u2;
    PROPS(fuel_.species, s.x_charge, s.T1, cv, u1);
    PROPS(fuel_.species, s.x_charge, s.T2, cv, u2);
    t += "  isentropic compression of the charge at its composition: T2 where S(T2, V2) = S1, S = sum n_j (s_j(T) - "
         "R ln(n_j R T / (V " + n(kStandardPressure) + " Pa))) on the table (the fuel vapour's s_HC from its row, " +
         n(kFuelReferenceEntropy) + " at " + n(kEntropyReferenceTemperature) + " K), by bisection at V2:\n";
    t += "    S1 = S(T1, V1) = " + q(S1, "J/K") + "\n";
    t += compression_.text;
    t += "  T2 = " + q(s.T2, "K") + ", P2 = r P1 T2 / T1 = " + q(s.P2, "Pa") + " (" + q(displayBar(s.P2), "bar") +
         ")\n";
    t += "  u(T1) = " + q(u1, "J/kmol") + ", u(T2) = " + q(u2, "J/kmol") + ": W12 = U2 - U1 = n_charge u(T2) - n_charge "
         "u(T1) = " + q(s.compression_work, "J") + " (work done on the charge)\n";
  } else {
    t += "  T2 = r^(k - 1) T1 = " + q(s.T2, "K") + "\n";
    t += "  P2 = r^k P1 = " + q(s.P2, "Pa") + " (" + q(displayBar(s.P2), "bar") + ")\n";
  }
  t += "  the charge at T2: u = " + q(s.u_charge, "J/kmol") + ", cv = " + q(s.cv_charge, "J/(kmol K)") + "\n";
  if (s.constant_pressure)
    t += "  H_charge = (R T2 + u) n_charge = " + q(s.H_charge, "J") + "\n\n";
  else
    t += "  U_charge = n_charge u = " + q(s.U_charge, "J") + "\n\n";
  return t;
}

std::string Trace::endState() const {
  const CycleState& s = state_;
  const FuelProperties& f = fuel_.properties;
  std::string t = "4. The end state and its checks\n";
  t += "  T3 = " + q(s.T3, "K") + " (the last step's T3; its correction is not applied)\n";
  if (s.constant_pressure) {
    t += "  P3 = P2 = " + q(s.P3, "Pa") + " (" + q(displayBar(s.P3), "bar") + ")\n";
    t += "  V3 = " + q(s.V3, "m3") + " (from the last step), expansion ratio V3 / V2 = " + n(s.expansion_ratio) + "\n";
  } else {
    t += "  P3 = ((n_products / n_charge) (T3 / T2)) P2 = " + q(s.P3, "Pa") + " (" + q(displayBar(s.P3), "bar") +
         ")\n";
  }
  ProductAmounts amount;
  for (int j = 0; j < kHC; ++j) amount[j] = s.x_products[j] * s.n_products;
  t += "  products: " + amountsLine(amount, s.n_products) + "\n";
  t += "  mole fractions:";
  for (int j = 0; j < kHC; ++j) t += std::string(j ? "," : "") + " " + kSpeciesNames[j] + " " + n(s.x_products[j]);
  t += "\n";
  // Of the fuel whose mixture with its air the charge holds: 1 kmol, or with
  // burned gas n_fuel (1 + b).
  const double whole = s.charge.burned_fuel > 0.0 ? s.charge.fuel + s.charge.burned_fuel : 1.0;
  const double nC = f.carbon_atoms * whole, nH = f.hydrogen_atoms * whole, nO = f.oxygen_atoms * whole;
  // The air's and the fuel's oxygen, as the dissociation balance takes it.
  const double oxygen =
      ((((f.carbon_atoms + 0.25 * f.hydrogen_atoms) - 0.5 * f.oxygen_atoms) * 2.0) / s.phi + f.oxygen_atoms) * whole;
  auto relative = [](double actual, double expected) {
    return expected == 0.0 ? std::fabs(actual) : (actual - expected) / expected;
  };
  t += "  balances, as relative residuals:\n";
  if (nC != 0.0) t += "    carbon (CO2 + CO - C) / C = " + n(relative(amount[kCO2] + amount[kCO], nC)) + "\n";
  t += "    hydrogen (2 H2O + 2 H2 - H) / H = " + n(relative(2.0 * amount[kH2O] + 2.0 * amount[kH2], nH)) + "\n";
  t += std::string("    oxygen, against the 2 s / phi") + (nO != 0.0 ? " + O" : "") + " = " + q(oxygen, "kmol O") +
       " the products take: " +
       n(relative(2.0 * amount[kCO2] + amount[kCO] + amount[kH2O] + 2.0 * amount[kO2], oxygen)) + "\n";
  if (s.constant_pressure)
    t += "    enthalpy (H - H_charge) / H_charge = " + n(relative(s.H_products, s.H_charge)) +
         " (Newton stops within " + toleranceText() + ")\n";
  else
    t += "    energy (U - U_charge) / U_charge = " + n(relative(s.U_products, s.U_charge)) +
         " (Newton stops within " + toleranceText() + ")\n";
  t += "  Newton steps " + std::to_string(newton_steps_) + ", dissociation solutions " +
       std::to_string(dissociation_calls_) + "\n";
  if (records_.empty())
    t += "  the dialogue prints no message for this pass\n";
  else
    t += "  the dialogue prints, in this order:\n" + indent(records_, "  | ");
  t += std::string("  valid: ") + (row_.valid ? "yes" : "no") + (row_.notes.empty() ? "" : " (" + row_.notes + ")") +
       "\n";
  return t;
}

std::string Trace::cycleFigures() const {
  const CycleState& s = state_;
  const CycleFigures& f = figures_;
  std::string t = "\n5. The rest of the cycle\n";
  t += cycleOpeningLines(s, f);
  if (!f.valid()) {
    t += std::string("  no cycle: ") + cycleVerdictText(f.verdict) + "\n";
    if (!search_.empty()) t += "  the search for T4 tried:\n" + search_;
    return t;
  }
  if (s.constant_pressure)
    t += "  W23 = P3 (V3 - V2) = " + q(f.W23, "J") + "\n";
  else
    t += "  W23 = " + q(f.W23, "J") + " (constant volume)\n";
  t += "  S3 = sum n_j (s_j(T3) - R ln(n_j R T3 / (V3 " + n(kStandardPressure) + " Pa))) = " + q(f.S3, "J/K") + "\n";
  t += "  U3 = n u(T3) = " + q(f.U3, "J") + "\n";
  t += "  V4 = V1 = " + q(f.state4.V, "m3") + "\n";
  if (cycle_.expansion.polytropic_index)
    t += "  expansion P V^m constant, m = " + n(*cycle_.expansion.polytropic_index) +
         ": T4 from P4 V4 = n4 R T4 at V4, by bisection:\n";
  else
    t += "  isentropic expansion: T4 where S(T4, V4) = S3, by bisection at V4:\n";
  t += search_;
  t += "  T4 = " + q(f.state4.T, "K") + ", P4 = " + q(f.state4.P, "Pa") + " (" + q(f.P4_bar, "bar") + ")\n";
  ProductAmounts amount;
  for (int j = 0; j < kHC; ++j) amount[j] = f.state4.products.x[j] * f.state4.products.n;
  t += "  products at state 4: " + amountsLine(amount, f.state4.products.n) + "\n";
  t += "  U4 = n4 u(T4) = " + q(f.U4, "J") + "\n";
  if (cycle_.expansion.polytropic_index)
    t += "  W34 = (P3 V3 - P4 V4) / (m - 1) = " + q(f.W34, "J") + "\n";
  else
    t += "  W34 = U3 - U4 = " + q(f.W34, "J") + "\n";
  t += "  W = W34 + W23 - W12 = " + q(f.W_net, "J") + "\n";
  t += "  efficiency eta = W / Q = " + n(f.efficiency) + "\n";
  t += "  IMEP = W / (V1 - V2) = " + q(f.imep, "Pa") + " (" + q(f.imep_bar, "bar") + ")\n";
  t += pumpingLines(s, f, cycle_);
  const std::string notes = adiabat::cycleNotes(f);
  if (!notes.empty()) t += "  notes: " + notes + "\n";
  return t;
}

std::string Trace::text(const RowSpec& spec, bool dissociation) const {
  std::string t = "Trace of one pass: " + fuel_.label + ", " + ratioText(spec) + ", " +
                  (dissociation ? "with" : "without") + " dissociation\n\n";
  if (row_.too_rich) return t + "  " + row_.notes + ": nothing is computed\n";
  t += inputsAndFuel();
  t += chargeAndCompression();
  t += std::string("3. The end of combustion: Newton's method on ") +
       (state_.constant_pressure ? "H_products(T3) = H_charge" : "U_products(T3) = U_charge") +
       ", until |dT| < " + toleranceText() + "\n" + steps_ + "\n";
  t += endState();
  if (has_cycle_) t += cycleFigures();
  if (cycle_.gas_exchange) {
    exchange::Setting setting = exchangeSetting(state_, cycle_);
    setting.T_intake = row_.T_intake;
    const exchange::SixSpeciesGas gas(fuel_.properties, fuel_.species, spec.phi, setting);
    t += exchange_.text(6, row_, cycle_, gas.mixingBalance(row_.residual, exchange_.last().T_residual, row_.T1),
                        figures_.Q);
  }
  return t;
}

}  // namespace

std::string tracePass(const Fuel& fuel, const RowSpec& spec, SweepRow* row) {
  if (spec.cycle.engine_cycle) return traceEnginePass(fuel, spec, row);
  if (spec.products == Products::full) return traceFullPass(fuel, spec, row);
  Trace trace(fuel, spec.cycle);
  SweepRow result = sweepPass(fuel, spec, nullptr, &trace);
  if (result.too_rich) trace.finished(CycleState{}, result, nullptr, nullptr);
  std::string text = trace.text(spec, spec.products == Products::six);
  if (row) *row = std::move(result);
  return text;
}

}  // namespace adiabat
