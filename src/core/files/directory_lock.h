// One utility at a time per game directory: an exclusive flock on the
// directory itself, so the game sees no lock file, and the lock ends with
// the process however it ends.
#pragma once

#include <chrono>
#include <string>

#include "core/files/system_calls.h"

enum class DirectoryLockState {
  Acquired,
  HeldByAnother,  // still held when the wait was over
  Unsupported,    // cannot be opened or locked (file system): go on without
};

struct DirectoryLock {
  DirectoryLockState state = DirectoryLockState::Unsupported;
  Descriptor directory;  // held while Acquired: closing it ends the lock
};

// Tries until the wait is over. The lock is per open file description, so
// a second acquirer in this process would succeed; it is meant for another.
// dir is relative to the game directory ("." for itself).
DirectoryLock AcquireDirectoryLock(const std::string& dir, std::chrono::milliseconds wait);
