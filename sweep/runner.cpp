// A study's rows in the table's order.
#include "sweep/runner.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "pool/pool.h"

namespace adiabat {

namespace {

// Whether two values are one: a missing value (NaN) is one with another.
bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The P-V diagram's cycles: the points pvChoice picks, each once per fuel and
// products. The chosen values are sorted and the drawn cycles kept in a set,
// so that neither is searched through (a diagram may draw kMostPvCycles).
class PvCycles {
 public:
  explicit PvCycles(const SweepOptions& options, bool on) : on_(on) {
    if (!on_) return;
    choice_ = pvChoice(options);
    for (std::vector<double>& values : choice_) std::sort(values.begin(), values.end(), valueBefore);
  }
  // Whether the point of `spec` is among the chosen ones, at any ratio.
  bool takesPoint(const RowSpec& spec) const {
    if (!on_) return false;
    for (int i = 0; i < kRowInputCount; ++i)
      if (!chosen(i, spec.inputs[i])) return false;
    return true;
  }
  // Whether the row of `spec` at a chosen point draws a cycle not drawn yet;
  // if so it is counted drawn.
  bool takes(const RowSpec& spec) {
    if (!chosen(kInputPhi, ratioAsGiven(spec))) return false;
    Drawn drawn{};
    std::copy(spec.inputs.begin(), spec.inputs.end(), drawn.point.begin());
    drawn.point[kInputPhi] = spec.phi;
    drawn.fuel = spec.fuel;
    drawn.products = static_cast<int>(spec.products);
    return drawn_.insert(drawn).second;
  }

 private:
  // A missing value (NaN) after every number, and one with another.
  static bool valueBefore(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }
  bool chosen(int input, double value) const {
    const std::vector<double>& values = choice_[input];
    const auto at = std::lower_bound(values.begin(), values.end(), value, valueBefore);
    return at != values.end() && sameValue(*at, value);
  }
  struct Drawn {
    int fuel, products;
    std::array<double, kStudyInputCount> point;
    bool operator<(const Drawn& other) const {
      if (fuel != other.fuel) return fuel < other.fuel;
      if (products != other.products) return products < other.products;
      return std::lexicographical_compare(point.begin(), point.end(), other.point.begin(), other.point.end(),
                                          valueBefore);
    }
  };
  bool on_;
  std::array<std::vector<double>, kStudyInputCount> choice_{};
  std::set<Drawn> drawn_;
};

// A row as a piece hands it on: its text (to text_end of the piece's), its
// P-V cycle if drawn, its steps (to crank_end of the piece's crank text) if
// --crank takes them.
struct Item {
  SweepRow row;
  std::size_t text_end = 0;
  std::unique_ptr<PvCycle> pv;
  std::unique_ptr<std::vector<cylinder::CrankStep>> steps;
  std::size_t crank_end = 0;
};

// What a piece computed: its rows in the table's order and the sink's text
// of them, the passes run; after an error (kept in `error`), the rows
// before it.
struct Batch {
  std::vector<Item> items;
  std::string text, crank_text;
  StudyPasses passes;
  std::exception_ptr error;
};

// Batches handed on, kept for the pieces to come with what their buffers
// hold: a piece's rows and text take some hundred kilobytes, which the
// allocator would otherwise give back and take again for every piece.
class Batches {
 public:
  Batch take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.empty()) return Batch();
    Batch batch = std::move(kept_.back());
    kept_.pop_back();
    return batch;
  }
  void give(Batch&& batch) {
    batch.items.clear();
    batch.text.clear();
    batch.crank_text.clear();
    batch.passes = {};
    batch.error = nullptr;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.size() < kMost) kept_.push_back(std::move(batch));
  }

 private:
  static constexpr std::size_t kMost = 64;
  std::mutex mutex_;
  std::vector<Batch> kept_;
};

using KeptFuture = std::shared_future<std::shared_ptr<const KeptSpeeds>>;

// A segment of the study: the ratios [first, last) of one point at one of
// its speeds, every products run.
struct Segment {
  RowSpec spec;
  std::size_t first = 0, last = 0;
  std::size_t speed = 0;
  std::vector<bool> drawn;  // by row of the segment: its P-V cycle is drawn (empty: none is)
  // A point's first speed keeps for its further speeds; they wait for it.
  std::shared_ptr<std::promise<std::shared_ptr<const KeptSpeeds>>> keeps;
  KeptFuture kept;
};

// A piece of the study, what one thread computes at a time: segments that
// follow one another in the table's order.
using Piece = std::vector<Segment>;

// What every piece reads and none changes while the study runs.
struct Study {
  const SweepOptions& options;
  const std::vector<Fuel>& fuels;
  const StudySink& sink;
  const SpeedPlan& plan;
  const ValueList& phis;
  bool crank;  // the sink takes the steps
  std::atomic<bool> stop{false};  // the study has ended early: the pieces running stop
  Batches& batches;
};

// The rows of `segment` into `batch`: at its point's first speed keeping
// what its further speeds take (`keeping`), at a further speed taking it
// (`kept`).
void segmentRows(const Study& study, const Segment& segment, Batch& batch, KeptSpeeds* keeping,
                 const KeptSpeeds* kept) {
  RowSpec spec = segment.spec;
  const Fuel& fuel = study.fuels[static_cast<std::size_t>(spec.fuel)];
  std::size_t at = 0;
  for (std::size_t j = segment.first; j < segment.last; ++j) {
    setRatio(spec, study.phis[j], study.options.lambda);
    for (Products products : kEveryProducts) {
      if (!study.options.runs(products)) continue;
      if (study.stop.load(std::memory_order_relaxed)) return;
      spec.products = products;
      Item item;
      if (!segment.drawn.empty() && segment.drawn[at]) item.pv = std::make_unique<PvCycle>();
      ++at;
      if (spec.cycle.engine_cycle) {
        // Its own pass at every speed.
        ++batch.passes.passes;
        const bool cranked = study.crank && crankTakes(study.options, spec);
        if (cranked) item.steps = std::make_unique<std::vector<cylinder::CrankStep>>();
        item.row = sweepPass(fuel, spec, item.pv.get(), nullptr, nullptr, item.steps.get());
        if (cranked) {
          study.sink.crankText(item.row, *item.steps, batch.crank_text);
          item.crank_end = batch.crank_text.size();
        }
      } else if (products == Products::full && keeping) {
        item.row = keeping->first(fuel, spec, j, item.pv.get(), batch.passes.passes);
      } else if (products == Products::full && kept) {
        item.row = kept->further(fuel, spec, j, segment.speed, item.pv.get(), batch.passes.passes,
                                  batch.passes.without_no);
      } else {
        ++batch.passes.passes;
        item.row = sweepPass(fuel, spec, item.pv.get());
      }
      study.sink.rowText(item.row, batch.text);
      item.text_end = batch.text.size();
      batch.items.push_back(std::move(item));
    }
  }
}

// A piece's batch, on any of the study's threads. What a first speed keeps
// is given on even when the piece fails (its further speeds then run their
// own passes where it kept nothing), so that none of them waits for ever.
Batch runPiece(const Study& study, const Piece& piece) {
  Batch batch = study.batches.take();
  for (const Segment& segment : piece) {
    std::shared_ptr<KeptSpeeds> keeping;
    if (!batch.error) {
      try {
        if (segment.keeps) keeping = std::make_shared<KeptSpeeds>(study.plan, segment.first, segment.last);
        const std::shared_ptr<const KeptSpeeds> kept = segment.kept.valid() ? segment.kept.get() : nullptr;
        segmentRows(study, segment, batch, keeping.get(), kept.get());
      } catch (...) {
        batch.error = std::current_exception();
      }
    }
    if (segment.keeps) segment.keeps->set_value(std::move(keeping));
  }
  return batch;
}

// A batch's rows to the sink in their order, then its error if any; the
// batch kept for another piece.
void deliver(Batch&& batch, StudySink& sink, StudyPasses& passes, Batches& batches) {
  passes.passes += batch.passes.passes;
  passes.without_no += batch.passes.without_no;
  const std::string_view text(batch.text), crank_text(batch.crank_text);
  std::size_t at = 0, crank_at = 0;
  for (Item& item : batch.items) {
    if (item.steps) {
      sink.crankSteps(item.row, *item.steps, crank_text.substr(crank_at, item.crank_end - crank_at));
      crank_at = item.crank_end;
    }
    const std::string_view row_text = text.substr(at, item.text_end - at);
    at = item.text_end;
    sink.row(std::move(item.row), row_text);
    if (item.pv) sink.pvCycle(std::move(*item.pv));
  }
  if (batch.error) std::rethrow_exception(batch.error);
  batches.give(std::move(batch));
}

// What a piece is made to cost, and a rough cost of a point's rows at one
// ratio, both in microseconds of one thread: enough to hand out pieces a
// thread takes some hundreds of microseconds over, the rows' text included.
constexpr double kPieceCost = 500.0;
double ratioCost(const SweepOptions& options, const RowSpec& spec) {
  double cost = 0.0;
  for (Products products : kEveryProducts) {
    if (!options.runs(products)) continue;
    if (spec.cycle.engine_cycle)
      cost += 5000.0;
    else if (products != Products::full)
      cost += (products == Products::six ? 3.0 : 2.0) + (spec.cycle.on ? 4.0 : 0.0);
    else
      cost += 8.0 + (spec.cycle.on ? 8.0 : 0.0) + (cycleComputesNo(spec.cycle) ? 100.0 : 0.0);
  }
  return cost;
}

// The ratios of a segment: a piece's cost or less (at least 16 where the
// point's speeds share what the first keeps, which the segment holds), and
// at least 16 segments of a point with enough ratios; the same at each of a
// point's speeds.
std::size_t segmentRatios(std::size_t ratios, double cost, bool shares) {
  const double by_cost = std::floor(kPieceCost / cost);
  const std::size_t most = std::max<std::size_t>(shares ? 16 : 1, by_cost < 1.0 ? 1 : static_cast<std::size_t>(by_cost));
  return std::max<std::size_t>(1, std::min(most, ratios / 16));
}

// Sets the study's stop when the runner leaves, before the pool ends.
struct StopOnLeaving {
  std::atomic<bool>& stop;
  ~StopOnLeaving() { stop.store(true); }
};

}  // namespace

int studyJobs(const SweepOptions& options) { return options.jobs > 0 ? options.jobs : pool::availableCores(); }

bool crankTakes(const SweepOptions& options, const RowSpec& spec) {
  if (!spec.cycle.engine_cycle || options.crank.empty()) return false;
  for (int i = 0; i < kRowInputCount; ++i)
    if (!options.crank_select.takes(i, spec.inputs[i])) return false;
  return options.crank_select.takes(kInputPhi, ratioAsGiven(spec));
}

StudyPasses runStudy(const SweepOptions& options, const std::vector<Fuel>& fuels, StudySink& sink,
                     SpeedReuseBytes reuse) {
  const ValueList& phis = options.phis();
  const std::size_t ratios = phis.size();
  const SpeedPlan plan(options, ratios, reuse);
  Batches batches;
  Study study{options, fuels, sink, plan, phis, sink.takesCrankSteps(), {false}, batches};
  PvCycles pv_cycles(options, sink.takesPvCycles());
  StudyPasses passes;
  const int jobs = studyJobs(options);
  pool::InOrder<Batch> pool(jobs, 4 * static_cast<std::size_t>(jobs));
  const StopOnLeaving leaving{study.stop};
  Piece piece;
  double piece_cost = 0.0;
  const auto give = [&] {
    while (pool.full()) deliver(pool.take(), sink, passes, batches);
    pool.give([&study, piece = std::move(piece)] { return runPiece(study, piece); });
    piece = Piece();
    piece_cost = 0.0;
  };
  // The first speed's keeps of the point's segments, for its further speeds.
  std::vector<KeptFuture> point_kept;
  std::size_t point = 0;
  forEachPoint(options, fuels.size(), [&](RowSpec spec) {
    const std::size_t speed = plan.on() ? point++ % plan.speeds() : 0;
    const bool shares = plan.on() && !spec.cycle.engine_cycle;
    if (speed == 0) point_kept.clear();
    const bool pv_point = pv_cycles.takesPoint(spec);
    // The same at each of the point's speeds.
    const double cost = ratioCost(options, spec);
    const std::size_t size = segmentRatios(ratios, cost, shares);
    for (std::size_t first = 0, index = 0; first < ratios; first += size, ++index) {
      Segment segment;
      segment.spec = spec;
      segment.first = first;
      segment.last = std::min(ratios, first + size);
      segment.speed = speed;
      // Which rows draw a cycle, in the table's order: a cycle is drawn once.
      if (pv_point) {
        RowSpec row = spec;
        for (std::size_t j = segment.first; j < segment.last; ++j) {
          setRatio(row, phis[j], options.lambda);
          for (Products products : kEveryProducts) {
            if (!options.runs(products)) continue;
            row.products = products;
            segment.drawn.push_back(pv_cycles.takes(row));
          }
        }
      }
      if (shares && speed == 0) {
        segment.keeps = std::make_shared<std::promise<std::shared_ptr<const KeptSpeeds>>>();
        point_kept.push_back(segment.keeps->get_future().share());
      } else if (shares) {
        // The last speed lets go of what the first kept.
        segment.kept = speed + 1 == plan.speeds() ? std::move(point_kept[index]) : point_kept[index];
      }
      piece_cost += cost * static_cast<double>(segment.last - segment.first);
      piece.push_back(std::move(segment));
      if (piece_cost >= kPieceCost) give();
    }
  });
  if (!piece.empty()) give();
  while (!pool.empty()) deliver(pool.take(), sink, passes, batches);
  return passes;
}

}  // namespace adiabat
