// The product models' sides of the gas exchange.
#include "exchange/gases.h"

#include <cmath>

#include "chemistry/chemistry.h"
#include "numeric/bracket.h"
#include "numeric/secant.h"

namespace adiabat::exchange {

namespace eq = equilibrium;

// Supplies the two product models' sides of the gas exchange: the exhaust temperature after
// blowdown, the residual fraction a cycle leaves and the temperature of the intake mixed with that
// residual. The shared base turns residual fractions into amounts of burned gas and back, scaled
// to the charge's fixed amount of fuel. Each model adds its own property data and computes the
// intake's enthalpy once, in its constructor, for every later energy balance. The fuel, and the
// six-species table, are held by pointer and must outlive these objects.
BurnedGasSide::BurnedGasSide(const FuelProperties& fuel, double phi, const Setting& setting)
    : fuel_(&fuel), phi_(phi), setting_(setting), per_fuel_(gas::burnedGasPerFuel(fuel, phi)) {
  per_fuel_amount_ = gas::burnedAmount(per_fuel_);
  for (int j = 0; j < gas::kBurnedSpeciesCount; ++j) x_burned_[j] = per_fuel_[j] / per_fuel_amount_;
}

gas::ChargeComposition BurnedGasSide::charge(double residual) const {
  return gas::chargeWithBurnedGas(fuel_->n_fuel, phi_, gas::burnedEquivalents(residual, setting_.egr), per_fuel_);
}

// Burned gas of the residual alone, in kmol for the charge's fuel; the EGR share is part of the
// intake flow and is counted in H_intake_ instead.
gas::BurnedGas BurnedGasSide::residualGas(double residual) const {
  gas::BurnedGas g{};
  const double equivalents = gas::residualEquivalents(residual, setting_.egr);
  // Written as a negated comparison so that a NaN, like zero or less, returns the empty gas.
  if (!(equivalents > 0.0)) return g;
  const double fuel = equivalents * fuel_->n_fuel;
  for (int j = 0; j < gas::kBurnedSpeciesCount; ++j) g[j] = fuel * per_fuel_[j];
  return g;
}

// The way back from residualGas: dividing by the burned gas of the whole fuel gives equivalents,
// which become a fraction of the charge.
double BurnedGasSide::residualOfAmount(double n) const {
  return gas::residualFraction(n / (fuel_->n_fuel * per_fuel_amount_), setting_.egr);
}

// The part -sum x ln x of the entropy, which depends on neither T nor P and so is computed once
// per model. Two species at 0.5 each would give ln 2 = 0.693.
double BurnedGasSide::mixingEntropyTerm() const {
  double term = 0.0;
  // An absent species is skipped because 0 times ln 0 evaluates to NaN, though its limit is zero.
  for (double x : x_burned_)
    if (x != 0.0) term = term - x * std::log(x);
  return term;
}

namespace {

// The root T1 of balance(T) = 0, which rises with T: secant steps from
// T_start, else the bracket widened from it and bisected.
template <typename Balance>
std::optional<double> mixedTemperature(const Balance& balance, double T_start) {
  // The second secant point lies 1 K above the first. A root at or below zero kelvin is refused,
  // and the bracket search takes over.
  if (const std::optional<double> T = numeric::secantRoot(balance, T_start, T_start + 1.0, 1e-9 * T_start))
    if (*T > 0.0) return T;
  return numeric::rootFromStart(balance, T_start);
}

// U of n kmol of gas with fractions x at T on the six-species table.
double sixSpeciesEnergy(const SpeciesData& species, const SpeciesVector& x, double n, double T) {
  double cv, u;
  PROPS(species, x, T, cv, u);
  return n * u;
}

std::optional<double> withinData(std::optional<double> T) {
  // The negated range test turns a NaN into no result as well. Only the root found is checked, not
  // the temperatures tried on the way to it.
  if (T && !(*T >= eq::kTmin && *T <= eq::kTmax)) return std::nullopt;
  return T;
}

}  // namespace

// ---- The six-species model --------------------------------------------------

SixSpeciesGas::SixSpeciesGas(const FuelProperties& fuel, const SpeciesData& species, double phi,
                             const Setting& setting)
    : BurnedGasSide(fuel, phi, setting), species_(&species) {
  // The burned species hold the same indices in the six-species vector, so the fractions copy
  // straight across.
  for (int j = 0; j < gas::kBurnedSpeciesCount; ++j) x_six_[j] = x_burned_[j];
  mixing_ = mixingEntropyTerm();
  const SixSpeciesCharge in = sixSpeciesCharge(fuel, charge(0.0));
  const double T_i = setting.T_intake;
  double cv, u;
  PROPS(species, in.x, T_i, cv, u);
  // Enthalpy per kmol is u + R T. The charge at residual zero is the intake flow alone, so this
  // value serves every residual fraction.
  H_intake_ = (T_i * R + u) * in.n_charge;
}

// sum x_j (s_j(T) - R ln(x_j P / p0)), the logarithm's sum split.
double SixSpeciesGas::burnedEntropy(double T, double P) const {
  // The split holds because the fractions sum to one, which leaves a single ln(P / p0) for the
  // whole gas.
  return standardEntropy(*species_, x_six_, T) + R * (mixing_ - std::log(P / kStandardPressure));
}

std::optional<double> SixSpeciesGas::exhaustTemperature(StateFour four) const {
  return blowdownTemperature([this](double T, double P) { return burnedEntropy(T, P); }, four, setting_.P_exhaust);
}

double SixSpeciesGas::volumeOne(double residual, double T1) const {
  const SixSpeciesCharge c = sixSpeciesCharge(*fuel_, charge(residual));
  return c.n_charge * R * T1 / setting_.P_intake;
}

double SixSpeciesGas::residualAfter(StateFour, double T_exhaust, double residual, double T1) const {
  const double V2 = volumeOne(residual, T1) / setting_.compression_ratio;
  // The amount that fills V2 at exhaust conditions. With equal intake and exhaust pressures, a
  // compression ratio of 10, T1 = 350 K and T_exhaust = 1400 K, it is 350 / (10 * 1400) = 0.025 of
  // the charge's kmol.
  return residualOfAmount((setting_.P_exhaust * V2) / (R * T_exhaust));
}

// The side of the energy balance that depends on T1: the mixture's internal energy plus the work
// P1 (V1 - V2) of the intake stroke.
double SixSpeciesGas::mixtureSide(const SixSpeciesCharge& c, double T1) const {
  const double V1 = c.n_charge * R * T1 / setting_.P_intake;
  const double V2 = V1 / setting_.compression_ratio;
  return sixSpeciesEnergy(*species_, c.x, c.n_charge, T1) + setting_.P_intake * (V1 - V2);
}

double SixSpeciesGas::mixingTarget(double residual, double T_residual) const {
  const gas::BurnedGas g = residualGas(residual);
  const double n_residual = gas::burnedAmount(g);
  // With no residual, as in the first cycle, the target is the intake's enthalpy alone and
  // T_residual has no effect.
  const double U_residual = n_residual > 0.0 ? sixSpeciesEnergy(*species_, x_six_, n_residual, T_residual) : 0.0;
  return U_residual + H_intake_;
}

// Zero at the T1 that mixtureTemperature looks for, and positive when T1 is too high.
double SixSpeciesGas::mixingBalance(double residual, double T_residual, double T1) const {
  return mixtureSide(sixSpeciesCharge(*fuel_, charge(residual)), T1) - mixingTarget(residual, T_residual);
}

std::optional<double> SixSpeciesGas::mixtureTemperature(double residual, double T_residual, double T_start) const {
  const double target = mixingTarget(residual, T_residual);
  const SixSpeciesCharge c = sixSpeciesCharge(*fuel_, charge(residual));
  // Newton's method with the mixture's own heat capacity: d/dT of U1 + P1 (V1
  // - V2) is n (cv + R (1 - 1/r)).
  const double expansion = R * (1.0 - 1.0 / setting_.compression_ratio);
  double T = T_start;
  // Leaves the loop after 20 steps, or as soon as T is no longer positive and finite; the search
  // below then starts afresh from T_start, not from the last T.
  for (int step = 0; step < 20 && T > 0.0 && std::isfinite(T); ++step) {
    double cv, u;
    PROPS(*species_, c.x, T, cv, u);
    const double V1 = c.n_charge * R * T / setting_.P_intake;
    const double V2 = V1 / setting_.compression_ratio;
    const double f = (c.n_charge * u + setting_.P_intake * (V1 - V2)) - target;
    // For a compression ratio of 10 the expansion term adds 0.9 R to cv.
    const double dT = -f / (c.n_charge * (cv + expansion));
    T += dT;
    // T already includes this last step. A negative T cannot pass, since the bound would then be
    // negative too.
    if (std::fabs(dT) <= 1e-10 * T) return T;
  }
  return mixedTemperature([&](double t) { return mixtureSide(c, t) - target; }, T_start);
}

// ---- The full equilibrium's data --------------------------------------------

FullGas::FullGas(const FuelProperties& fuel, const eq::FuelFormula& formula, double phi, const Setting& setting)
    : BurnedGasSide(fuel, phi, setting), formula_(formula) {
  mixing_ = mixingEntropyTerm();
  const double T_i = setting.T_intake;
  const eq::Charge in = eq::chargeOf(formula, charge(0.0), T_i);
  // H = U + n R T for the whole intake flow, on the full equilibrium's own energy scale.
  H_intake_ = in.U + in.n * eq::kR * T_i;
}

// sum x_j (s_j(T) - R ln(x_j P / p0)), the logarithm's sum split.
double FullGas::burnedEntropy(double T, double P) const {
  double s = 0.0;
  for (int j = 0; j < gas::kBurnedSpeciesCount; ++j)
    if (x_burned_[j] != 0.0) s = s + x_burned_[j] * eq::entropy(j, T);
  return s + eq::kR * (mixing_ - std::log(P / eq::kP0));
}

std::optional<double> FullGas::exhaustTemperature(StateFour four) const {
  // A root outside the temperature range of the species data counts as no exhaust temperature,
  // which ends the iteration or has the cycle run again whole.
  return withinData(
      blowdownTemperature([this](double T, double P) { return burnedEntropy(T, P); }, four, setting_.P_exhaust));
}

double FullGas::volumeOne(double residual, double T1) const {
  const eq::Charge c = eq::chargeOf(formula_, charge(residual), T1);
  return c.n * eq::kR * T1 / setting_.P_intake;
}

double FullGas::residualAfter(StateFour, double T_exhaust, double residual, double T1) const {
  const double V2 = volumeOne(residual, T1) / setting_.compression_ratio;
  return residualOfAmount((setting_.P_exhaust * V2) / (eq::kR * T_exhaust));
}

// The composition stays fixed during a search for T1; the charge's energy and volume are evaluated
// anew at each T1 tried.
double FullGas::mixtureSide(const gas::ChargeComposition& composition, double T1) const {
  const eq::Charge c = eq::chargeOf(formula_, composition, T1);
  const double V1 = c.n * eq::kR * T1 / setting_.P_intake;
  const double V2 = V1 / setting_.compression_ratio;
  return c.U + setting_.P_intake * (V1 - V2);
}

double FullGas::mixingTarget(double residual, double T_residual) const {
  const gas::BurnedGas g = residualGas(residual);
  double U_residual = 0.0;
  // Sums over the burned species only; an empty residual leaves zero, so the target is then
  // H_intake_.
  for (int j = 0; j < gas::kBurnedSpeciesCount; ++j)
    if (g[j] != 0.0) U_residual += g[j] * eq::internalEnergy(j, T_residual);
  return U_residual + H_intake_;
}

double FullGas::mixingBalance(double residual, double T_residual, double T1) const {
  return mixtureSide(charge(residual), T1) - mixingTarget(residual, T_residual);
}

std::optional<double> FullGas::mixtureTemperature(double residual, double T_residual, double T_start) const {
  const double target = mixingTarget(residual, T_residual);
  const gas::ChargeComposition composition = charge(residual);
  // Goes directly to the secant and bracket search, without the Newton steps of the six-species
  // model, and refuses a T1 outside the data's range.
  return withinData(mixedTemperature([&](double T) { return mixtureSide(composition, T) - target; }, T_start));
}

}  // namespace adiabat::exchange
