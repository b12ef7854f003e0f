// A gas mixture's state as every product model gives it: its amounts, T, V
// and P, and its u, h, s, cv and cp at (T, V), frozen or in equilibrium. The
// models (chemistry/six_species_gas.h: complete combustion and the
// six-species dissociation; equilibrium/expansion.h: the eleven species of
// the full equilibrium) each keep their own data, gas constant, reference
// pressure and record of a state; this is the view they share, and Model the
// interface a caller that need not know which model answers asks (a zone of
// an engine cycle, a test of every model's invariants).
#pragma once

#include <array>
#include <limits>
#include <optional>

namespace adiabat::gas {

// The species a mixture's amounts are written in: the eleven of the full
// equilibrium (the six-species model's CO2 to N2 first, in its order), then
// the fuel vapour of an unburned charge.
enum Species : int { kCO2, kCO, kH2O, kH2, kO2, kN2, kOH, kH, kO, kNO, kN, kFuel, kSpeciesCount };
constexpr const char* kSpeciesNames[kSpeciesCount] = {"CO2", "CO", "H2O", "H2", "O2", "N2",
                                                      "OH",  "H",  "O",   "NO", "N",  "fuel"};
using Amounts = std::array<double, kSpeciesCount>;  // kmol

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// What a mixture holds and where it is.
struct State {
  Amounts n{};           // kmol of each species
  double n_total = 0.0;  // kmol, as the model sums them
  double T = 0.0;        // K
  double V = 0.0;        // m^3
  double P = 0.0;        // Pa
};

// How the composition is taken at a state.
enum class Composition {
  shifting,  // in the model's equilibrium at every (T, V)
  frozen,    // held as it is
};

// A state's properties at its (T, V), of the whole mixture. Cv and Cp hold the
// composition; Cv_shifting is dU/dT at fixed V with the composition following
// the equilibrium (Cv for a frozen mixture), not a number where the model
// gives none. S is not a number where the model's data hold no entropy of a
// species present (the fuel).
struct Properties {
  double U = kNone;            // J
  double H = kNone;            // J
  double S = kNone;            // J/K
  double Cv = kNone;           // J/K
  double Cp = kNone;           // J/K
  double Cv_shifting = kNone;  // J/K
};

// The constants a model's data are held on.
struct Constants {
  double R = 0.0;   // J/(kmol K)
  double p0 = 0.0;  // Pa: the reference pressure of its entropies
};

// A product model as a caller that need not know which one answers asks it,
// one virtual call a state: for a search along a path, or anything that
// evaluates states again and again, the model's own policy (gas/path.h) is
// compiled into the loop instead.
class Model {
 public:
  virtual ~Model() = default;
  virtual Constants constants() const = 0;
  // The model's mixture (the elements it was made for) in equilibrium at
  // (T, V); nothing where the model has no equilibrium there.
  virtual std::optional<State> equilibrium(double T, double V) const = 0;
  // u, h, s, cv and cp at the state's (T, V): of its amounts held (frozen),
  // or of the model's equilibrium there (shifting), Cv_shifting then the
  // reacting mixture's.
  virtual Properties properties(const State& state, Composition composition) const = 0;
};

// The Model of a product model's policy (gas/path.h), which gives
//   static Constants constants(const Products&);
//   static std::optional<State> equilibriumState(const Products&, double T, double V);
//   static Properties properties(const Products&, const State&, Composition);
template <class Products>
class ModelOf final : public Model {
 public:
  explicit ModelOf(const Products& products) : products_(products) {}
  Constants constants() const override { return Products::constants(products_); }
  std::optional<State> equilibrium(double T, double V) const override {
    return Products::equilibriumState(products_, T, V);
  }
  Properties properties(const State& state, Composition composition) const override {
    return Products::properties(products_, state, composition);
  }

 private:
  Products products_;
};

}  // namespace adiabat::gas
