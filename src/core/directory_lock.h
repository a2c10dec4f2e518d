// One utility at a time per game directory: an exclusive flock on the
// directory itself, so the game sees no lock file, and the lock ends with
// the process however it ends.
#pragma once

#include <chrono>
#include <string>

enum class DirectoryLockState {
  Acquired,
  HeldByAnother,  // still held when the wait was over
  Unsupported,    // cannot be opened or locked (file system): go on without
};

struct DirectoryLock {
  DirectoryLockState state = DirectoryLockState::Unsupported;
  int fd = -1;  // held while Acquired
  DirectoryLock() = default;
  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();
};

// Tries until the wait is over. The lock is per open file description, so
// a second acquirer in this process would succeed; it is meant for another.
DirectoryLock AcquireDirectoryLock(const std::string& dir, std::chrono::milliseconds wait);
