// A row with the full products: the pass's own charge and compression to
// state 2, then combustion and expansion on the full equilibrium.
#pragma once

#include "sweep/sweep.h"

namespace adiabat {

// The row of `spec` into `row` (its phi, products and cycle set; not too
// rich), and pv if given.
// With `reuse`, keeps what noAtSpeed and rowAtSpeed need.
void fullSweepPass(const Fuel& fuel, const RowSpec& spec, SweepRow& row, PvCycle* pv, SweepPassWatcher* watcher,
                   SweepNoxReuse* reuse = nullptr);

}  // namespace adiabat
