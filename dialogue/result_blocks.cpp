// The printed blocks of a pass: its header, and the conditions at the start
// and at the end of combustion with their gas composition.
#include "console/console.h"
#include "dialogue/dialogue.h"

namespace adiabat {

namespace {

void blankLine() { listWrite({" "}); }

// Takes 14 items: four label and value pairs on the line after the heading, three on the next. 1P
// holds to the end of the format and puts one digit before the point, so 0.095 prints as
// 9.5000E-02.
constexpr EditFormat kGasComposition("(' Gas Composition'/1P,1X,4(A3,' =',E11.4,2X)/1X,3(A3,' =',E11.4,2X))");

void printGasComposition(const SpeciesVector& x) {
  editWrite(kGasComposition,
            {kSpeciesLabels[kCO2], x[kCO2], kSpeciesLabels[kCO], x[kCO], kSpeciesLabels[kH2O], x[kH2O],
             kSpeciesLabels[kH2], x[kH2], kSpeciesLabels[kO2], x[kO2], kSpeciesLabels[kN2], x[kN2],
             kSpeciesLabels[kHC], x[kHC]});
}

}  // namespace

void printPassHeader(const CycleState& state) {
  blankLine();
  listWrite({"Equivalence ratio = ", state.phi});
  listWrite({state.dissociation ? "Taking account of dissociation" : "Neglecting dissociation"});
}

// Relies on chargeEnergy having run: it sets H_charge only at constant pressure and U_charge only
// at constant volume. The branch here must make the same choice, or it would print a value left
// from an earlier pass.
void printStartBlock(const CycleState& state) {
  const double P_display = displayBar(state.P2);  // bar
  blankLine();
  listWrite({"Conditions at Start of Combustion"});
  listWrite({"Pressure     =", P_display});
  listWrite({"Temperature  =", state.T2});
  if (state.constant_pressure) {
    listWrite({"Volume       =", state.V2});
    listWrite({"Mols mixture =", state.n_charge});
    listWrite({"Enthalpy     =", state.H_charge});
  } else {
    listWrite({"Mols mixture =", state.n_charge});
    listWrite({"Int.Energy   =", state.U_charge});
  }
  printGasComposition(state.x_charge);
}

// Valid only after solveCombustion. V3, H_products and expansion_ratio are set only on its
// constant-pressure path, so the constant-volume branch must not print them.
void printEndBlock(const CycleState& state) {
  const double P_display = displayBar(state.P3);  // bar
  blankLine();
  listWrite({"Conditions at End of Combustion"});
  listWrite({"Pressure     =", P_display});
  listWrite({"Temperature  =", state.T3});
  if (state.constant_pressure) {
    listWrite({"Volume       =", state.V3});
    listWrite({"Mols product =", state.n_products});
    listWrite({"Enthalpy     =", state.H_products});
    printGasComposition(state.x_products);
    blankLine();
    listWrite({"Expansion    =", state.expansion_ratio});
    blankLine();
  } else {
    listWrite({"Mols product =", state.n_products});
    listWrite({"Int.Energy   =", state.U_products});
    printGasComposition(state.x_products);
    blankLine();
  }
}

}  // namespace adiabat
