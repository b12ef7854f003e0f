/*
 * Writes a table with one line for each crank step of a row's cycle, every line starting with the
 * same cells that name the row. The header and the lines are made by separate functions that walk
 * the same list of inputs through the same filter, so both must be given tables with the same
 * charge flag, or the cells no longer stand under their names.
 */
#include "table/crank_csv.h"

#include <cmath>

#include "table/csv.h"
#include "text/numbers.h"

namespace adiabat {

namespace {

// The row's inputs that name it, by StudyInput, in the table's order.
constexpr int kNamingInputs[] = {kInputPressure,   kInputTemperature,     kInputCompressionRatio,
                                 kInputResidual,   kInputEgr,             kInputExhaustPressure,
                                 kInputBurnStart,  kInputBurnDuration,    kInputWiebeA,
                                 kInputWiebeM,     kInputHeatTransfer,    kInputWallTemperature,
                                 kInputOctane,     kInputRpm};

// The charge's inputs are named only in a table that has their columns.
bool named(int input, const CsvTable& table) {
  const bool charge = input == kInputResidual || input == kInputEgr || input == kInputExhaustPressure;
  // Of the 14 naming inputs, 11 are left when the table lacks the charge's columns.
  return !charge || table.charge;
}

void appendNumber(std::string& out, double value) {
  out += ',';
  // The comma is already out, so a NaN leaves an empty cell and the cells after it keep their
  // places.
  if (!std::isnan(value)) appendRoundTrip(out, value);
}

// The cell of an input as the table writes it: the mixture's T1 with the
// gas exchange, the start found with mbt, the residual the exchange's.
void appendInput(std::string& out, const SweepRow& row, int input) {
  switch (input) {
    case kInputTemperature:
      // A NaN T_intake marks a row without the gas exchange, whose input is the temperature
      // itself. Otherwise an input of 300 with a T1 of 340 is written as 340.
      appendNumber(out, std::isnan(row.T_intake) ? row.inputs[kInputTemperature] : row.T1);
      return;
    case kInputResidual:
      appendNumber(out, row.residual);
      return;
    case kInputBurnStart:
      appendNumber(out, row.burn_start);
      return;
    case kInputHeatTransfer:
      out += ',';
      // This input's text comes from inputValueText() and not from appendNumber(), so the rule
      // that a NaN leaves the cell empty is not applied here.
      out += inputValueText(input, row.inputs[input]);
      return;
    case kInputRpm:
      appendNumber(out, row.rpm);
      return;
    default:
      appendNumber(out, row.inputs[input]);
  }
}

}  // namespace

std::string crankCsvHeader(const CsvTable& table) {
  std::string header = "fuel";
  for (int input : kNamingInputs)
    if (named(input, table)) header += std::string(",") + studyInputs()[input].name;
  // These names must keep the order in which appendCrankRows() adds its cells: phi, lambda and
  // dissociation once per row, then the 16 values of a step.
  header +=
      ",phi,lambda,dissociation,theta_deg,V_m3,P_bar,T_u_K,T_b_K,x_b,heat_release_J_per_deg,heat_loss_J_per_deg,"
      "NO_ppm,knock_integral,T_mean_K,P_motored_bar,gas_velocity_m_per_s,h_W_per_m2_K,area_m2,ignition_delay_s\n";
  return header;
}

void appendCrankRows(std::string& out, const SweepRow& row, const std::vector<cylinder::CrankStep>& steps,
                     const CsvTable& table) {
  // The columns that name the row, once.
  const auto fuel = static_cast<std::size_t>(row.fuel);
  std::string naming = csvField(fuel < table.fuels.size() ? table.fuels[fuel] : std::string());
  for (int input : kNamingInputs)
    if (named(input, table)) appendInput(naming, row, input);
  appendNumber(naming, row.phi);
  // The row's own lambda is used where it has one; a NaN falls back to 1 / phi, so phi 0.8 gives
  // 1.25.
  appendNumber(naming, std::isnan(row.lambda) ? 1.0 / row.phi : row.lambda);
  naming += ',';
  naming += productsWord(row.products);
  // With no steps nothing is added, not even the naming cells; otherwise the lines go after
  // whatever the string already holds.
  for (const cylinder::CrankStep& step : steps) {
    out += naming;
    appendNumber(out, step.theta);
    appendNumber(out, step.V);
    appendNumber(out, displayBar(step.P));
    appendNumber(out, step.T_u);
    appendNumber(out, step.T_b);
    appendNumber(out, step.x_b);
    appendNumber(out, step.heat_release);
    appendNumber(out, step.heat_loss);
    appendNumber(out, step.NO_ppm);
    appendNumber(out, step.knock_integral);
    appendNumber(out, step.T_mean);
    appendNumber(out, displayBar(step.P_motored));
    appendNumber(out, step.gas_velocity);
    appendNumber(out, step.h);
    appendNumber(out, step.area);
    appendNumber(out, step.ignition_delay);
    out += '\n';
  }
}

}  // namespace adiabat
