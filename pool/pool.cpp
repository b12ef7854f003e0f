// The pool's threads.
#include "pool/pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include <cerrno>
#include <new>
#include <system_error>

namespace adiabat::pool {

namespace {

// Every signal but those a fault raises in the thread that caused it.
sigset_t heldSignals() {
  sigset_t set;
  sigfillset(&set);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&set, fault);
  return set;
}

// The threads of `count` that fit in a limited address space (RLIMIT_AS),
// where each takes its stack and malloc's arena for it (which reserves 64
// MB, and where the reservation fails malloc tries again at every call and
// maps each block apart): at most half of the space left to them.
int threadsWithinTheAddressSpace(int count) {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return count;
  std::size_t stack = std::size_t{8} << 20;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  }
  // The address space in use: statm's first field, in pages.
  unsigned long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const double used = static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE));
  const double left = static_cast<double>(limit.rlim_cur) - used;
  const double each = static_cast<double>(stack) + static_cast<double>(std::size_t{64} << 20);
  const double fit = left / 2.0 / each;
  return fit < 1.0 ? 0 : fit < count ? static_cast<int>(fit) : count;
}

}  // namespace

int availableCores() {
  // Masks for up to 32,768 processors, the first size that holds the system's.
  for (int processors = 1024; processors <= 32768; processors *= 2) {
    cpu_set_t* mask = CPU_ALLOC(processors);
    if (!mask) break;
    const std::size_t size = CPU_ALLOC_SIZE(processors);
    CPU_ZERO_S(size, mask);
    const int got = sched_getaffinity(0, size, mask);
    const int count = got == 0 ? CPU_COUNT_S(size, mask) : 0;
    CPU_FREE(mask);
    if (got == 0) return count > 0 ? count : 1;
    if (errno != EINVAL) break;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

Threads::Threads(int most) : most_(most > 0 ? threadsWithinTheAddressSpace(most) : 0) {}

Threads::~Threads() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void Threads::start() {
  if (refused_ || count() >= most_) return;
  // A thread starts with its maker's mask: held here for the start, so
  // that no signal reaches a thread before it holds them.
  const sigset_t held = heldSignals();
  sigset_t kept;
  pthread_sigmask(SIG_BLOCK, &held, &kept);
  try {
    threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    refused_ = true;  // those started run the jobs
  } catch (const std::bad_alloc&) {
    refused_ = true;
  }
  pthread_sigmask(SIG_SETMASK, &kept, nullptr);
}

bool Threads::running() {
  if (threads_.empty()) start();
  return !threads_.empty();
}

void Threads::give(std::function<void()> job) {
  bool idle = false, wanted = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    idle = idle_ > 0;
    // A thread not running a job takes one soon.
    wanted = jobs_.size() > threads_.size() - static_cast<std::size_t>(busy_);
  }
  if (wanted) start();
  if (idle) wake_.notify_one();
}

void Threads::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      ++busy_;
    }
    job();
    job = nullptr;
    const std::lock_guard<std::mutex> lock(mutex_);
    --busy_;
  }
}

}  // namespace adiabat::pool
