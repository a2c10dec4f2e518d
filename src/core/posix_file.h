// What the DOS-name file layer and the journal share at the level of the
// system calls, written once: a descriptor that closes itself, the
// read-only rule, an flock held for a scope, and the directory flush.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

// Owns a descriptor; closing errors are not reported, as every write that
// matters has been checked (and synced) before.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd >= 0) ::close(fd);
      fd = std::exchange(other.fd, -1);
    }
    return *this;
  }
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  explicit operator bool() const { return fd >= 0; }
};

// No write bit for anyone stands for DOS's read-only attribute, which held
// for every user; root would otherwise write straight through it.
inline bool ReadOnlyMode(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// The current directory under the same rule: one marked read-only takes no
// new file and gives up none.
inline bool DirectoryTakesWrites() {
  struct stat st {};
  return ::stat(".", &st) == 0 && !ReadOnlyMode(st);
}

// An flock (LOCK_SH or LOCK_EX) held while it lives. Where the file system
// has none, the work goes on without it.
struct Flock {
  int fd;
  Flock(int f, int operation) : fd(f) {
    while (::flock(fd, operation) != 0 && errno == EINTR) {
    }
  }
  ~Flock() { ::flock(fd, LOCK_UN); }
  Flock(const Flock&) = delete;
  Flock& operator=(const Flock&) = delete;
};

// Flushes the current directory's entries. Some file systems cannot sync a
// directory; that is no failure of ours.
inline bool SyncDirectory() {
  const Fd dir(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return true;
  return ::fsync(dir.fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS;
}
