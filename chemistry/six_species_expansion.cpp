// The six-species model's states on an expansion: the products at each T
// and V, the search for the state on the path's law, and its quick way
// (expansion_replay.h).
#include <cmath>
#include <limits>

#include "chemistry/chemistry.h"
#include "chemistry/expansion_replay.h"
#include "chemistry/six_species_gas.h"
#include "numeric/bisection.h"
#include "numeric/bracket.h"

namespace adiabat {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The products on the path at T and V: frozen, state 3's (complete
// combustion's are those at every state; an unburned charge's path holds its
// own); nothing where the shifting equilibrium has no root.
std::optional<Mixture> expansionProducts(const SixSpeciesPath& path, double T, double V) {
  if (path.composition == gas::Composition::frozen) return path.state3.products;
  return SixSpeciesProducts::productsAt(path.products, T, V);
}

// The law's balance at temperature T and volume V, whose root is the state on
// the path; not a number where the products are not found.
struct LawResidual {
  const SixSpeciesPath& path;
  const gas::TemperatureLaw& law;
  double V;

  double operator()(double T) const {
    const std::optional<Mixture> products = expansionProducts(path, T, V);
    if (!products) return kNaN;
    if (law.polytropic) return ((products->n * R) * T) - law.target;
    return productEntropy(*path.products.species, products->x, products->n, T, V) - law.target;
  }
};

}  // namespace

std::optional<ProductState> SixSpeciesProducts::quickState(const Path& path, const gas::TemperatureLaw& law, double V,
                                                           Chain&, ExpansionObserver* observer) {
  // A traced search shows every evaluation: it takes the plain way.
  if (observer) return std::nullopt;
  ProductState point;
  point.V = V;
  if (path.products.dissociation && path.composition == gas::Composition::shifting) {
    const std::optional<FoundState> found = replayedShiftingState(path, law, V);
    if (!found) return std::nullopt;
    point.T = found->T;
    point.products = found->products;
  } else {
    // The composition is the same at every temperature: complete
    // combustion's, or state 3's on a frozen path.
    const std::optional<Mixture> fixed = expansionProducts(path, path.state3.T, V);
    if (!fixed) return std::nullopt;
    const std::optional<double> T = replayedFixedTemperature(path, *fixed, law, V);
    if (!T) return std::nullopt;
    point.T = *T;
    point.products = *fixed;
  }
  point.P = law.polytropic ? law.P : ((point.products.n * R) * point.T) / V;
  return point;
}

std::optional<ProductState> SixSpeciesProducts::searchState(const Path& path, const gas::TemperatureLaw& law, double V,
                                                            Chain&, ExpansionObserver* observer) {
  const LawResidual residual{path, law, V};
  const std::optional<double> T = numeric::rootFromStart(
      [&](double t) {
        const double value = residual(t);
        if (observer) observer->tried(V, t, value);
        return value;
      },
      path.state3.T);
  if (!T) return std::nullopt;
  const std::optional<Mixture> products = expansionProducts(path, *T, V);
  if (!products) return std::nullopt;
  ProductState point;
  point.V = V;
  point.T = *T;
  point.products = *products;
  point.P = law.polytropic ? law.P : ((products->n * R) * point.T) / V;
  return point;
}

std::optional<ProductState> SixSpeciesProducts::nearState(const Path& path, const gas::TemperatureLaw& law,
                                                          double V) {
  const SixSpeciesProducts& model = path.products;
  const ProductState& s3 = path.state3;
  const bool shifting = model.dissociation && path.composition == gas::Composition::shifting;
  ProductState point;
  point.V = V;
  point.P = kNaN;
  // A fixed composition: complete combustion's, or state 3's held.
  Mixture fixed = s3.products;
  if (!model.dissociation) {
    const std::optional<Mixture> complete = productsAt(model, s3.T, V);
    if (!complete) return std::nullopt;
    fixed = *complete;
  }
  if (law.polytropic && !shifting) {
    point.T = law.target / (fixed.n * R);
    point.products = fixed;
    point.P = law.P;
    return point;
  }
  double cv3, u3;
  PROPS(*model.species, s3.products.x, s3.T, cv3, u3);
  double T = law.polytropic ? law.target / (s3.products.n * R) : s3.T * std::exp(-(R * std::log(V / s3.V)) / cv3);
  CarbonMonoxideTrail trail;
  for (int step = 0; step < 50; ++step) {
    if (!(T > 0.0) || !std::isfinite(T)) return std::nullopt;
    double f, d;
    if (shifting) {
      const std::optional<ShiftingEntropy> e =
          shiftingEntropy(*model.fuel, *model.species, T, V, model.phi, trail, ShiftingPurpose::newtonStep);
      if (!e) return std::nullopt;
      point.products = e->products;
      if (law.polytropic) {
        f = (e->products.n * R) * T - law.target;
        d = e->products.n * R;
      } else {
        f = e->S - law.target;
        d = e->dS_dT;
      }
    } else {
      point.products = fixed;
      double cv, u;
      PROPS(*model.species, fixed.x, T, cv, u);
      f = productEntropy(*model.species, fixed.x, fixed.n, T, V) - law.target;
      d = fixed.n * cv / T;
    }
    const double dT = -f / d;
    if (!std::isfinite(dT)) return std::nullopt;
    T += dT;
    if (std::fabs(dT) <= 1e-11 * T) {
      point.T = T;
      point.P = law.polytropic ? law.P : ((point.products.n * R) * T) / V;
      return point;
    }
  }
  return std::nullopt;
}

bool SixSpeciesProducts::heldBelowData(const Path& path, const ProductState& state) {
  return path.products.dissociation && path.composition == gas::Composition::shifting && state.T < kpTableLowestT();
}

}  // namespace adiabat
