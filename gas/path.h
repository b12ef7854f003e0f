// An expansion from state 3 as every product model runs it: the path's
// record, the law a state on it keeps, the one search for a state at a
// volume, and the end of the expansion with its work.
//
// A product model plugs in as a policy, a type `Products` holding its data
// (the fuel and tables it reads) with these static members; the search's
// loops are compiled for it, no virtual call inside:
//   using State     its own record of a state, with T, V and P members
//   using Observer  who sees its searches, for a trace
//   using Chain     what the searches along one path hand on (a state near
//                   the next one to start from); value-initialised: none
//   double entropy(const Products&, const State&)         S, J/K
//   double internalEnergy(const Products&, const State&)  U, J
//   bool found(const State&)  whether a state a search returned is one
//   std::optional<State> quickState(path, law, V, chain, observer)
//       its fast way to the state where it has one for this path and law:
//       a state (found or not: the answer), or nothing, and then
//   std::optional<State> searchState(path, law, V, chain, observer)
//       its own search, which the quick way's answer must equal to the bit
//   Chain chainFromState3(path)  the chain the search for state 4 starts
//       with
//   bool heldBelowData(path, state)  whether the state lies where the model
//       holds its data at their lowest temperature's values
//   bool kCurveEndsKnown  whether the P-V curve takes state 3 and state 4
//       as they are (else it searches them again, as every other point)
// and for gas::ModelOf (gas_state.h) constants, equilibriumState and
// properties.
#pragma once

#include <cmath>
#include <optional>

#include "gas/gas_state.h"

namespace adiabat::gas {

// The law a state at volume V on an expansion keeps, one for both kinds: on
// the isentrope S(T, V) = S3, on the polytrope P V^m = P3 V3^m the state's
// n R T = P V at the law's P. The state is the root in T of the model's value
// (S, or n R T with the model's R) less the target.
struct TemperatureLaw {
  bool polytropic = false;
  double target = 0.0;  // J/K: S3; J: P V on the polytrope
  double P = kNone;     // Pa: the polytrope's pressure at V
};

// The record of an expansion: the products' model, state 3 as the
// combustion ended it and the law from there to bottom dead centre.
template <class Products>
struct ExpansionPath {
  Products products;
  Composition composition = Composition::shifting;
  std::optional<double> polytropic_index;  // m of P V^m constant; isentropic without it
  typename Products::State state3{};       // T3, V3, P3 as the combustion gave them
  double S3 = 0.0;                         // J/K, of state 3 at T3 and V3
  double U3 = 0.0;                         // J
  double V4 = 0.0;                         // m^3: V1, bottom dead centre
};

template <class Products>
ExpansionPath<Products> expansionPath(const Products& products, const typename Products::State& state3, double V4,
                                      Composition composition, std::optional<double> polytropic_index) {
  ExpansionPath<Products> path;
  path.products = products;
  path.composition = composition;
  path.polytropic_index = polytropic_index;
  path.state3 = state3;
  path.V4 = V4;
  path.S3 = Products::entropy(products, state3);
  path.U3 = Products::internalEnergy(products, state3);
  return path;
}

// The same path, isentropic.
template <class Products>
ExpansionPath<Products> isentropeOf(ExpansionPath<Products> path) {
  path.polytropic_index.reset();
  return path;
}

// The path's law at volume V: P = P3 (V3 / V)^m on the polytrope.
template <class Products>
TemperatureLaw lawAt(const ExpansionPath<Products>& path, double V) {
  TemperatureLaw law;
  if (!path.polytropic_index) {
    law.target = path.S3;
    return law;
  }
  law.polytropic = true;
  law.P = path.state3.P * std::pow(path.state3.V / V, *path.polytropic_index);
  law.target = law.P * V;
  return law;
}

// The state at volume V on the path: the model's quick way where it has one,
// else its own search. Nothing, or a state that is not found, when there is
// none. Every state on an expansion, state 4, the P-V curve's and an engine's
// crank path's, is had here.
template <class Products>
std::optional<typename Products::State> stateOnPath(const ExpansionPath<Products>& path, double V,
                                                    typename Products::Chain& chain,
                                                    typename Products::Observer* observer = nullptr) {
  const TemperatureLaw law = lawAt(path, V);
  if (std::optional<typename Products::State> quick = Products::quickState(path, law, V, chain, observer))
    return quick;
  return Products::searchState(path, law, V, chain, observer);
}

// A state at volume V on the path near the one stateOnPath gives, for a
// caller that needs only its T and P and takes many: the model's
//   std::optional<State> nearState(path, law, V)
// (its Newton's method alone, or its own search where that is as quick).
template <class Products>
std::optional<typename Products::State> nearStateOnPath(const ExpansionPath<Products>& path, double V) {
  return Products::nearState(path, lawAt(path, V), V);
}

// The end of the expansion at V4 and its work: W34 = U3 - U4 on the
// isentrope, (P3 V3 - P4 V4)/(m - 1) on the polytrope (P3 V3 ln(V4/V3) at
// m = 1).
template <class Products>
struct ExpansionEnd {
  bool found = false;
  typename Products::State state4{};  // when not found, what the search left of it
  double U4 = kNone;                  // J
  double W34 = kNone;                 // J
};

template <class Products>
ExpansionEnd<Products> expansionEnd(const ExpansionPath<Products>& path, typename Products::Chain chain = {},
                                    typename Products::Observer* observer = nullptr) {
  ExpansionEnd<Products> end;
  const std::optional<typename Products::State> state4 = stateOnPath(path, path.V4, chain, observer);
  if (!state4) return end;
  end.state4 = *state4;
  if (!Products::found(*state4)) return end;
  end.found = true;
  end.U4 = Products::internalEnergy(path.products, *state4);
  const auto& s3 = path.state3;
  if (!path.polytropic_index) {
    end.W34 = path.U3 - end.U4;
  } else {
    const double m = *path.polytropic_index;
    if (m == 1.0)
      end.W34 = (s3.P * s3.V) * std::log(path.V4 / s3.V);
    else
      end.W34 = (s3.P * s3.V - state4->P * path.V4) / (m - 1.0);
  }
  return end;
}

}  // namespace adiabat::gas
