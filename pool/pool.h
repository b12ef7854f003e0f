// A pool of threads for a sequence of tasks whose results are taken back in
// the sequence's order, on the thread that gave them. It knows nothing of
// what the tasks compute.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace adiabat::pool {

// The processors this process may run on: the count of its CPU affinity
// mask, at least 1.
int availableCores();

// Threads that run jobs in the order given, started as the jobs need them.
// Each thread holds back every signal but those a fault raises, so that a
// signal sent to the process comes to the threads that give the jobs, as it
// would without the pool.
class Threads {
 public:
  // At most `most` threads: fewer within a limited address space; none is
  // started yet.
  explicit Threads(int most);
  Threads(const Threads&) = delete;
  Threads& operator=(const Threads&) = delete;
  // The jobs not started are dropped; those running are waited for.
  ~Threads();

  int most() const { return most_; }
  int count() const { return static_cast<int>(threads_.size()); }
  // Whether a thread runs the jobs: one started if none has been; false
  // when the system will start none (a limit on processes).
  bool running();
  // Queues a job (running() must be true), and starts another thread when
  // none is free for it and fewer than the most run.
  void give(std::function<void()> job);

 private:
  void start();
  void work();

  int most_;
  bool refused_ = false;  // the system would start no more
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  int idle_ = 0;  // threads waiting for a job
  int busy_ = 0;  // threads running one
  std::vector<std::thread> threads_;
};

// Tasks given in a sequence, run on up to `jobs` threads, their results
// taken in the same sequence. At most `window` tasks are given and not yet
// taken: the results finished ahead of their turn wait for it, and no more.
// A thread is started only when a task would wait for one. With one job (or
// when no thread starts) take() runs each task itself, in turn. A task's
// exception comes out of take() in its turn.
template <typename Result>
class InOrder {
 public:
  InOrder(int jobs, std::size_t window)
      : window_(window < 1 ? 1 : window), slots_(window_), threads_(jobs > 1 ? jobs : 0) {}
  InOrder(const InOrder&) = delete;
  InOrder& operator=(const InOrder&) = delete;

  // The most threads that may run the tasks (0: take() runs them), and those started.
  int mostThreads() const { return threads_.most(); }
  int threads() const { return threads_.count(); }
  bool full() const { return given_ - taken_ >= window_; }
  bool empty() const { return given_ == taken_; }

  // The next task of the sequence; the window must not be full.
  void give(std::function<Result()> task) {
    Slot& slot = slots_[given_ % window_];
    if (threads_.most() == 0 || !threads_.running()) {
      slot.task = std::move(task);
      ++given_;
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      slot.done = false;
    }
    threads_.give([this, &slot, task = std::move(task)] {
      std::optional<Result> result;
      std::exception_ptr error;
      try {
        result.emplace(task());
      } catch (...) {
        error = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(mutex_);
      slot.result = std::move(result);
      slot.error = error;
      slot.done = true;
      if (waiting_ == &slot) finished_.notify_one();
    });
    ++given_;
  }

  // The result of the earliest task given and not taken, once it is had.
  Result take() {
    Slot& slot = slots_[taken_ % window_];
    ++taken_;
    if (slot.task) {
      std::function<Result()> task = std::move(slot.task);
      slot.task = nullptr;
      return task();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_ = &slot;
    finished_.wait(lock, [&] { return slot.done; });
    waiting_ = nullptr;
    std::optional<Result> result = std::move(slot.result);
    std::exception_ptr error = slot.error;
    slot.result.reset();
    slot.error = nullptr;
    lock.unlock();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
  }

 private:
  struct Slot {
    std::function<Result()> task;  // run by take(), without threads
    std::optional<Result> result;
    std::exception_ptr error;
    bool done = false;
  };
  std::size_t window_;
  std::vector<Slot> slots_;
  std::size_t given_ = 0, taken_ = 0;
  std::mutex mutex_;
  std::condition_variable finished_;
  const Slot* waiting_ = nullptr;  // the slot take() waits for
  // Last, so that it ends first: the jobs still running write into the slots.
  Threads threads_;
};

}  // namespace adiabat::pool
