// adiabat-sweep's files at the edges: two names of one file, each file
// replaced whole or not at all, the earlier file surviving whatever ends the
// run, a replaced file's owner and mode, one stream for one output. The
// other edges of both programs: edges_io_program_test.cpp.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/file_text.h"
#include "tests/program_launch.h"

namespace {

using namespace edges_test;


// ---- adiabat-sweep's files --------------------------------------------------------------

// The runs at the edges on one thread and on a pool of four.
const char* const kJobs[] = {"1", "4"};

// A run that waits on its trace while its other outputs are temporary files:
// the table's rows are all computed and written when the trace, some 340 kB,
// goes into the pipe `kTracePipe`, which takes a page.
const char kTracePipe[] = "trace";
std::vector<std::string> tracedToAPipe(const std::vector<std::string>& outputs) {
  std::vector<std::string> args = {"--fuel",        "PETROL", "--phi",   "0.5:1.5:0.1",  "--compression-ratio",
                                   "6:12:1",        "--dissociation", "all", "--trace", "1",
                                   "--trace-file",  kTracePipe};
  args.insert(args.end(), outputs.begin(), outputs.end());
  return args;
}

TEST(SweepFiles, TwoNamesOfOneFileAreRefused) {
  ScratchFolder folder;
  writeWhole(folder.file("table.csv"), "earlier\n");
  ASSERT_EQ(symlink("table.csv", folder.file("link.csv").c_str()), 0);
  ASSERT_EQ(link(folder.file("table.csv").c_str(), folder.file("hard.csv").c_str()), 0);
  ASSERT_EQ(symlink("new.csv", folder.file("dangling").c_str()), 0);
  ASSERT_EQ(mkdir(folder.file("sub").c_str(), 0755), 0);
  const std::string before = folder.listing();
  struct Case {
    std::string csv, svg;
  } cases[] = {
      {"table.csv", "table.csv"}, {"table.csv", "./table.csv"}, {"table.csv", "link.csv"}, {"link.csv", "hard.csv"},
      {"new.csv", "new.csv"},     {"new.csv", "sub/../new.csv"}, {"dangling", "new.csv"}, {"new.csv", folder.file("dangling")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv + " and " + c.svg);
    Launch how;
    how.args = {"--fuel", "PETROL", "--phi", "1", "--csv", c.csv, "--svg", c.svg};
    Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "adiabat-sweep: --csv '" + c.csv + "' and --svg '" + c.svg + "' are one file\n");
    EXPECT_EQ(folder.listing(), before);
    EXPECT_EQ(readWhole(folder.file("table.csv")), "earlier\n");
  }
  // The table on standard output, redirected to the file named for the plot.
  Launch how;
  how.args = {"--fuel", "PETROL", "--phi", "1", "--svg", "table.csv"};
  std::string table = folder.file("table.csv");
  how.output_file = table.c_str();
  Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "adiabat-sweep: --svg 'table.csv' is the standard output the table goes to\n");
  // Devices are not refused.
  how = Launch{};
  how.args = {"--fuel", "PETROL", "--phi", "1", "--csv", "/dev/null", "--svg", "/dev/null"};
  EXPECT_EQ(launch(ADIABAT_SWEEP_PROGRAM, how, folder).status, 0);
}

TEST(SweepFiles, EachFileIsReplacedWholeOrNotAtAll) {
  ScratchFolder folder;
  writeWhole(folder.file("table.csv"), "earlier table\n");
  writeWhole(folder.file("real.svg"), "earlier plot\n");
  chmod(folder.file("table.csv").c_str(), 0640);
  ASSERT_EQ(symlink("real.svg", folder.file("plot.svg").c_str()), 0);
  // A bad plot name, and interrupts during the run (the table's rows written
  // to its temporary file, the trace waiting on a full pipe): both files as
  // they were, no temporary file left.
  for (const char* jobs : kJobs)
  for (int signal_number : {0, SIGINT, SIGTERM, SIGHUP}) {
    if (signal_number && threadSanitized()) continue;
    SCOPED_TRACE(signal_number ? strsignal(signal_number) : "a plot in a missing folder");
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    Launch how;
    if (signal_number == 0) {
      how.args = {"--fuel", "PETROL", "--phi", "1", "--csv", "table.csv", "--svg", "missing/plot.svg"};
    } else {
      how.args = tracedToAPipe({"--csv", "table.csv", "--svg", "plot.svg"});
      how.signal_number = signal_number;
      how.when_pipe_written = kTracePipe;
    }
    how.args.insert(how.args.end(), {"--jobs", jobs});
    Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
    if (signal_number == 0) {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, "adiabat-sweep: --svg 'missing/plot.svg': No such file or directory\n");
    } else {
      EXPECT_EQ(run.signal, signal_number) << "the sweep ended before the signal came";
    }
    EXPECT_EQ(readWhole(folder.file("table.csv")), "earlier table\n");
    EXPECT_EQ(readWhole(folder.file("real.svg")), "earlier plot\n");
    EXPECT_EQ(folder.listing(), "plot.svg real.svg table.csv");
  }
  // The table on standard output, into a pipe its reader closed.
  Launch piped;
  piped.args = {"--fuel", "PETROL", "--phi", "0.5:1.5:0.001", "--svg", "plot.svg"};
  piped.output_to_closed_pipe = true;
  EXPECT_EQ(launch(ADIABAT_SWEEP_PROGRAM, piped, folder).signal, SIGPIPE);
  EXPECT_EQ(readWhole(folder.file("real.svg")), "earlier plot\n");
  EXPECT_EQ(folder.listing(), "plot.svg real.svg table.csv");
  // A whole run replaces both: the table keeps its mode, the link stays a
  // link, a new file gets the mode a new file gets.
  Launch how;
  how.args = {"--fuel", "PETROL", "--phi", "1", "--csv", "table.csv", "--svg", "plot.svg"};
  Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readWhole(folder.file("table.csv")).rfind("fuel,fuel_C,fuel_H,fuel_O,fuel_LCV_kJ_kg,P1_bar,", 0), 0u);
  EXPECT_EQ(readWhole(folder.file("plot.svg")).rfind("<?xml", 0), 0u);
  struct stat status;
  ASSERT_EQ(stat(folder.file("table.csv").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  ASSERT_EQ(lstat(folder.file("plot.svg").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  how.args = {"--fuel", "PETROL", "--phi", "1", "--csv", "new.csv"};
  mode_t mask = umask(022);
  run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  umask(mask);
  ASSERT_EQ(stat(folder.file("new.csv").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  EXPECT_EQ(folder.listing(), "new.csv plot.svg real.svg table.csv");
}

// The temporary files left anywhere under `folder`.
std::string temporariesLeft(const ScratchFolder& folder) {
  std::string names;
  std::FILE* find = popen(("find '" + folder.path() + "' -name '.adiabat-sweep-*'").c_str(), "r");
  char line[4096];
  while (std::fgets(line, sizeof line, find)) names += line;
  pclose(find);
  return names;
}

// A signal removes every temporary file, however many outputs the run has:
// the table, the plot, the P-V and T-s diagrams and a file per panel, each
// a temporary file while the trace waits on its pipe.
TEST(SweepFiles, ASignalRemovesEveryTemporaryFile) {
  if (threadSanitized()) GTEST_SKIP() << "ThreadSanitizer holds a signal that comes in a blocked write";
  ScratchFolder folder;
  ASSERT_EQ(mkdir(folder.file("panels").c_str(), 0755), 0);
  for (const char* jobs : kJobs)
  for (int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    Launch how;
    how.args = tracedToAPipe({"--cycle", "--csv", "table.csv", "--svg", "plot.svg", "--pv", "pv.svg", "--ts", "ts.svg",
                              "--plot-each", "panels", "--jobs", jobs});
    how.signal_number = signal_number;
    how.when_pipe_written = kTracePipe;
    Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
    EXPECT_EQ(run.signal, signal_number) << "the sweep ended before the signal came";
    EXPECT_EQ(temporariesLeft(folder), "");
    EXPECT_EQ(folder.listing(), "panels");
  }
}

// The crank-angle table is one of the run's files: replaced whole by a run
// that ends well, kept as it was by a refusal or a signal on the way.
TEST(SweepFiles, TheCrankTableIsReplacedWholeOrNotAtAll) {
  ScratchFolder folder;
  writeWhole(folder.file("crank.csv"), "earlier steps\n");
  chmod(folder.file("crank.csv").c_str(), 0640);
  Launch how;
  how.args = {"--fuel", "PETROL", "--phi", "1", "--cycle", "engine", "--crank", "crank.csv", "--csv", "table.csv"};
  const std::vector<std::string> whole = how.args;
  how.args.insert(how.args.end(), {"--octane", "0"});
  Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "adiabat-sweep: --octane '0': must be > 0\n");
  EXPECT_EQ(readWhole(folder.file("crank.csv")), "earlier steps\n");
  how.args = whole;
  run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  if (run.status == 2 && run.err.find("SUNDIALS' CVODE") != std::string::npos)
    GTEST_SKIP() << "built without SUNDIALS' CVODE";
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string steps = readWhole(folder.file("crank.csv"));
  EXPECT_EQ(steps.rfind("fuel,P1_bar,T1_K,compression_ratio,burn_start_deg,", 0), 0u);
  EXPECT_EQ(steps.back(), '\n');
  struct stat status;
  ASSERT_EQ(stat(folder.file("crank.csv").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  if (threadSanitized()) return;
  // A signal while the trace waits on its pipe, the steps all written to
  // their temporary file: the steps as they were.
  writeWhole(folder.file("crank.csv"), "earlier steps\n");
  how.args = whole;
  how.args.insert(how.args.end(), {"--phi", "0.8:1.2:0.1", "--compression-ratio", "8:10:1", "--trace", "1",
                                   "--trace-file", kTracePipe, "--jobs", "4"});
  how.signal_number = SIGTERM;
  how.when_pipe_written = kTracePipe;
  run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  EXPECT_EQ(run.signal, SIGTERM) << run.err;
  EXPECT_EQ(readWhole(folder.file("crank.csv")), "earlier steps\n");
  EXPECT_EQ(temporariesLeft(folder), "");
}

// Whatever ends a run, each earlier file keeps its bytes, and no temporary
// file is left: names of the program's own descriptors, files that could
// only be written in place, inputs named as outputs, a rename the end would
// fail, the signals that end the run, resource limits and the plot's bound.
// Whether a user other than the owner may run `program`: every folder on its
// path searchable by others (a checkout in a private temporary folder is not).
bool othersMayRun(const std::string& program) {
  std::string path = program;
  while (!path.empty()) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) break;
    path.erase(slash);
  }
  return true;
}

TEST(SweepFiles, TheEarlierFileSurvives) {
  const std::vector<std::string> petrol = {"--fuel", "PETROL", "--phi"};
  auto args = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = petrol;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  const std::string big = "0.5:1.5:0.00002";
  // Full rows with the cycle: a minute of CPU time here, sixty times the limit
  // the cases below set.
  const std::vector<std::string> long_sweep = {"0.5:1.5:0.00001", "--fuel", "METHANE,PROPANE,OCTANE",
                                               "--dissociation", "full", "--cycle"};
  auto longSweep = [&](std::vector<std::string> outputs) {
    std::vector<std::string> tail = long_sweep;
    tail.insert(tail.end(), outputs.begin(), outputs.end());
    return args(tail);
  };
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status, signal;
    std::string err;        // "" when any
    std::string table;      // table.csv afterwards, or "new" when a new table
    std::string plot = "earlier plot\n";
    bool as_nobody = false;
    int signal_number = 0;
    bool standard_output_to_table = false;
    rlim_t file_size = 0, cpu_seconds = 0, address_space = 0;
  };
  std::vector<Case> cases = {
      {"--csv /dev/stdout appends to the file it stands for", args({"1", "--csv", "/dev/stdout"}), 0, 0, "",
       "earlier table\nfuel,", "earlier plot\n", false, 0, true},
      {"--svg /proc/self/fd/1 too", args({"1", "--svg", "/proc/self/fd/1", "--csv", "new.csv"}), 0, 0, "",
       "earlier table\n<?xml", "earlier plot\n", false, 0, true},
      {"--csv /dev/fd/1 beside the table on it", args({"1", "--svg", "/dev/fd/1"}), 2, 0,
       "adiabat-sweep: --svg '/dev/fd/1' is the standard output the table goes to\n", "earlier table\n", "earlier plot\n",
       false, 0, true},
      {"a file in a folder that takes no new file", args({"1", "--csv", "closed/table.csv"}), 2, 0,
       "adiabat-sweep: --csv 'closed/table.csv': its folder takes no new file, and a file is only ever replaced "
       "whole: write it elsewhere\n",
       "earlier table\n", "earlier plot\n", true},
      {"... with a plot that cannot be written", args({"1", "--csv", "closed/table.csv", "--svg", "missing/p.svg"}), 2,
       0, "", "earlier table\n", "earlier plot\n", true},
      {"... refused before a sweep that would meet the CPU time limit", longSweep({"--csv", "closed/table.csv"}), 2,
       0,
       "adiabat-sweep: --csv 'closed/table.csv': its folder takes no new file, and a file is only ever replaced "
       "whole: write it elsewhere\n",
       "earlier table\n", "earlier plot\n", true, 0, false, 0, 1},
      {"an output naming the fuel data file", {"--fuel-file", "fuel.trel", "--phi", "1", "--csv", "fuel.trel"}, 2, 0,
       "adiabat-sweep: --csv 'fuel.trel' is the fuel data file --fuel-file 'fuel.trel'\n", "earlier table\n"},
      {"... by a hard link", {"--fuel-file", "fuel.trel", "--phi", "1", "--svg", "fuel-link.trel"}, 2, 0,
       "adiabat-sweep: --svg 'fuel-link.trel' is the fuel data file --fuel-file 'fuel.trel'\n", "earlier table\n"},
      {"a second rename the end would fail (another user's file in a sticky folder)",
       args({"1", "--csv", "sticky/table.csv", "--svg", "sticky/plot.svg"}), 2, 0,
       "adiabat-sweep: --svg 'sticky/plot.svg': another user's file in a sticky folder cannot be replaced\n",
       "earlier table\n", "earlier plot\n", true},
      {"a plot of more series at more points than it may keep",
       args({"0.0002:2:0.0002", "--fuel", "METHANE,PROPANE,OCTANE,BENZENE", "--fuel-file", "fuel.trel",
             "--temperature", "300:379:1", "--csv", "table.csv", "--svg", "plot.svg"}),
       2, 0,
       "adiabat-sweep: --svg: the plot would keep up to 5933 MB: 960 series of 10000 points each; fewer values of "
       "the inputs besides the axis make fewer series\n",
       "earlier table\n"},
      {"a file size limit", args({big, "--csv", "table.csv", "--svg", "plot.svg"}), -1, SIGXFSZ, "", "earlier table\n",
       "earlier plot\n", false, 0, false, 1 << 20},
      {"a CPU time limit", longSweep({"--csv", "table.csv", "--svg", "plot.svg"}), -1, SIGXCPU, "", "earlier table\n",
       "earlier plot\n", false, 0, false, 0, 1},
  };
  if (!sanitized())
    cases.push_back({"out of memory", args({"0.00002:2:0.00002", "--dissociation", "no", "--csv", "table.csv", "--pv",
                                            "plot.svg", "--pv-phi", "0.00002:2:0.00002"}),
                     1, 0, "adiabat-sweep: out of memory\n", "earlier table\n", "earlier plot\n", false, 0, false, 0,
                     0, 100u << 20});
  // Each signal that ends the run, once the table's rows are written and the
  // run waits on its trace.
  for (int signal_number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                            SIGXFSZ})
    cases.push_back({strsignal(signal_number), tracedToAPipe({"--csv", "table.csv", "--svg", "plot.svg"}), -1,
                     signal_number, "", "earlier table\n", "earlier plot\n", false, signal_number});
  // ... and while the rows are computed: the table goes into the pipe of a
  // page, and the run waits in its first write of it.
  for (int signal_number : {SIGINT, SIGHUP, SIGTERM})
    cases.push_back({std::string(strsignal(signal_number)) + " while the rows are computed",
                     args({"0.5:1.5:0.0001", "--dissociation", "all", "--cycle", "--csv", kTracePipe, "--svg",
                           "plot.svg"}),
                     -1, signal_number, "", "earlier table\n", "earlier plot\n", false, signal_number});
  int not_run = 0;
  for (const char* jobs : kJobs)
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    c.args.insert(c.args.end(), {"--jobs", jobs});
    if (c.signal_number && threadSanitized()) continue;
    ScratchFolder folder;
    chmod(folder.path().c_str(), 0777);
    writeWhole(folder.file("table.csv"), "earlier table\n");
    writeWhole(folder.file("plot.svg"), "earlier plot\n");
    writeWhole(folder.file("fuel.trel"), kEthane);
    ASSERT_EQ(link(folder.file("fuel.trel").c_str(), folder.file("fuel-link.trel").c_str()), 0);
    // A folder that takes no new file, and a sticky one, each with a file
    // the unprivileged user may write.
    passwd* nobody = getpwnam("nobody");
    for (const char* sub : {"closed", "sticky"}) {
      ASSERT_EQ(mkdir(folder.file(sub).c_str(), 0755), 0);
      for (const char* file : {"table.csv", "plot.svg"}) {
        const std::string path = folder.file(std::string(sub) + "/" + file);
        writeWhole(path, file[0] == 't' ? "earlier table\n" : "earlier plot\n");
        chmod(path.c_str(), 0666);
      }
      if (nobody && std::string(sub) == "sticky" &&
          chown(folder.file("sticky/table.csv").c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        FAIL() << "chown";
    }
    chmod(folder.file("closed").c_str(), 0555);
    chmod(folder.file("sticky").c_str(), 01777);
    const std::string earlier_fuel = readWhole(folder.file("fuel.trel"));
    if (c.as_nobody && (getuid() != 0 || !nobody || !othersMayRun(ADIABAT_SWEEP_PROGRAM))) {
      ++not_run;
      continue;
    }
    Launch how;
    how.args = c.args;
    how.as_nobody = c.as_nobody;
    how.signal_number = c.signal_number;
    if (c.signal_number) how.when_pipe_written = kTracePipe;
    how.file_size = c.file_size;
    how.cpu_seconds = c.cpu_seconds;
    how.address_space = c.address_space;
    const std::string table = folder.file("table.csv");
    if (c.standard_output_to_table) {
      how.output_file = table.c_str();
      how.output_append = true;
    }
    Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.signal, c.signal);
    // The CPU time limit ends the run by its own clock, however busy the
    // machine (the accounts of the limit and of the usage differ by ticks).
    if (c.cpu_seconds > 0 && c.signal == SIGXCPU) {
      EXPECT_GE(run.cpu_ms, static_cast<long>(c.cpu_seconds) * 900);
    }
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
    const bool sticky = std::any_of(c.args.begin(), c.args.end(),
                                    [](const std::string& arg) { return arg.rfind("sticky/", 0) == 0; });
    const std::string sub = c.as_nobody ? (sticky ? "sticky/" : "closed/") : "";
    const std::string table_now = readWhole(folder.file(sub + "table.csv"));
    EXPECT_EQ(table_now.substr(0, c.table.size()), c.table);
    if (c.table.back() == '\n') {
      EXPECT_EQ(table_now.size(), c.table.size());
    }
    const std::string plot_now = readWhole(folder.file(sub + "plot.svg"));
    EXPECT_EQ(plot_now.substr(0, 100), c.plot);
    EXPECT_EQ(readWhole(folder.file("fuel.trel")), earlier_fuel);
    EXPECT_EQ(temporariesLeft(folder), "");
  }
  if (not_run > 0) GTEST_SKIP() << not_run << " cases need root, and a program another user may reach, to run as another user";
}

// A replaced file keeps its owner and group, and loses its set-ID bits.
TEST(SweepFiles, AReplacedFileKeepsItsOwnerAndLosesItsSetIdBits) {
  ScratchFolder folder;
  passwd* nobody = getpwnam("nobody");
  if (getuid() != 0 || !nobody) GTEST_SKIP() << "needs root to give a file away";
  writeWhole(folder.file("table.csv"), "earlier table\n");
  ASSERT_EQ(chown(folder.file("table.csv").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(chmod(folder.file("table.csv").c_str(), 06754), 0);
  Launch how;
  how.args = {"--fuel", "PETROL", "--phi", "1", "--csv", "table.csv"};
  Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  ASSERT_EQ(run.status, 0) << run.err;
  struct stat status;
  ASSERT_EQ(stat(folder.file("table.csv").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, nobody->pw_uid);
  EXPECT_EQ(status.st_gid, nobody->pw_gid);
  EXPECT_EQ(status.st_mode & 07777, 0754u);
}

// Two outputs on one stream are refused, whatever names the stream.
TEST(SweepFiles, OneStreamTakesOneOutput) {
  ScratchFolder folder;
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--fuel", "PETROL", "--phi", "1", "--csv", "/dev/stdout", "--svg", "/dev/stdout"},
       "adiabat-sweep: --csv '/dev/stdout' and --svg '/dev/stdout' are one file\n"},
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "/dev/stdout"},
       "adiabat-sweep: --svg '/dev/stdout' is the standard output the table goes to\n"},
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "-"},
       "adiabat-sweep: only one output can go to standard output, and the table goes there without --csv FILE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[5]);
    Launch how;
    how.args = c.args;
    how.output_to_closed_pipe = true;  // a pipe, as `| cat` gives
    Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(SweepFiles, ARangeWhoseStepOverflowsIsRefused) {
  ScratchFolder folder;
  Launch how;
  how.args = {"--fuel", "PETROL", "--phi", "1:1.7976931348623157e308:1.7976931348623157e308"};
  Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "adiabat-sweep: --phi '1:1.7976931348623157e308:1.7976931348623157e308': the step overflows: "
                     "TO + STEP is beyond the largest double\n");
  EXPECT_EQ(run.out, "");
}

TEST(SweepFiles, AFuelDataFileThatIsAFolderIsNotFound) {
  ScratchFolder folder;
  ASSERT_EQ(mkdir(folder.file("fuels").c_str(), 0755), 0);
  Launch how;
  how.args = {"--fuel-file", "fuels", "--phi", "1"};
  Outcome run = launch(ADIABAT_SWEEP_PROGRAM, how, folder);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "adiabat-sweep: fuel file 'fuels': file not found\n");
  EXPECT_EQ(run.out, "");
}

}  // namespace
