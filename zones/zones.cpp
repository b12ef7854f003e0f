// A row's zones from its inputs, on the row's product model.
#include "zones/zones.h"

namespace adiabat::zones {

namespace eq = equilibrium;

CycleState chargeState(const FuelData& fuel, const CycleInputs& inputs) {
  CycleState state;
  // The assignment goes through the base class, so only the inputs are copied. prepareCharge has
  // to follow, since the zones are built from the charge it fills in.
  static_cast<CycleInputs&>(state) = inputs;
  prepareCharge(state, fuel.properties);
  return state;
}

namespace {

std::unique_ptr<cylinder::UnburnedCharge> unburnedFrom(Model model, const FuelData& fuel, const CycleState& state) {
  if (model == Model::full) return std::make_unique<FullUnburned>(fuel.formula, state.charge);
  return std::make_unique<SixSpeciesUnburned>(fuel.species, state.x_charge, state.n_charge);
}

std::unique_ptr<cylinder::BurnedGas> burnedFrom(Model model, const FuelData& fuel, const CycleState& state) {
  // The full model's burned gas needs only the charge's element amounts, which burning and
  // temperature leave unchanged, so kTmin serves as the temperature.
  if (model == Model::full)
    return std::make_unique<FullBurned>(eq::chargeOf(fuel.formula, state.charge, eq::kTmin).b);
  return std::make_unique<SixSpeciesBurned>(productsFuel(fuel.properties, state.charge), fuel.species, state.phi,
                                            model == Model::six);
}

}  // namespace

std::unique_ptr<cylinder::UnburnedCharge> unburnedOf(Model model, const FuelData& fuel, const CycleInputs& inputs) {
  return unburnedFrom(model, fuel, chargeState(fuel, inputs));
}

std::unique_ptr<cylinder::BurnedGas> burnedOf(Model model, const FuelData& fuel, const CycleInputs& inputs) {
  return burnedFrom(model, fuel, chargeState(fuel, inputs));
}

// Both zones are built from one prepared state, so they and the returned T1 and V1 describe the
// same charge.
RowZones zonesOf(Model model, const FuelData& fuel, const CycleInputs& inputs) {
  const CycleState state = chargeState(fuel, inputs);
  RowZones zones;
  zones.unburned = unburnedFrom(model, fuel, state);
  zones.burned = burnedFrom(model, fuel, state);
  zones.T1 = state.T1;
  zones.V1 = state.V1;
  zones.fuel_energy = fuelEnergy(fuel.properties);
  return zones;
}

// kmol times kg/kmol times kJ/kg gives kJ, and the 1000 makes it J: 1 kmol at 16 kg/kmol and 50000
// kJ/kg holds 8e8 J.
double fuelEnergy(const FuelProperties& fuel) { return ((fuel.n_fuel * fuel.molar_mass) * fuel.lcv) * 1000.0; }

// Relies on gas::Amounts listing the equilibrium species in the order of kSpeciesTable; the fuel
// vapour lies outside that table and is added by its own atoms. For 0.5 CO2 and 0.5 of a fuel with
// C = 1, carbon is 1.
std::array<double, eq::kElementCount> elementsOf(const gas::Amounts& n, const FuelProperties& fuel) {
  std::array<double, eq::kElementCount> atoms{};
  for (int j = 0; j < eq::kSpeciesCount; ++j)
    for (int e = 0; e < eq::kElementCount; ++e) atoms[e] += eq::kSpeciesTable[j].atoms[e] * n[j];
  atoms[eq::kCarbon] += fuel.carbon_atoms * n[gas::kFuel];
  atoms[eq::kHydrogen] += fuel.hydrogen_atoms * n[gas::kFuel];
  atoms[eq::kOxygen] += fuel.oxygen_atoms * n[gas::kFuel];
  return atoms;
}

}  // namespace adiabat::zones
