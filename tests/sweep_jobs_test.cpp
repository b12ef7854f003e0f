// adiabat-sweep on a pool of threads at the edges the system sets: threads
// it may not start, memory that runs out while the threads compute, and
// files that only the thread writing them may be stopped in; each run ends
// as it does on one thread.
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/file_text.h"
#include "tests/program_launch.h"

namespace {

using namespace edges_test;

// Without processes to spare (RLIMIT_NPROC 0), the pool starts no thread:
// the run is the one thread's, every byte of it.
TEST(SweepJobs, NoThreadToStartIsTheOneThreadsRun) {
  ScratchFolder folder;
  chmod(folder.path().c_str(), 0777);
  const std::vector<std::string> study = {"--fuel", "PETROL,METHANE", "--phi", "0.5:1.5:0.01", "--dissociation",
                                          "all", "--cycle", "--rpm", "2000,5000", "--trace", "1", "--trace-file",
                                          "/dev/stderr"};
  Launch one, starved;
  one.args = starved.args = study;
  one.args.insert(one.args.end(), {"--jobs", "1"});
  starved.args.insert(starved.args.end(), {"--jobs", "8"});
  starved.no_processes = true;
  const Outcome expected = launch(ADIABAT_SWEEP_PROGRAM, one, folder);
  ASSERT_EQ(expected.status, 0) << expected.err;
  const Outcome run = launch(ADIABAT_SWEEP_PROGRAM, starved, folder);
  if (run.status == 125 || run.status == 127) GTEST_SKIP() << "cannot run the program as another user here";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected.out);
  EXPECT_EQ(run.err, expected.err);
}

// Memory that runs out while the threads compute the rows and the P-V
// diagram keeps their cycles: the run says so and ends with status 1, the
// earlier files as they were and no temporary file left, as on one thread.
TEST(SweepJobs, MemoryRunningOutOnThePool) {
  if (sanitized()) GTEST_SKIP() << "the sanitizers need more address space than the limit";
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    ScratchFolder folder;
    writeWhole(folder.file("table.csv"), "earlier table\n");
    writeWhole(folder.file("pv.svg"), "earlier diagram\n");
    Launch how;
    how.args = {"--fuel", "PETROL", "--phi", "0.00002:2:0.00002", "--dissociation", "no", "--csv", "table.csv", "--pv",
                "pv.svg", "--pv-phi", "0.00002:2:0.00002", "--jobs", jobs};
    // Room for some threads (each 72 MB of address space), not for the cycles.
    how.address_space = 400u << 20;
    const Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "adiabat-sweep: out of memory\n");
    EXPECT_EQ(readWhole(folder.file("table.csv")), "earlier table\n");
    EXPECT_EQ(readWhole(folder.file("pv.svg")), "earlier diagram\n");
    EXPECT_EQ(folder.listing(), "pv.svg table.csv");
  }
}

}  // namespace
