// Heap allocations of whole runs, counted by replacing malloc, calloc and
// realloc (operator new allocates through malloc). Each run happens in a fresh
// child process, from the first prompt to the end of the run.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "dialogue/dialogue.h"
#include "tests/support.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
}

namespace {

bool counting = false;
long allocations = 0;

}  // namespace

extern "C" void* malloc(std::size_t size) {
  if (counting) ++allocations;
  return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
  if (counting) ++allocations;
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, std::size_t size) {
  if (counting) ++allocations;
  return __libc_realloc(pointer, size);
}

namespace adiabat {
namespace {

using adiabat_test::RunEnded;

struct RunCount {
  long allocations = -1;
  int status = -1;
  long output_bytes = 0;
};

// Runs the dialogue in a child process; its console output goes to a
// temporary file so that its length shows how much the run wrote.
RunCount measure(const std::string& dialogue, const char* fuel_file) {
  std::fflush(stdout);  // the child must not write the parent's pending output
  int channel[2];
  if (pipe(channel) != 0) return RunCount{};
  pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    if (fuel_file) setenv("TREL1", fuel_file, 1);
    std::FILE* out = std::tmpfile();
    ConsoleStreams streams;
    streams.text = dialogue.data();
    streams.text_size = dialogue.size();
    streams.output = fileno(out);
    setConsoleStreams(streams);
    adiabat_test::installThrowingHandlers();
    RunCount run;
    allocations = 0;
    counting = true;
    try {
      runCycle();
    } catch (const RunEnded& end) {
      counting = false;
      run.allocations = allocations;
      run.status = end.status;
    }
    run.output_bytes = lseek(fileno(out), 0, SEEK_CUR);
    if (write(channel[1], &run, sizeof run) != static_cast<ssize_t>(sizeof run)) _exit(1);
    _exit(0);
  }
  close(channel[1]);
  RunCount run;
  if (child < 0 || read(channel[0], &run, sizeof run) != static_cast<ssize_t>(sizeof run)) run = RunCount{};
  close(channel[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return run;
}

// The opening answers, then `passes` times the pass's answers, then the end.
std::string dialogue(const char* opening, const char* pass, int passes) {
  std::string text = opening;
  for (int i = 0; i < passes; ++i) text += pass;
  return text + "0\n";
}

TEST(Allocations, DoNotGrowWithThePassesOfARun) {
  char fuel_file[] = "/tmp/adiabat-fuel-XXXXXX";
  int fd = mkstemp(fuel_file);
  ASSERT_GE(fd, 0);
  const char fuel_data[] = "   2.0   6.0 26800  2.20E-07\n-1.080E+04 3.540E+02-1.320E-01 2.120E-05\n";
  ASSERT_EQ(write(fd, fuel_data, sizeof fuel_data - 1), static_cast<ssize_t>(sizeof fuel_data - 1));
  close(fd);

  struct Case {
    const char* name;
    const char* opening;
    const char* pass;  // the answers of one pass
  } cases[] = {
      {"constant volume", "METHANE\n1\n300\n8\n1.3\nV\n", "0.8\nn\n1.0\ny\n1.2\ny\n"},
      {"constant pressure", "PETROL\n1\n300\n8\n1.3\nP\n", "0.8\ny\n1.0\nn\n1.2\ny\n"},
      // The richest ratio: eleven rejected roots, each with a pause.
      {"rejected root and pause", "METHANE\n1\n300\n8\n1.3\nV\n", "4.0\ny\nls\n\n\n\n\n\n\n\n\n\n\n\n"},
      {"fuel data file", "ETHANOL\n,\n/\n8\n1.3\np\n", "1.0\ny\n"},
      {"too rich, then a pass", "METHANE\n1\n300\n8\n1.3\nV\n", "5\n\n\n1.0\nY\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunCount one = measure(dialogue(c.opening, c.pass, 1), fuel_file);
    RunCount many = measure(dialogue(c.opening, c.pass, 200), fuel_file);
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(many.status, 0);
    EXPECT_GT(many.output_bytes, 150 * one.output_bytes / 2);  // the passes really ran
    EXPECT_GT(one.allocations, 0);
    EXPECT_EQ(one.allocations, many.allocations);
    std::printf("%-24s heap allocations: %ld for 1 pass, %ld for 200 passes\n", c.name, one.allocations,
                many.allocations);
  }
  unlink(fuel_file);
}

}  // namespace
}  // namespace adiabat
