// Two runs of adiabat-sweep writing the same files: each run locks the
// folders its files are renamed into, all of them before its first rename,
// in one order whatever the order of its options, so that the files of one
// run never go in among another's. The tests hold a folder's lock
// themselves and watch the run wait for it (/proc/locks lists the waiters).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/file_text.h"

namespace {

using adiabat_test::readWhole;
using adiabat_test::writeWhole;

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/adiabat-lock-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A run of the sweep in `folder`, standard output and error to files there.
pid_t start(const ScratchFolder& folder, const std::string& name, const std::vector<std::string>& args) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(folder.file(name + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open(folder.file(name + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || err < 0 || chdir(folder.file("").c_str()) != 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    std::vector<char*> argv = {const_cast<char*>(ADIABAT_SWEEP_PROGRAM)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(ADIABAT_SWEEP_PROGRAM, argv.data());
    _exit(127);
  }
  return child;
}

// The processes waiting for a flock lock, as /proc/locks lists them
// ("1: -> FLOCK  ADVISORY  WRITE PID ...").
std::set<pid_t> lockWaiters() {
  std::set<pid_t> waiters;
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, arrow, kind, advisory, mode;
    long pid = 0;
    if (fields >> number >> arrow >> kind >> advisory >> mode >> pid && arrow == "->" && kind == "FLOCK")
      waiters.insert(static_cast<pid_t>(pid));
  }
  return waiters;
}

long millisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// A run that outlives this is taken for a hang: a guard only, far beyond
// what any run takes on a slow, busy machine.
constexpr long kHangMs = 600000;

// Waits until every run waits for a lock: false, and the runs' ends reaped,
// when one ends first (or after kHangMs, a hang).
bool waitUntilWaiting(const std::vector<pid_t>& runs, std::vector<int>& statuses) {
  timespec begun;
  clock_gettime(CLOCK_MONOTONIC, &begun);
  for (;;) {
    const std::set<pid_t> waiters = lockWaiters();
    bool all = true;
    for (pid_t run : runs) all = all && waiters.count(run) > 0;
    if (all) return true;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      int status = 0;
      if (waitpid(runs[i], &status, WNOHANG) == runs[i]) {
        statuses[i] = status;
        return false;
      }
    }
    if (millisecondsSince(begun) > kHangMs) return false;
    usleep(1000);
  }
}

// Takes a folder's lock as a run does: the descriptor holding it, or -1.
int lockFolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Whether another process holds the folder's lock.
bool lockedElsewhere(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

bool canWatchLocks() {
  std::ifstream locks("/proc/locks");
  return locks.good();
}

int finish(pid_t run) {
  int status = 0;
  waitpid(run, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The fuels a table or plot names.
std::string fuelsIn(const std::string& text) {
  std::string fuels;
  for (const char* fuel : {"METHANE", "PETROL"})
    if (text.find(fuel) != std::string::npos) fuels += (fuels.empty() ? "" : " ") + std::string(fuel);
  return fuels;
}

// The table in one folder and the plot in another, in both orders of the
// options: while the folder later in the runs' order (by device and inode)
// is locked, the run holds the earlier one's lock and has renamed nothing;
// once it is free, both files are the run's.
TEST(SweepLocks, EveryFolderIsLockedInOneOrderBeforeTheFirstRename) {
  if (!canWatchLocks()) GTEST_SKIP() << "no /proc/locks to watch the run wait";
  for (const char* jobs : {"1", "4"})
  for (bool table_first : {true, false}) {
    SCOPED_TRACE(table_first ? "the table's folder first in the order" : "the plot's folder first in the order");
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    ScratchFolder folder;
    ASSERT_EQ(mkdir(folder.file("a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder.file("b").c_str(), 0755), 0);
    struct stat a, b;
    ASSERT_EQ(stat(folder.file("a").c_str(), &a), 0);
    ASSERT_EQ(stat(folder.file("b").c_str(), &b), 0);
    const bool a_first = a.st_dev != b.st_dev ? a.st_dev < b.st_dev : a.st_ino < b.st_ino;
    const std::string first = a_first ? "a" : "b", second = a_first ? "b" : "a";
    const std::string table = (table_first ? first : second) + "/t.csv";
    const std::string plot = (table_first ? second : first) + "/p.svg";
    writeWhole(folder.file(table), "earlier table\n");
    writeWhole(folder.file(plot), "earlier plot\n");

    const int held = lockFolder(folder.file(second));
    ASSERT_GE(held, 0);
    const pid_t run =
        start(folder, "run", {"--fuel", "PETROL", "--phi", "0.5:1.5:0.01", "--csv", table, "--svg", plot, "--jobs", jobs});
    std::vector<int> statuses(1, 0);
    ASSERT_TRUE(waitUntilWaiting({run}, statuses))
        << "the run ended without waiting for the lock (status " << statuses[0] << ")";
    EXPECT_TRUE(lockedElsewhere(folder.file(first)));
    EXPECT_EQ(readWhole(folder.file(table)), "earlier table\n");
    EXPECT_EQ(readWhole(folder.file(plot)), "earlier plot\n");
    close(held);
    EXPECT_EQ(finish(run), 0) << readWhole(folder.file("run.err"));
    // The wait is said, not a silent hang.
    EXPECT_EQ(readWhole(folder.file("run.err")),
              "adiabat-sweep: waiting for another run to put its files in '" + folder.file(second) + "/'\n");
    EXPECT_EQ(readWhole(folder.file(table)).rfind("fuel,fuel_C,", 0), 0u);
    EXPECT_EQ(readWhole(folder.file(plot)).rfind("<?xml", 0), 0u);
    EXPECT_FALSE(lockedElsewhere(folder.file(first)));
  }
}

// The case, driven by the lock: two runs of other fuels writing the
// same table, plot and P-V diagram reach their renames together; the files
// are then all of one run.
TEST(SweepLocks, TwoRunsAtOnceLeaveTheSetOfOne) {
  if (!canWatchLocks()) GTEST_SKIP() << "no /proc/locks to watch the runs wait";
  for (const char* jobs : {"1", "4"}) {
  SCOPED_TRACE(std::string("--jobs ") + jobs);
  ScratchFolder folder;
  writeWhole(folder.file("t.csv"), "earlier table\n");
  const int held = lockFolder(folder.file(""));
  ASSERT_GE(held, 0);
  std::vector<pid_t> runs;
  for (const char* fuel : {"PETROL", "METHANE"})
    runs.push_back(start(folder, fuel,
                         {"--fuel", fuel, "--phi", "0.6:1.4:0.1", "--dissociation", "all", "--cycle", "--csv", "t.csv",
                          "--svg", "p.svg", "--pv", "pv.svg", "--jobs", jobs}));
  std::vector<int> statuses(runs.size(), 0);
  const bool waited = waitUntilWaiting(runs, statuses);
  close(held);
  for (pid_t run : runs) EXPECT_EQ(finish(run), 0);
  ASSERT_TRUE(waited) << "a run ended without waiting for the lock";
  const std::string fuel = fuelsIn(readWhole(folder.file("t.csv")));
  EXPECT_TRUE(fuel == "PETROL" || fuel == "METHANE") << fuel;
  EXPECT_EQ(fuelsIn(readWhole(folder.file("p.svg"))), fuel);
  EXPECT_EQ(fuelsIn(readWhole(folder.file("pv.svg"))), fuel);
  }
}

}  // namespace
