/*
 * Polls for an exclusive flock on a directory until a deadline; on success the descriptor moves
 * into the result, which then holds the lock.
 */
#include "core/files/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <thread>
#include <utility>

DirectoryLock AcquireDirectoryLock(const std::string& dir, std::chrono::milliseconds wait) {
  DirectoryLock lock;
  Descriptor directory = OpenAt(dir, O_RDONLY | O_DIRECTORY);
  if (!directory) return lock;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (Lock(directory, LOCK_EX | LOCK_NB)) {
      lock.state = DirectoryLockState::Acquired;
      lock.directory = std::move(directory);
      return lock;
    }
    // Only a lock held elsewhere is worth waiting for; other errors return at once as Unsupported.
    if (errno != EWOULDBLOCK) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      lock.state = DirectoryLockState::HeldByAnother;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return lock;
}
