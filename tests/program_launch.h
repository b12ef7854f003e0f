// What the whole-program tests at the edges share: a scratch folder, a
// program launched in it with its inputs, outputs, limits and signals as
// asked, and what the run left.
#pragma once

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

namespace edges_test {

using adiabat_test::readWhole;
using adiabat_test::writeWhole;

inline bool exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/adiabat-edges-XXXXXX";
    path_ = mkdtemp(pattern);
    chmod(path_.c_str(), 0755);
  }
  ~ScratchFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  // The names in the folder, as "a b c".
  std::string listing() const {
    std::string names;
    std::FILE* ls = popen(("ls -A '" + path_ + "'").c_str(), "r");
    char line[4096];
    while (std::fgets(line, sizeof line, ls)) {
      names += (names.empty() ? "" : " ") + std::string(line, std::strcspn(line, "\n"));
    }
    pclose(ls);
    return names;
  }

 private:
  std::string path_;
};

// How a program is run. Standard input is `input` (through a pipe written as
// the program reads) or the file `input_file`; standard output goes to a file,
// or to `output_file` ("" to close it); standard error to a file, or closed.
struct Launch {
  std::vector<std::string> args;
  std::string input;
  const char* input_file = nullptr;
  bool close_input = false;
  const char* output_file = nullptr;  // null: a file of the scratch folder
  bool close_output = false;
  bool output_to_closed_pipe = false;
  bool close_error = false;
  std::map<std::string, std::string> env;  // TREL1 is unset unless given
  rlim_t address_space = 0;                // bytes; 0: no limit
  bool output_append = false;              // output_file opened to append
  bool no_processes = false;               // RLIMIT_NPROC 0, as an unprivileged user when run as root
  bool as_nobody = false;                  // as an unprivileged user when run as root
  rlim_t file_size = 0;                    // RLIMIT_FSIZE, bytes; 0: no limit
  rlim_t cpu_seconds = 0;                  // RLIMIT_CPU; 0: no limit
  bool own_session = true;                 // no controlling terminal
  long long kill_after_reading = 0;        // SIGKILL once the program has read this many bytes
  // Sent when `when_file` exists, or once the program has written into
  // `when_pipe_written`: a pipe of one page made under that name, which is
  // opened here to read and never read, so that a program writing more than
  // a page waits in its write until the signal comes.
  int signal_number = 0;
  std::string when_file;
  std::string when_pipe_written;
};

struct Outcome {
  std::string out, err;
  int status = -1;  // exit status, or -1 when a signal ended the process
  int signal = 0;
  long max_rss_kb = 0;
  long cpu_ms = 0;  // user and system time
  pid_t pid = 0;
};

inline long millisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// The bytes a process has read, from /proc/PID/io; 0 when it cannot be read.
inline long long bytesRead(pid_t pid) {
  const std::string io = readWhole("/proc/" + std::to_string(pid) + "/io");
  const std::size_t at = io.find("rchar: ");
  return at == std::string::npos ? 0 : std::atoll(io.c_str() + at + 7);
}

// A run that outlives this is taken for a hang and killed: a guard only, far
// beyond what any run takes on a slow, busy machine.
constexpr long kHangMs = 600000;

inline Outcome launch(const char* program, const Launch& how, const ScratchFolder& folder) {
  const std::string out_path = folder.file(".out"), err_path = folder.file(".err");
  if (how.signal_number && how.when_file.empty() && how.when_pipe_written.empty()) {
    ADD_FAILURE() << "a signal needs the event it waits for";
    return Outcome{};
  }
  // Open to read before the program opens it to write, so neither waits.
  int watched = -1;
  const std::string watched_path = how.when_pipe_written.empty() ? "" : folder.file(how.when_pipe_written);
  if (!watched_path.empty()) {
    if (mkfifo(watched_path.c_str(), 0600) != 0) return Outcome{};
    watched = open(watched_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (watched < 0 || fcntl(watched, F_SETPIPE_SZ, 4096) < 0) return Outcome{};
  }
  int input[2] = {-1, -1};
  if (!how.input_file && !how.close_input && pipe(input) != 0) return Outcome{};
  int dead_pipe[2] = {-1, -1};
  if (how.output_to_closed_pipe && pipe(dead_pipe) != 0) return Outcome{};
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    if (how.own_session) setsid();
    if (chdir(folder.path().c_str()) != 0) _exit(126);
    signal(SIGPIPE, SIG_DFL);
    int out = how.output_file ? open(how.output_file, O_WRONLY | (how.output_append ? O_APPEND : 0)) : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int in = how.input_file ? open(how.input_file, O_RDONLY) : input[0];
    if (how.output_to_closed_pipe) {
      close(dead_pipe[0]);
      out = dead_pipe[1];
    }
    dup2(out, 1);
    dup2(err, 2);
    if (in >= 0) dup2(in, 0);
    // Nothing else is inherited: a descriptor the program's commands see is its own.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    if (how.close_input) close(0);
    if (how.close_output) close(1);
    if (how.close_error) close(2);
    unsetenv("TREL1");
    for (const auto& [name, value] : how.env) setenv(name.c_str(), value.c_str(), 1);
    if (how.address_space > 0) {
      rlimit limit{how.address_space, how.address_space};
      setrlimit(RLIMIT_AS, &limit);
    }
    rlimit no_core{0, 0};  // signals that dump core leave none
    setrlimit(RLIMIT_CORE, &no_core);
    if (how.file_size > 0) {
      rlimit limit{how.file_size, how.file_size};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (how.cpu_seconds > 0) {
      rlimit limit{how.cpu_seconds, how.cpu_seconds + 5};
      setrlimit(RLIMIT_CPU, &limit);
    }
    if (how.as_nobody && getuid() == 0) {
      passwd* nobody = getpwnam("nobody");
      if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(125);
    }
    if (how.no_processes) {
      if (getuid() == 0) {
        passwd* nobody = getpwnam("nobody");
        if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(125);
      }
      rlimit limit{0, 0};
      setrlimit(RLIMIT_NPROC, &limit);
      // LeakSanitizer needs a thread of its own at the end.
      const char* options = std::getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(), 1);
    }
    std::vector<char*> argv = {const_cast<char*>(program)};
    for (const std::string& arg : how.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  if (input[0] >= 0) close(input[0]);
  if (dead_pipe[0] >= 0) {
    close(dead_pipe[0]);
    close(dead_pipe[1]);
  }
  signal(SIGPIPE, SIG_IGN);
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  // Feed the input as the program takes it, and watch for the events.
  std::size_t written = 0;
  bool signalled = false, killed = false;
  if (input[1] >= 0) fcntl(input[1], F_SETFL, O_NONBLOCK);
  int status = 0;
  rusage usage{};
  for (;;) {
    pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    if (how.signal_number && !signalled) {
      int waiting = 0;
      if (how.when_file.empty() ? ioctl(watched, FIONREAD, &waiting) == 0 && waiting > 0
                                : exists(folder.file(how.when_file))) {
        kill(child, how.signal_number);
        signalled = true;
      }
    }
    if (how.kill_after_reading && !killed && bytesRead(child) >= how.kill_after_reading) {
      kill(child, SIGKILL);
      killed = true;
    }
    if (!killed && millisecondsSince(start) > kHangMs) {
      ADD_FAILURE() << "killed as hung";
      kill(child, SIGKILL);
      killed = true;
    }
    bool wrote = false;
    if (input[1] >= 0 && written < how.input.size()) {
      ssize_t n = write(input[1], how.input.data() + written, std::min<std::size_t>(how.input.size() - written, 1 << 16));
      if (n > 0) {
        written += static_cast<std::size_t>(n);
        wrote = true;
      } else if (n < 0 && errno != EAGAIN) {
        written = how.input.size();
      }
    }
    if (input[1] >= 0 && written == how.input.size()) {
      close(input[1]);
      input[1] = -1;
    }
    if (!wrote) usleep(1000);
  }
  if (input[1] >= 0) close(input[1]);
  if (watched >= 0) {
    close(watched);
    unlink(watched_path.c_str());
  }
  Outcome run;
  run.out = how.output_file || how.close_output || how.output_to_closed_pipe ? "" : readWhole(out_path);
  run.err = readWhole(err_path);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.max_rss_kb = usage.ru_maxrss;
  run.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
  run.pid = child;
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return run;
}

const std::string kMethaneDialogue = "1\n300\n8\n1.3\nV\n1.0\nn\n0\n";
const char kEthane[] = "   2.0   6.047500.  2.20E-07\n-1.080E+04 3.540E+02-1.320E-01 2.120E-05\n";

// Whether this is ThreadSanitizer's build. Its runtime holds an
// asynchronous signal that comes while a thread is in fwrite until fwrite
// returns, so that a run waiting in a write to a full pipe never takes the
// signal sent it there: those cases are left out of that build.
inline bool threadSanitized() {
#if defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
  return true;
#endif
#endif
  return false;
}

inline bool sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#endif
#endif
  return false;
}

}  // namespace edges_test
