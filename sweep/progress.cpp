#include "sweep/progress.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "sweep/study.h"
#include "text/numbers.h"

namespace adiabat {

namespace {

// The longest line drawn, and what erases it: a return, as many blanks, a return.
constexpr int kLongestLine = 160;
const char kBlanks[kLongestLine + 2] =
    "\r                                                                                "
    "                                                                                ";
static_assert(sizeof kBlanks == kLongestLine + 2, "a return and a blank for each column");

// The columns the drawn line takes, 0 when none is drawn: for the signal handlers.
std::atomic<int> drawn_columns{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

// Looks at the clock every this many steps: a row takes a microsecond or more.
constexpr double kStride = 8.0;

double monotonicSeconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Whether this process may write on its terminal without being stopped for
// it: it is in the terminal's foreground. Async-signal-safe.
bool inForeground() { return tcgetpgrp(STDERR_FILENO) == getpgrp(); }

// All of [data, data + size) to standard error; false when it fails.
bool writeAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(STDERR_FILENO, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The line in place of the one drawn before: false when the terminal takes no more.
bool draw(const std::string& text) {
  if (!inForeground()) return true;
  winsize size{};
  int width = kLongestLine;
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
    width = std::min(width, static_cast<int>(size.ws_col) - 1);  // the cursor stays on the line
  std::string line = "adiabat-sweep: " + text;
  if (static_cast<int>(line.size()) > width) line.resize(static_cast<std::size_t>(width));
  const int before = drawn_columns.load();
  const int columns = std::max(before, static_cast<int>(line.size()));
  // The cursor left at the start of the line, where an echoed ^C is erased with it.
  std::string out = "\r" + line;
  out.append(static_cast<std::size_t>(columns) - line.size(), ' ');
  out += '\r';
  // Counted before it is written, so that a signal on the way erases it too.
  drawn_columns.store(columns);
  return writeAll(out.data(), out.size());
}

}  // namespace

ProgressMeter::ProgressMeter(const char* what, double total, double start, double after)
    : what_(what), total_(total), start_(start), after_(after) {}

std::string ProgressMeter::tick(double done, double now) {
  const double elapsed = now - start_;
  if (!shown_) {
    if (!(elapsed >= after_)) return "";
    const double left = done > 0.0 ? elapsed * (total_ - done) / done : INFINITY;
    if (!(left >= after_)) return "";
    shown_ = true;
  } else if (now - drawn_at_ < kRedraw) {
    return "";
  }
  drawn_at_ = now;
  return text(what_, done, total_, elapsed);
}

std::string ProgressMeter::text(const char* what, double done, double total, double seconds) {
  std::string text;
  appendInteger(text, static_cast<long long>(done));
  text += " of ";
  appendInteger(text, static_cast<long long>(total));
  text += std::string(" ") + what;
  if (total > 0.0) {
    text += " (";
    appendInteger(text, static_cast<long long>(std::floor(100.0 * done / total)));
    text += "%)";
  }
  if (!(done > 0.0 && seconds > 0.0)) return text;
  const double rate = done / seconds;
  text += ", ";
  if (rate >= 10.0)
    appendInteger(text, std::llround(rate));
  else
    appendGeneral(text, rate, 2);
  text += std::string(" ") + what + "/s, " + timeLeftText((total - done) / rate) + " left";
  return text;
}

std::string timeLeftText(double seconds) {
  const double whole = std::ceil(std::max(seconds, 0.0));
  if (!(whole < 3.6e9)) return "more than 1e6 h";
  const long long s = static_cast<long long>(whole);
  std::string text;
  if (s < 60) {
    appendInteger(text, s);
    return text + " s";
  }
  if (s < 3600) {
    appendInteger(text, s / 60);
    text += " min ";
    appendInteger(text, s % 60);
    return text + " s";
  }
  appendInteger(text, s / 3600);
  text += " h ";
  appendInteger(text, s % 3600 / 60);
  return text + " min";
}

bool progressWanted(bool quiet, bool output_on_terminal) {
  return !quiet && !output_on_terminal && isatty(STDERR_FILENO);
}

double progressDelay() {
  double seconds = 1.0;
  const char* given = std::getenv("ADIABAT_SWEEP_PROGRESS_AFTER");
  double value = 0.0;
  if (given && parseFiniteNumber(given, value) && value >= 0.0) seconds = value;
  return seconds;
}

Progress::Progress(bool wanted, const char* what, double total)
    : on_(wanted), meter_(what, total, wanted ? monotonicSeconds() : 0.0, wanted ? progressDelay() : 0.0) {}

Progress::~Progress() {
  if (meter_.shown()) eraseProgress();
}

void Progress::look() {
  next_look_ = done_ + kStride;
  const std::string text = meter_.tick(done_, monotonicSeconds());
  if (!text.empty() && !draw(text)) on_ = false;
}

void eraseProgress() {
  const int columns = drawn_columns.exchange(0);
  if (columns <= 0 || !inForeground()) return;
  writeAll(kBlanks, static_cast<std::size_t>(columns) + 1);
  writeAll("\r", 1);
}

}  // namespace adiabat
