// A long study's progress on a terminal: one line on standard error, redrawn
// in place, "adiabat-sweep: 1200 of 10002 rows (12%), 8000 rows/s, 2 s left".
// It never goes into an output, and is erased before anything else is said.
#pragma once

#include <string>

namespace adiabat {

// When the line is drawn and what it says; no clock and no terminal of its
// own, so the times are the caller's (seconds on one clock).
class ProgressMeter {
 public:
  // Redrawn at most this often, seconds.
  static constexpr double kRedraw = 0.25;

  // `total` of `what` ("rows") from `start`. The first line comes once the work
  // has gone on for `after` seconds and, at its rate so far, as long again is
  // left: a study of about twice `after` or more.
  ProgressMeter(const char* what, double total, double start, double after);

  // `done` of the total at `now`: the line, when one is due; else "".
  std::string tick(double done, double now);
  bool shown() const { return shown_; }

  // "1200 of 10002 rows (12%), 8000 rows/s, 2 s left".
  static std::string text(const char* what, double done, double total, double seconds);

 private:
  const char* what_;
  double total_, start_, after_;
  bool shown_ = false;
  double drawn_at_ = 0.0;
};

// "0 s", "59 s", "1 min 5 s", "2 h 3 min": a time left, rounded up to the second.
std::string timeLeftText(double seconds);

// Whether a progress line may be drawn on standard error: it is a terminal,
// no output of the run is written to a terminal (it would mix with the
// line), and --quiet is not given.
bool progressWanted(bool quiet, bool output_on_terminal);

// The seconds a study goes on before its progress is shown: 1, or the
// environment's ADIABAT_SWEEP_PROGRESS_AFTER (a number of seconds, 0 or more;
// the tests set 0 to see the line on short studies).
double progressDelay();

// The line on standard error while one part of the run goes on. Drawn only
// while this process is in the terminal's foreground.
class Progress {
 public:
  // `wanted` as progressWanted says; nothing is drawn otherwise.
  Progress(bool wanted, const char* what, double total);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress();

  // One more done.
  void step() {
    if (on_ && ++done_ >= next_look_) look();
  }

 private:
  void look();
  bool on_;
  double done_ = 0.0, next_look_ = 1.0;
  ProgressMeter meter_;
};

// Erases the progress line if one is drawn, leaving the cursor at the start
// of the empty line. Async-signal-safe: for the signal handlers, and before
// a message on standard error.
void eraseProgress();

}  // namespace adiabat
