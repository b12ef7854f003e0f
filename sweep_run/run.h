// A run of adiabat-sweep once its options are read: the outputs checked and
// opened, the fuels loaded, the rows run into the table and the plots, the
// trace, the plots drawn and the files put in place. The program runs it,
// and so does the Python module; neither exits here: a failure is thrown
// as a RunFailure, which the caller says.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "fuel/fuel.h"
#include "plot/sweep_data.h"
#include "sweep/options.h"
#include "sweep/output.h"
#include "sweep/sweep.h"
#include "table/columns.h"

namespace adiabat {

class SignalsHeld;

// The statuses a failed run ends the program with: a refusal before any
// output, an output that could not be written, a run out of memory.
constexpr int kBadUsage = 2;
constexpr int kWriteFailed = 1;
constexpr int kOutOfMemory = 1;

// What a failure was about, for a caller that tells them apart: the options
// or the data, a file the system would not open or write, the memory.
enum class FailureKind { usage, file, memory };

// A failed run: the program's line on standard error after "adiabat-sweep: "
// and its status.
struct RunFailure {
  int status = kBadUsage;
  std::string message;
  FailureKind kind = FailureKind::usage;
  int error = 0;  // the errno of a file's failure, where there is one
};

// Where the run's standard output goes: an output named "-", the table
// without --csv, the trace without --trace-file. The process's, or memory,
// for a caller that takes it as text (standardOutputText()).
enum class StandardOutput { process, memory };

// What the plots draw: the sweep's series as the rows came (for --svg and
// --plot-each) and the cycles of the P-V and T-s diagrams and of the plot
// by crank angle.
struct Drawn {
  std::unique_ptr<SweepPlotData> plot;
  std::vector<PvCycle> pv_cycles;
};

// Sees every row of the run, in the table's order, after the table took it.
class RowWatcher {
 public:
  virtual ~RowWatcher() = default;
  virtual void row(const SweepRow& row) = 0;
};

class SweepRun {
 public:
  explicit SweepRun(const SweepOptions& options, StandardOutput standard = StandardOutput::process);
  SweepRun(const SweepRun&) = delete;
  SweepRun& operator=(const SweepRun&) = delete;
  ~SweepRun();

  // The phases, in this order; each throws RunFailure (or std::bad_alloc).
  // Where each output goes: a plot this build or the rows cannot draw (PNG
  // or PDF without cairo, a panel --plot does not know, series beyond the
  // memory they may keep), two names of one file, or an output naming a
  // fuel data file, are refused.
  void resolveOutputs();
  // The fuels, as loaded before any pass; an unknown one, a fuel data file
  // that cannot be read or cannot describe a real fuel, and a fuel the T-s
  // diagram has no entropy for, are refused.
  void loadFuels();
  // Each file under a temporary name beside it, taking its place in commit().
  void openOutputs();
  // Every row: the table goes out as its rows come, the plots keep what they
  // draw, and `watcher` (if any) sees each row. An exception the watcher
  // throws ends the run there.
  void runRows(RowWatcher* watcher = nullptr);
  // The traced passes, each run again with every step watched and written
  // as it is had, so that one is held at a time; `watcher` (if any) sees
  // each traced pass's row.
  void writeTrace(RowWatcher* watcher = nullptr);
  // The passes writeTrace() traces.
  double tracedPasses() const;
  // Whether an output, once open, is written to a terminal.
  bool outputOnTerminal() const;
  void writePlots();
  // Every output written out and closed, then each file put in its place,
  // with the handled signals held (and the folders locked) so that the
  // files of one run go in together.
  void commit();

  // Every temporary file removed, as after a failure.
  void discard();
  // A failure while commit() holds the signals leaves them held for the
  // rest of the process: a signal that came then is not acted on, and the
  // program ends with the failure's status. Otherwise they are let through
  // when the run ends.
  void keepSignalsHeld();

  const SweepOptions& options() const { return options_; }
  const std::vector<Fuel>& fuels() const { return fuels_; }
  // The columns that describe the run, once the fuels are loaded.
  const CsvTable& table() const { return table_; }
  const Drawn& drawn() const { return drawn_; }
  // With StandardOutput::memory, what went to standard output, once committed.
  std::string standardOutputText() const;

 private:
  struct Output {
    const char* option = "";
    const char* what = "";
    std::string given;  // "" when not asked for; "-" for standard output
    OutputPath path;
    OutputFile file;

    bool wanted() const { return !given.empty(); }
    bool standard() const { return given == kStandardOutputName; }
    std::string name() const { return standard() ? "standard output" : given; }
  };
  Output& csv() { return outputs_[0]; }
  Output& svg() { return outputs_[1]; }
  Output& pv() { return outputs_[2]; }
  Output& ts() { return outputs_[3]; }
  Output& trace() { return outputs_[4]; }
  Output& crank() { return outputs_[5]; }
  static constexpr std::size_t kFirstPanel = 6;
  Output& add(const char* option, const char* what);
  void checkPlots();
  [[noreturn]] void writeFailed(const std::string& name, int error);
  void write(Output& output, const std::string& text);
  class Sink;

  const SweepOptions options_;
  const StandardOutput standard_;
  // In the order they are checked, written and committed: the table, the
  // plot, the P-V and T-s diagrams, the trace, the plot by crank angle, then
  // a file per panel of --plot-each (a deque: adding one moves none).
  std::deque<Output> outputs_;
  std::vector<std::string> panels_;  // the names of --plot-each's files, from outputs_[kFirstPanel] on
  std::vector<Fuel> fuels_;
  CsvTable table_;
  Drawn drawn_;
  // Held by commit(): the locks of the folders renamed into, then the signals.
  std::unique_ptr<FolderLocks> locks_;
  std::unique_ptr<SignalsHeld> held_;
};

// The names --fuel knows, as "METHANE, ...; blends: E10, ...".
std::string knownFuelNames();

}  // namespace adiabat
