#include "sweep/output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/signals.h"

namespace adiabat {

namespace {

// The temporary files in existence, for the signal handler: more slots than
// a run has outputs (the table, the plot, the P-V and T-s diagrams, the
// trace, the crank-angle table and a file per panel of the plot's few dozen).
constexpr int kTemporarySlots = 64;
std::atomic<const char*> temporaries[kTemporarySlots];
static_assert(std::atomic<const char*>::is_always_lock_free, "the signal handler needs lock-free atomics");

// Async-signal-safe.
void removeTemporaries() {
  for (std::atomic<const char*>& slot : temporaries)
    if (const char* name = slot.exchange(nullptr)) unlink(name);
}

// What a signal does before the temporary files go.
std::atomic<void (*)()> first_on_signal{nullptr};

void cleanUpOnSignal() {
  if (void (*first)() = first_on_signal.load()) first();
  removeTemporaries();
}

// "dir/" of "dir/name", "" of "name".
std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Fills in what stat says of the file.
void takeStatus(OutputPath& out, const struct stat& status) {
  out.exists = true;
  out.regular = S_ISREG(status.st_mode);
  out.device = status.st_dev;
  out.inode = status.st_ino;
  out.special = status.st_rdev;
  out.mode = status.st_mode;
  out.owner = status.st_uid;
  out.group = status.st_gid;
}

// The descriptor N that `path` names as /proc/PID/fd/N (PID this process's,
// /proc/self and /dev/fd lead there), /proc/PID/task/TID/fd/N, or through
// links to one of these (/dev/stdout, /dev/stderr); -1 for any other name.
int ownDescriptor(const std::string& path) {
  const std::string own = "/proc/" + std::to_string(getpid()) + "/";
  std::string name = path;
  for (int hop = 0; hop < 40; ++hop) {
    const std::string folder = folderOf(name);
    if (char* real = realpath(folder.empty() ? "." : folder.c_str(), nullptr)) {
      const std::string in(real);
      std::free(real);
      const bool fds = in == own + "fd" || (in.compare(0, own.size() + 5, own + "task/") == 0 &&
                                            in.size() > 3 && in.compare(in.size() - 3, 3, "/fd") == 0);
      const std::string base = name.substr(folder.size());
      if (fds && !base.empty() && base.size() < 10 && base.find_first_not_of("0123456789") == std::string::npos)
        return std::atoi(base.c_str());
    }
    char target[PATH_MAX];
    ssize_t length = readlink(name.c_str(), target, sizeof target);
    if (length <= 0) return -1;
    std::string link(target, static_cast<std::size_t>(length));
    name = link[0] == '/' ? link : folderOf(name) + link;
  }
  return -1;
}

// Whether a rename in the folder `folder` ("dir/" or "") can replace the
// file: a sticky folder lets only the file's or the folder's owner do it.
bool stickyForbids(const std::string& folder, const OutputPath& file) {
  const uid_t me = geteuid();
  if (me == 0 || file.owner == me) return false;
  struct stat status;
  if (stat(folder.empty() ? "." : folder.c_str(), &status) != 0) return false;
  return (status.st_mode & S_ISVTX) != 0 && status.st_uid != me;
}

// What a failure to make a temporary file in `folder` means for the output:
// a folder that the user may not write, or that exists and still answers "no
// such file" (/proc does), takes no new file.
int temporaryFailure(int error, const std::string& folder, bool exists) {
  struct stat status;
  const bool there = error == ENOENT && stat(folder.empty() ? "." : folder.c_str(), &status) == 0 &&
                     S_ISDIR(status.st_mode);
  if (exists && (error == EACCES || error == EPERM || there)) return kFolderTakesNoNewFile;
  return there ? kFolderTakesNoFile : error;
}

// An exclusive lock on the file, waited for (`waiting` told first when
// another process holds it): false when its file system takes none.
bool lockWaiting(int fd, const std::string& name, void (*waiting)(const std::string& folder)) {
  int result = flock(fd, LOCK_EX | LOCK_NB);
  if (result == 0) return true;
  if (errno == EWOULDBLOCK && waiting) waiting(name);
  while ((result = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  return result == 0;
}

mode_t newFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputPath resolveOutputPath(const std::string& path) {
  OutputPath out;
  out.given = path;
  struct stat status;
  out.descriptor = ownDescriptor(path);
  if (out.descriptor >= 0) {
    if (fstat(out.descriptor, &status) == 0) {
      takeStatus(out, status);
    } else {
      out.error = errno;
    }
    return out;
  }
  if (stat(path.c_str(), &status) == 0) {
    takeStatus(out, status);
    if (S_ISDIR(status.st_mode)) {
      out.error = EISDIR;
      return out;
    }
    if (out.regular) {
      char* real = realpath(path.c_str(), nullptr);
      if (!real) {
        out.error = errno;
        return out;
      }
      out.real = real;
      std::free(real);
    }
    return out;
  }
  if (errno != ENOENT) {
    out.error = errno;
    return out;
  }
  // A new file, perhaps named by a link to a file not made yet: its real name
  // is the last link's target in its real folder.
  std::string name = path;
  for (int hop = 0; hop < 40; ++hop) {
    char target[PATH_MAX];
    ssize_t length = readlink(name.c_str(), target, sizeof target);
    if (length <= 0) break;
    std::string link(target, static_cast<std::size_t>(length));
    name = link[0] == '/' ? link : folderOf(name) + link;
  }
  std::string folder = folderOf(name);
  std::string base = name.substr(folder.size());
  if (base.empty() || base == "." || base == "..") {
    out.error = EISDIR;
    return out;
  }
  char* real = realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (!real) {
    out.error = errno;
    return out;
  }
  out.real = real;
  std::free(real);
  if (out.real.back() != '/') out.real += '/';
  out.real += base;
  return out;
}

OutputPath standardOutputPath() {
  OutputPath out;
  out.given = "standard output";
  struct stat status;
  if (fstat(STDOUT_FILENO, &status) == 0) takeStatus(out, status);
  out.descriptor = STDOUT_FILENO;
  return out;
}

bool sameOutputFile(const OutputPath& a, const OutputPath& b) {
  if (a.error != 0 || b.error != 0) return false;
  if (a.exists && b.exists) {
    if (a.device != b.device || a.inode != b.inode) return false;
    // The null device, zero and full (Linux's memory devices, major 1) take
    // any number of outputs.
    return !(S_ISCHR(a.mode) && major(a.special) == 1);
  }
  if (a.exists || b.exists) return false;
  return a.real == b.real;
}

OutputFile::~OutputFile() {
  if (stream_ && !standard_output_) std::fclose(stream_);
  discard();
  std::free(memory_);
}

int OutputFile::open(const OutputPath& path) {
  if (path.error != 0) return path.error;
  int fd = -1;
  if (path.descriptor >= 0) {
    // Written where the descriptor stands, as standard output is.
    fd = fcntl(path.descriptor, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return errno;
  } else if (!path.exists || path.regular) {
    // A file the user may not write is not replaced either.
    if (path.regular && access(path.real.c_str(), W_OK) != 0) return errno;
    const std::string folder = folderOf(path.real);
    if (path.regular && stickyForbids(folder, path)) return kStickyFolder;
    SignalsHeld held(SignalScope::kEvery);  // the temporary file is listed before a signal can remove it
    std::string name = folder + ".adiabat-sweep-XXXXXX";
    fd = mkostemp(&name[0], O_CLOEXEC);
    if (fd < 0) return temporaryFailure(errno, folder, path.exists);
    temporary_ = name;
    target_ = path.real;
    for (int slot = 0; slot < kTemporarySlots && slot_ < 0; ++slot) {
      const char* empty = nullptr;
      if (temporaries[slot].compare_exchange_strong(empty, temporary_.c_str())) slot_ = slot;
    }
    // The earlier file's owner and group where the runner may give them (the
    // group alone, or neither, otherwise); its permissions without the
    // set-user-ID and set-group-ID bits.
    if (path.exists && fchown(fd, path.owner, path.group) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), path.group) != 0) {
      // The runner's owner and group, then.
    }
    if (fchmod(fd, path.exists ? (path.mode & (0777 | S_ISVTX)) : newFileMode()) != 0) {
      int error = errno;
      ::close(fd);
      discard();
      return error;
    }
  } else {
    // Devices and pipes are written themselves.
    fd = ::open(path.given.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
  }
  stream_ = fdopen(fd, "w");
  if (!stream_) {
    int error = errno;
    ::close(fd);
    discard();
    return error;
  }
  return 0;
}

void OutputFile::openStandardOutput() {
  stream_ = stdout;
  standard_output_ = true;
}

int OutputFile::openMemory() {
  stream_ = open_memstream(&memory_, &memory_size_);
  return stream_ ? 0 : errno;
}

bool OutputFile::write(const char* data, std::size_t size) {
  if (error_ != 0) return false;
  if (size > 0 && std::fwrite(data, 1, size, stream_) != size) error_ = errno != 0 ? errno : EIO;
  return error_ == 0;
}

int OutputFile::close() {
  if (!stream_) return error_;
  const bool failed_before = std::ferror(stream_) != 0;
  errno = 0;
  const int result = standard_output_ ? std::fflush(stream_) : std::fclose(stream_);
  if (result != 0) fail(errno != 0 ? errno : EIO);
  if (failed_before) fail(EIO);
  stream_ = nullptr;
  return error_;
}

int OutputFile::commit() {
  if (temporary_.empty()) return 0;
  if (rename(temporary_.c_str(), target_.c_str()) != 0) return errno;
  if (slot_ >= 0) temporaries[slot_].store(nullptr);
  slot_ = -1;
  temporary_.clear();
  return 0;
}

std::string OutputFile::renameFolder() const { return temporary_.empty() ? std::string() : folderOf(target_); }

FolderLocks::FolderLocks(const std::vector<std::string>& folders, void (*waiting)(const std::string& folder)) {
  struct Folder {
    dev_t device;
    ino_t inode;
    int descriptor;
    std::string name;
  };
  std::vector<Folder> open;
  for (const std::string& name : folders) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status;
    if (fd < 0) continue;
    if (fstat(fd, &status) != 0) {
      ::close(fd);
      continue;
    }
    open.push_back({status.st_dev, status.st_ino, fd, name});
  }
  // One order for every run, so that two runs naming their folders in other
  // orders never each hold one the other waits for; a folder named twice is
  // locked once (a second lock of it would wait for the first).
  std::sort(open.begin(), open.end(), [](const Folder& a, const Folder& b) {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  });
  for (std::size_t i = 0; i < open.size(); ++i) {
    const bool again = i > 0 && open[i].device == open[i - 1].device && open[i].inode == open[i - 1].inode;
    if (!again && lockWaiting(open[i].descriptor, open[i].name, waiting))
      held_.push_back(open[i].descriptor);
    else
      ::close(open[i].descriptor);
  }
}

FolderLocks::~FolderLocks() {
  for (int fd : held_) ::close(fd);
}

void OutputFile::discard() {
  if (slot_ >= 0) temporaries[slot_].store(nullptr);
  slot_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

std::string outputFailureText(int failure) {
  if (failure == kFolderTakesNoNewFile)
    return "its folder takes no new file, and a file is only ever replaced whole: write it elsewhere";
  if (failure == kStickyFolder) return "another user's file in a sticky folder cannot be replaced";
  if (failure == kFolderTakesNoFile) return "its folder takes no new file: write it elsewhere";
  return std::strerror(failure);
}

void removeTemporariesOnSignals(void (*first)()) {
  first_on_signal.store(first);
  endOnSignals(cleanUpOnSignal);
}

}  // namespace adiabat
