// The sweep's output files: each written beside its target under a temporary
// name and renamed into place when it is complete, so that a failure or an
// interrupt on the way leaves the earlier file as it was.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace adiabat {

// What an output's name stands for.
struct OutputPath {
  std::string given;     // as typed
  std::string real;      // a regular or new file: its name with every link resolved
  int descriptor = -1;   // a name of one of the program's own descriptors (/dev/stdout, /dev/fd/N, ...)
  bool exists = false;
  bool regular = false;  // an existing regular file
  dev_t device = 0;
  ino_t inode = 0;
  dev_t special = 0;     // the device a device file stands for
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  int error = 0;         // why the name cannot be written (EISDIR for a folder), or 0
};

// OutputFile::open's answer for an existing file whose folder takes no new
// file: it could only be written in place, and a failure would lose it.
constexpr int kFolderTakesNoNewFile = -1;
// Its answer for a file in a sticky folder that another user owns: the
// rename at the end would fail.
constexpr int kStickyFolder = -2;
// Its answer for a new file in a folder that takes none (a virtual file
// system's, such as /proc, which answers "no such file").
constexpr int kFolderTakesNoFile = -3;

// What an answer of OutputFile::open means.
std::string outputFailureText(int failure);

OutputPath resolveOutputPath(const std::string& path);

// The file standard output writes to.
OutputPath standardOutputPath();

// Whether two names are one file: one existing regular file, pipe, socket
// or terminal (by device and inode, a hard link or a symbolic link
// included), or one new file (by its real name). The null device and its
// kin are never the same file here.
bool sameOutputFile(const OutputPath& a, const OutputPath& b);

// An output being written.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // A regular or new file gets a temporary file beside it (permissions and,
  // where the runner may set them, owner and group as the file's; a new
  // file's mode otherwise); a device or pipe is opened itself, and one of
  // the program's own descriptors is written where it stands. A file the user
  // may not write, one whose folder takes no new file and one the rename
  // could not replace are refused. Every descriptor is close-on-exec. 0, or
  // the errno of the failure (or kFolderTakesNoNewFile, kStickyFolder,
  // kFolderTakesNoFile).
  int open(const OutputPath& path);
  // Standard output, written directly.
  void openStandardOutput();
  // Memory, for a caller that takes the output as text (memoryText() once
  // it is closed). 0, or the errno of the failure.
  int openMemory();

  std::FILE* stream() const { return stream_; }

  // Writes [data, data + size); false, and the failure kept, when it fails.
  bool write(const char* data, std::size_t size);
  // Keeps a failure met by another writer of the stream.
  void fail(int error) {
    if (error_ == 0) error_ = error;
  }
  int error() const { return error_; }

  // Writes out and closes the stream (standard output is flushed only). 0, or
  // the errno of the first failure.
  int close();
  // Renames the temporary file into place. 0, or the errno.
  int commit();
  // The folder commit() renames into ("/dir/"); empty when the output is
  // written where it stands.
  std::string renameFolder() const;
  // Removes the temporary file, if there is one.
  void discard();
  // What was written into memory, once closed.
  std::string memoryText() const { return memory_ ? std::string(memory_, memory_size_) : std::string(); }

 private:
  std::FILE* stream_ = nullptr;
  bool standard_output_ = false;
  std::string temporary_;  // empty when the output is written directly
  std::string target_;
  int slot_ = -1;          // in the list of temporaries removed on a signal
  int error_ = 0;
  char* memory_ = nullptr;  // openMemory's text, complete once the stream is closed
  std::size_t memory_size_ = 0;
};

// Exclusive advisory locks (flock) on the folders a run's files are renamed
// into, so that the renames of two runs never interleave: every run takes
// them in one order, by device and inode, before its first rename and keeps
// them until after its last. The lock is the folder's own: no file is made
// for it. A folder the runner may not read, or whose file system takes no
// lock, is passed over (its files are then renamed unlocked, as before).
class FolderLocks {
 public:
  // Locks each folder once, waiting while another process holds it;
  // `waiting`, if given, is told of each folder it waits for, before it waits.
  explicit FolderLocks(const std::vector<std::string>& folders,
                       void (*waiting)(const std::string& folder) = nullptr);
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;
  ~FolderLocks();

 private:
  std::vector<int> held_;
};

// The handled signals (console/signals.h's table, each unless it was ignored
// at start) call `first` if given (async-signal-safe), remove the temporary
// files, then end the process as the signal does.
void removeTemporariesOnSignals(void (*first)() = nullptr);

}  // namespace adiabat
