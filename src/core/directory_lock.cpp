/*
 * Takes an exclusive flock on a directory by polling until a deadline, and hands it back in a
 * move-only object that owns the descriptor. Destroying or overwriting that object releases the
 * lock.
 */
#include "core/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept
    : state(other.state), fd(std::exchange(other.fd, -1)) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    state = other.state;
    // Leaves -1 behind, so the moved-from object's destructor does not close the descriptor now
    // held here.
    fd = std::exchange(other.fd, -1);
  }
  return *this;
}

DirectoryLock::~DirectoryLock() {
  if (fd >= 0) ::close(fd);  // closing the last descriptor ends the lock
}

DirectoryLock AcquireDirectoryLock(const std::string& dir, std::chrono::milliseconds wait) {
  DirectoryLock lock;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lock;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock.state = DirectoryLockState::Acquired;
      lock.fd = fd;
      return lock;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) break;
    // Checked only after a failed try, so a wait of zero still makes one attempt. Any other errno
    // leaves the state at its default, Unsupported.
    if (std::chrono::steady_clock::now() >= deadline) {
      lock.state = DirectoryLockState::HeldByAnother;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(fd);
  return lock;
}
