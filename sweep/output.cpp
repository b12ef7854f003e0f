#include "sweep/output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "console/signals.h"

namespace adiabat {

namespace {

// The temporary files in existence, for the signal handler.
constexpr int kTemporarySlots = 4;
std::atomic<const char*> temporaries[kTemporarySlots];
static_assert(std::atomic<const char*>::is_always_lock_free, "the signal handler needs lock-free atomics");

// Async-signal-safe.
void removeTemporaries() {
  for (std::atomic<const char*>& slot : temporaries)
    if (const char* name = slot.exchange(nullptr)) unlink(name);
}

// "dir/" of "dir/name", "" of "name".
std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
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
  if (stat(path.c_str(), &status) == 0) {
    out.exists = true;
    out.device = status.st_dev;
    out.inode = status.st_ino;
    out.mode = status.st_mode;
    if (S_ISDIR(status.st_mode)) {
      out.error = EISDIR;
      return out;
    }
    out.regular = S_ISREG(status.st_mode);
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
  if (fstat(STDOUT_FILENO, &status) == 0) {
    out.exists = true;
    out.regular = S_ISREG(status.st_mode);
    out.device = status.st_dev;
    out.inode = status.st_ino;
    out.mode = status.st_mode;
  }
  return out;
}

bool sameOutputFile(const OutputPath& a, const OutputPath& b) {
  if (a.error != 0 || b.error != 0) return false;
  if (a.exists && b.exists) return a.regular && b.regular && a.device == b.device && a.inode == b.inode;
  if (a.exists || b.exists) return false;
  return a.real == b.real;
}

OutputFile::~OutputFile() {
  if (stream_ && !standard_output_) std::fclose(stream_);
  discard();
}

int OutputFile::open(const OutputPath& path) {
  if (path.error != 0) return path.error;
  // A file the user may not write is not replaced either.
  if (path.regular && access(path.real.c_str(), W_OK) != 0) return errno;
  int fd = -1;
  if (!path.exists || path.regular) {
    SignalsHeld held(SignalScope::kOutputs);  // the temporary file is listed before a signal can remove it
    std::string name = folderOf(path.real) + ".adiabat-sweep-XXXXXX";
    fd = mkostemp(&name[0], O_CLOEXEC);
    if (fd >= 0) {
      temporary_ = name;
      target_ = path.real;
      for (int slot = 0; slot < kTemporarySlots && slot_ < 0; ++slot) {
        const char* empty = nullptr;
        if (temporaries[slot].compare_exchange_strong(empty, temporary_.c_str())) slot_ = slot;
      }
    } else if (!(path.exists && (errno == EACCES || errno == EPERM))) {
      return errno;
    }
  }
  if (fd < 0) {
    // Devices and pipes, and an existing file in a folder that takes no new
    // file, are written in place.
    fd = ::open(path.given.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
  } else if (fchmod(fd, path.exists ? (path.mode & 07777) : newFileMode()) != 0) {
    int error = errno;
    ::close(fd);
    discard();
    return error;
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

void OutputFile::discard() {
  if (slot_ >= 0) temporaries[slot_].store(nullptr);
  slot_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

void removeTemporariesOnSignals() { endOnSignals(removeTemporaries); }

}  // namespace adiabat
