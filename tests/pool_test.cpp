// The pool: results in the order the tasks were given whatever the threads
// and the work, at most a window of them waiting, a task's exception in its
// turn, the signals left to the giving thread, the processors of the
// affinity mask, and a pool that cannot start its threads.
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pool/pool.h"

namespace adiabat::pool {
namespace {

// Work of some length that the compiler keeps.
std::uint64_t work(std::uint64_t steps) {
  std::uint64_t x = steps;
  for (std::uint64_t i = 0; i < steps; ++i) x = x * 6364136223846793005u + 1442695040888963407u;
  return x;
}

TEST(Pool, ResultsComeInTheOrderGivenWhateverTheThreadsAndTheWork) {
  for (int jobs : {1, 2, 3, 8, 32}) {
    for (std::size_t window : {1, 2, 5, 64}) {
      SCOPED_TRACE(testing::Message() << jobs << " jobs, window " << window);
      std::mt19937 random(static_cast<unsigned>(jobs * 100 + window));
      std::uniform_int_distribution<int> length(0, 20000);
      InOrder<std::pair<int, std::uint64_t>> pool(jobs, window);
      EXPECT_EQ(pool.mostThreads(), jobs == 1 ? 0 : jobs);
      std::vector<std::uint64_t> expected;
      int next = 0;
      const auto take = [&] {
        const auto [index, value] = pool.take();
        ASSERT_EQ(index, next);
        EXPECT_EQ(value, expected[static_cast<std::size_t>(index)]);
        ++next;
      };
      for (int i = 0; i < 500; ++i) {
        const std::uint64_t steps = static_cast<std::uint64_t>(length(random));
        expected.push_back(work(steps));
        while (pool.full()) take();
        pool.give([i, steps] { return std::make_pair(i, work(steps)); });
      }
      while (!pool.empty()) take();
      EXPECT_EQ(next, 500);
      EXPECT_LE(pool.threads(), pool.mostThreads());
    }
  }
}

// Threads start as the tasks need them: a pool given one task starts one.
TEST(Pool, ThreadsStartAsTheTasksNeedThem) {
  for (int jobs : {2, 32}) {
    InOrder<int> pool(jobs, 8);
    EXPECT_EQ(pool.threads(), 0);
    pool.give([] { return 7; });
    EXPECT_EQ(pool.take(), 7);
    EXPECT_EQ(pool.threads(), 1);
  }
}

// A task starts only once the one `window` before it is taken.
TEST(Pool, AtMostAWindowOfTasksIsGivenAndNotTaken) {
  for (int jobs : {1, 4, 16}) {
    SCOPED_TRACE(jobs);
    constexpr std::size_t kWindow = 3;
    std::atomic<int> taken{0}, worst{0};
    InOrder<int> pool(jobs, kWindow);
    for (int i = 0; i < 300; ++i) {
      while (pool.full()) {
        pool.take();
        ++taken;
      }
      pool.give([i, &taken, &worst] {
        const int ahead = i - taken.load();
        int seen = worst.load();
        while (ahead > seen && !worst.compare_exchange_weak(seen, ahead)) {
        }
        return i;
      });
    }
    while (!pool.empty()) pool.take();
    EXPECT_LT(worst.load(), static_cast<int>(kWindow));
  }
}

// The first exception in the order given comes out, after the results
// before it, however the tasks after it end.
TEST(Pool, ATasksExceptionComesInItsTurn) {
  for (int jobs : {1, 2, 8}) {
    SCOPED_TRACE(jobs);
    InOrder<int> pool(jobs, 16);
    for (int i = 0; i < 16; ++i)
      pool.give([i]() -> int {
        if (i >= 5 && i % 2 == 1) throw std::runtime_error("task " + std::to_string(i));
        work(static_cast<std::uint64_t>(16 - i) * 10000);
        return i;
      });
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pool.take(), i);
    try {
      pool.take();
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "task 5");
    }
    EXPECT_EQ(pool.take(), 6);
  }
}

// A pool ended with tasks given and not taken drops those not started and
// waits for those running.
TEST(Pool, EndsWithTasksLeft) {
  std::atomic<int> ran{0};
  {
    InOrder<int> pool(4, 64);
    for (int i = 0; i < 64; ++i)
      pool.give([i, &ran] {
        work(200000);
        ++ran;
        return i;
      });
    EXPECT_EQ(pool.take(), 0);
  }
  EXPECT_GE(ran.load(), 1);
  EXPECT_LE(ran.load(), 64);
}

// Signals sent to the process are left to the thread that gives the tasks:
// the pool's threads hold them back, all but those a fault raises.
TEST(Pool, ThreadsHoldBackTheSignalsAProcessIsSent) {
  InOrder<sigset_t> pool(3, 3);
  for (int i = 0; i < 3; ++i)
    pool.give([] {
      sigset_t mask;
      pthread_sigmask(SIG_SETMASK, nullptr, &mask);
      return mask;
    });
  for (int i = 0; i < 3; ++i) {
    const sigset_t mask = pool.take();
    for (int held : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGXCPU, SIGXFSZ, SIGCHLD})
      EXPECT_EQ(sigismember(&mask, held), 1) << strsignal(held);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) EXPECT_EQ(sigismember(&mask, fault), 0) << strsignal(fault);
  }
  // The giving thread's own mask is as it was.
  sigset_t mine;
  pthread_sigmask(SIG_SETMASK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGINT), 0);
}

// Runs `child` in a child process; its exit status.
template <typename Child>
int inChild(Child child) {
  const pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(Pool, TheProcessorsAreThoseOfTheAffinityMask) {
  EXPECT_GE(availableCores(), 1);
  EXPECT_EQ(inChild([] {
              cpu_set_t one;
              CPU_ZERO(&one);
              CPU_SET(sched_getcpu(), &one);
              if (sched_setaffinity(0, sizeof one, &one) != 0) return 2;
              return availableCores() == 1 ? 0 : 1;
            }),
            0);
}

// The address space this process takes, bytes.
double addressSpace() {
  unsigned long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Under an address-space limit the pool starts only the threads that fit
// (each 8 MB of stack and 64 MB for malloc, within half of the space left),
// at worst none, and the results are the same.
TEST(Pool, ALimitedAddressSpaceTakesFewerThreads) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need more address space than any limit here";
#endif
  struct Case {
    double beyond;  // MB beyond the space taken
    int least, most;
  } cases[] = {{100, 0, 0}, {2 * 72 * 4 + 20, 4, 4}, {2 * 72 * 16 + 200, 16, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beyond);
    EXPECT_EQ(inChild([&c] {
                const rlim_t bytes = static_cast<rlim_t>(addressSpace() + c.beyond * 1048576.0);
                const rlimit limit{bytes, bytes};
                if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
                InOrder<int> pool(16, 32);
                if (pool.mostThreads() < c.least || pool.mostThreads() > c.most) return 3;
                int next = 0;
                for (int i = 0; i < 100; ++i) {
                  while (pool.full())
                    if (pool.take() != next++) return 4;
                  pool.give([i] {
                    std::vector<char> some(1 << 16, 'x');
                    return i + some[0] - 'x';
                  });
                }
                while (!pool.empty())
                  if (pool.take() != next++) return 4;
                return 0;
              }),
              0);
  }
}

}  // namespace
}  // namespace adiabat::pool
