// What a point's first engine speed keeps for its further speeds. rpm is the
// input just outside the ratio, so the study gives a point's rows at its
// first speed ratio by ratio, then again at each further speed. Each full row
// at the first speed is computed whole, and while its crank path is alive
// NO is computed on it at every further speed too; a full row at a further
// speed is then made from what was kept, the same row its own pass gives.
//
// What is kept for a ratio waits until the point's further speeds come, all
// the point's ratios later, so it is bounded: the first ratios keep their
// whole row and NO's cells at each further speed (the row then costs
// nothing); the ratios after them NO's cells only (the row is computed again
// without its crank path, NO taken from the cells); the ratios beyond both
// bounds run their own passes. Which ratio keeps what depends on its index
// alone, so the rows and the passes are the same however the ratios are
// shared out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuel/fuel.h"
#include "sweep/options.h"
#include "sweep/sweep.h"

namespace adiabat {

// The bytes a point may keep for its further speeds: whole rows, then NO's
// cells. 64 MB of rows keep about 60,000 ratios at three speeds; 64 MB of
// cells about 800,000.
struct SpeedReuseBytes {
  std::size_t rows = std::size_t{64} << 20;
  std::size_t cells = std::size_t{64} << 20;
};

// What a ratio keeps: nothing, its whole row and NO's cells, or NO's cells.
enum class Keeps : unsigned char { nothing, row, cells };

// Which ratios of a point keep what, for a study.
class SpeedPlan {
 public:
  SpeedPlan(const SweepOptions& options, std::size_t ratios, SpeedReuseBytes bytes);
  // Several speeds, and full rows with NO: a point's speeds share its paths.
  bool on() const { return on_; }
  std::size_t speeds() const { return speeds_; }
  double rpm(std::size_t speed) const { return rpms_[speed]; }
  // What ratio j may keep, its row's notes within the allowance.
  Keeps keeps(std::size_t j) const { return j < row_ratios_ ? Keeps::row : j < cell_ratios_ ? Keeps::cells : Keeps::nothing; }
  // The notes a kept row may hold beyond its fixed size; a row with longer
  // ones keeps NO's cells only.
  static constexpr std::size_t kNotesAllowance = 256;
  // The bytes a ratio that keeps its row, or NO's cells only, is counted at.
  static std::size_t rowBytes(std::size_t speeds);
  static std::size_t cellBytes(std::size_t speeds);

 private:
  bool on_;
  std::size_t speeds_;
  std::vector<double> rpms_;  // the point's speeds in turn
  std::size_t row_ratios_ = 0, cell_ratios_ = 0;  // the ratios below each keep that much
};

// What the first speed of a point kept for ratios [first, last), and the
// full rows it makes at the further speeds.
class KeptSpeeds {
 public:
  KeptSpeeds(const SpeedPlan& plan, std::size_t first, std::size_t last);
  // The full row of `spec` (the first speed's) at ratio j, computed and what
  // it gives the further speeds kept; `passes` counted.
  SweepRow first(const Fuel& fuel, const RowSpec& spec, std::size_t j, PvCycle* pv, std::size_t& passes);
  // The full row of `spec` at ratio j at its point's further speed `speed`,
  // made from what was kept or its own pass (`passes` counted, and those
  // without a crank path in `without_no`).
  SweepRow further(const Fuel& fuel, const RowSpec& spec, std::size_t j, std::size_t speed, PvCycle* pv,
                   std::size_t& passes, std::size_t& without_no) const;

 private:
  struct Kept {
    Keeps keeps = Keeps::nothing;
    bool nox_computed = false;
  };
  struct FirstRow {
    SweepRow row;
    std::size_t notes_before_no = 0;  // the length of its notes before NO's, which begin them
  };
  // NO at a further speed: its three cells and its note, 0 for none, else
  // notes_[note - 1] (NO's notes are few texts).
  struct Cell {
    double NO_exhaust_ppm, NOx_g_per_kWh, NO_freeze_deg;
    std::uint32_t note;
  };
  static constexpr std::size_t kMostNotes = 64;
  Cell& cell(std::size_t j, std::size_t speed) { return cells_[(j - first_) * (speeds_ - 1) + speed - 1]; }
  const Cell& cell(std::size_t j, std::size_t speed) const {
    return cells_[(j - first_) * (speeds_ - 1) + speed - 1];
  }
  // The cell of `no`, false when its note is one too many.
  bool keep(const SpeedNo& no, Cell& cell);
  SpeedNo speedNo(const Cell& cell) const;

  const SpeedPlan& plan_;
  std::size_t speeds_, first_;
  std::vector<Kept> kept_;      // by ratio from first
  std::vector<FirstRow> rows_;  // by ratio from first, those that keep their row
  std::vector<Cell> cells_;     // by ratio from first, then further speed, those that keep any
  std::vector<std::string> notes_;
};

}  // namespace adiabat
