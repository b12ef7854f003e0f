// Timings of what users run with adiabat-sweep, in CPU time: whole studies
// with their outputs (the table, the plot, the P-V diagram, the trace), the
// frozen and polytropic expansions and NO at several speeds. Each study runs
// twice: in this process, its phases as the program runs them (the rows
// with the table's cost, the drawings, the files put in place), and as the
// program itself, whose CPU time (user and system, from wait4) is the
// benchmark's time and whose peak resident memory is a counter. Files go to
// a temporary folder, removed at the end.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "sweep/options.h"
#include "sweep_run/run.h"

namespace adiabat {
namespace {

// The folder the studies write to, made once and removed at exit with what
// they left in it.
struct Folder {
  std::string path;
  Folder() {
    char name[] = "/tmp/adiabat-study-bench-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    path = name;
  }
  ~Folder() {
    for (const char* file : {"t.csv", "p.svg", "pv.svg", "tr.txt"}) unlink((path + "/" + file).c_str());
    rmdir(path.c_str());
  }
};

const std::string& outputFolder() {
  static const Folder folder;
  return folder.path;
}

struct Study {
  const char* name;
  // adiabat-sweep's arguments; each output file's name is taken in the folder.
  std::vector<std::string> args;
};

// PETROL at the presets unless said: the ratio by 0.0001 (10,001 rows) for
// the tables and the plot, by 0.001 for the P-V diagram (101 cycles drawn),
// the ten passes at phi 1 of five compression ratios traced, 101 full rows
// at six speeds and 2,001 at two (each further speed from the point's first).
// Each on one thread (--jobs 1, added to each): the CPU time of the work.
const std::vector<Study>& studies() {
  static const std::vector<Study> list = {
      {"yes_cycle_table", {"--fuel", "PETROL", "--phi", "0.5:1.5:0.0001", "--dissociation", "yes", "--cycle",
                           "--csv", "t.csv"}},
      {"yes_cycle_table_and_plot", {"--fuel", "PETROL", "--phi", "0.5:1.5:0.0001", "--dissociation", "yes",
                                    "--cycle", "--csv", "t.csv", "--svg", "p.svg"}},
      {"no_cycle_table", {"--fuel", "PETROL", "--phi", "0.5:1.5:0.0001", "--dissociation", "no", "--cycle",
                          "--csv", "t.csv"}},
      {"yes_frozen_table", {"--fuel", "PETROL", "--phi", "0.5:1.5:0.0001", "--dissociation", "yes", "--frozen",
                            "--csv", "t.csv"}},
      {"yes_polytrope_table", {"--fuel", "PETROL", "--phi", "0.5:1.5:0.0001", "--dissociation", "yes",
                               "--expansion-index", "1.3", "--csv", "t.csv"}},
      {"both_pv_diagram", {"--fuel", "PETROL", "--phi", "0.5:1.5:0.001", "--cycle", "--csv", "t.csv", "--pv",
                           "pv.svg", "--pv-phi", "0.5:1.5:0.01"}},
      {"both_trace", {"--fuel", "PETROL", "--phi", "0.5:1.5:0.01", "--compression-ratio", "6:10:1", "--cycle",
                      "--csv", "t.csv", "--trace", "1", "--trace-file", "tr.txt"}},
      {"full_cycle_six_speeds", {"--fuel", "PETROL", "--phi", "0.5:1.5:0.01", "--dissociation", "full", "--cycle",
                                 "--rpm", "1000:6000:1000", "--csv", "t.csv"}},
      {"full_cycle_two_speeds_2001_ratios", {"--fuel", "PETROL", "--phi", "0.5:1.5:0.0005", "--dissociation",
                                             "full", "--cycle", "--rpm", "1000,5000", "--csv", "t.csv"}},
  };
  return list;
}

// The arguments with each output's name in the folder, as the program's argv.
std::vector<std::string> withFolder(const Study& study, const char* jobs = "1") {
  std::vector<std::string> args{"adiabat-sweep", "--jobs", jobs};
  for (std::size_t i = 0; i < study.args.size(); ++i) {
    const std::string& a = study.args[i];
    const bool file = i > 0 && (study.args[i - 1] == "--csv" || study.args[i - 1] == "--svg" ||
                                study.args[i - 1] == "--pv" || study.args[i - 1] == "--trace-file");
    args.push_back(file ? outputFolder() + "/" + a : a);
  }
  return args;
}

std::vector<const char*> pointers(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return argv;
}

void perRow(benchmark::State& bench, double rows) {
  bench.counters["per_row"] =
      benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The study in this process: its options read, then its phases.
void BM_Study(benchmark::State& bench, const Study* study) {
  const std::vector<std::string> args = withFolder(*study);
  const std::vector<const char*> argv = pointers(args);
  SweepOptions options;
  if (!parseSweepOptions(static_cast<int>(args.size()), argv.data(), options).empty()) std::abort();
  for (auto _ : bench) {
    SweepRun run(options);
    run.resolveOutputs();
    run.loadFuels();
    run.openOutputs();
    run.runRows();
    run.writeTrace();
    run.writePlots();
    run.commit();
  }
  perRow(bench, options.rows());
}

// The study as the program: its CPU time and peak resident memory.
void BM_SweepProgram(benchmark::State& bench, const Study* study) {
  const std::vector<std::string> args = withFolder(*study);
  const std::vector<const char*> argv = pointers(args);
  SweepOptions options;
  if (!parseSweepOptions(static_cast<int>(args.size()), argv.data(), options).empty()) std::abort();
  long peak_kb = 0;
  for (auto _ : bench) {
    const pid_t child = fork();
    if (child == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execv(ADIABAT_SWEEP_PROGRAM, const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    bench.SetIterationTime(cpu);
    if (usage.ru_maxrss > peak_kb) peak_kb = usage.ru_maxrss;
  }
  perRow(bench, options.rows());
  bench.counters["peak_MB"] = benchmark::Counter(peak_kb / 1024.0);
}

// A full study with the cycle and NO (10,001 rows) on N threads, the run's
// wall time: how it scales on the cores there are (the machine's load too).
const Study kFullNoStudy = {"full_cycle_10001_rows", {"--fuel", "PETROL", "--phi", "0.5:1.5:0.0001",
                                                      "--dissociation", "full", "--cycle", "--csv", "t.csv"}};
void BM_StudyOnThreads(benchmark::State& bench) {
  const std::string jobs = std::to_string(bench.range(0));
  const std::vector<std::string> args = withFolder(kFullNoStudy, jobs.c_str());
  const std::vector<const char*> argv = pointers(args);
  SweepOptions options;
  if (!parseSweepOptions(static_cast<int>(args.size()), argv.data(), options).empty()) std::abort();
  for (auto _ : bench) {
    SweepRun run(options);
    run.resolveOutputs();
    run.loadFuels();
    run.openOutputs();
    run.runRows();
    run.commit();
  }
  perRow(bench, options.rows());
}
BENCHMARK(BM_StudyOnThreads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

[[maybe_unused]] const bool registered = [] {
  for (const Study& study : studies()) {
    benchmark::RegisterBenchmark((std::string("BM_Study/") + study.name).c_str(), BM_Study, &study)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark((std::string("BM_SweepProgram/") + study.name).c_str(), BM_SweepProgram, &study)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  return true;
}();

}  // namespace
}  // namespace adiabat
