// What the whole-program tests of adiabat-sweep share: a working folder of
// their own, a run of a program in it, and its table's rows by column name.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/csv_read.h"
#include "tests/file_text.h"

namespace adiabat::sweep_run {

using adiabat_test::readWhole;
using adiabat_test::writeWhole;

struct RunResult {
  std::string out, err;
  int status = -1;
};

// A fresh working directory holding `files`, removed at the end of the test.
class WorkDir {
 public:
  explicit WorkDir(const std::map<std::string, std::string>& files = {}) {
    char pattern[] = "/tmp/adiabat-sweep-test-XXXXXX";
    path_ = mkdtemp(pattern);
    for (const auto& [name, text] : files) writeWhole(path_ + "/" + name, text);
  }
  ~WorkDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs `program` with `args` in `dir`, `input` on standard input, TREL1 unset.
inline RunResult run(const char* program, const std::vector<std::string>& args, const std::string& dir,
                     const std::string& input = "") {
  writeWhole(dir + "/.stdin", input);
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open(".stdin", O_RDONLY);
    int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    unsetenv("TREL1");
    std::vector<char*> argv = {const_cast<char*>(program)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  RunResult result;
  result.out = readWhole(dir + "/.stdout");
  result.err = readWhole(dir + "/.stderr");
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

// The CSV rows as maps from column name to field.
inline std::vector<std::map<std::string, std::string>> csvRows(const std::string& csv) {
  EXPECT_EQ(csv.rfind('\n'), csv.size() - 1);  // every line ended
  const adiabat_test::CsvRead read(csv);
  std::vector<std::map<std::string, std::string>> rows;
  for (const std::vector<std::string>& fields : read.rows) {
    EXPECT_EQ(fields.size(), read.header.size());
    std::map<std::string, std::string> row;
    for (std::size_t k = 0; k < read.header.size() && k < fields.size(); ++k) row[read.header[k]] = fields[k];
    rows.push_back(row);
  }
  return rows;
}


}  // namespace adiabat::sweep_run
