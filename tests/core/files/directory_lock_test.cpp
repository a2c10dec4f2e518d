/*
 * Checks, with real processes, that one holder at a time has a directory's lock: a second caller
 * waits for the time it allows and then gives up, and the lock is free again once its holder dies
 * or drops the value. A forked child plays the other holder, and each test kills and reaps it.
 */
#include "core/files/directory_lock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "support/game_dir.h"

namespace {

using namespace std::chrono_literals;
using DirectoryLockTest = GameDirTest;

// A child takes the lock, says so, and holds it until killed.
pid_t ChildHoldingTheLock() {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    const DirectoryLock lock = AcquireDirectoryLock(".", 0ms);
    const char state = lock.state == DirectoryLockState::Acquired ? 'a' : 'n';
    if (::write(ready[1], &state, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char state = 0;
  // Blocks until the child has tried for the lock. If the child dies without a word, the read
  // returns 0 instead of hanging, because the parent has closed its own write end.
  const bool told = ::read(ready[0], &state, 1) == 1;
  ::close(ready[0]);
  if (!told || state != 'a') {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
  }
  return child;
}

TEST_F(DirectoryLockTest, SecondHolderWaitsThenGivesUpAndTheLockEndsWithTheHolder) {
  const pid_t holder = ChildHoldingTheLock();
  ASSERT_GT(holder, 0);

  const auto start = std::chrono::steady_clock::now();
  DirectoryLock second = AcquireDirectoryLock(dir.string(), 300ms);
  EXPECT_EQ(second.state, DirectoryLockState::HeldByAnother);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_FALSE(second.directory);

  ::kill(holder, SIGKILL);
  // Killing only sends the signal; once the child is reaped its lock is gone, so the attempt below
  // can allow no wait at all.
  ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
  DirectoryLock after = AcquireDirectoryLock(".", 0ms);
  EXPECT_EQ(after.state, DirectoryLockState::Acquired);

  // Ours is released when the value goes: another process gets it then.
  after = DirectoryLock();
  const pid_t next = ChildHoldingTheLock();
  EXPECT_GT(next, 0);
  if (next > 0) {
    ::kill(next, SIGKILL);
    ::waitpid(next, nullptr, 0);
  }
}

TEST_F(DirectoryLockTest, LockTakenWhileTheWaitRunsIsAcquired) {
  const pid_t holder = ChildHoldingTheLock();
  ASSERT_GT(holder, 0);
  const pid_t killer = ::fork();
  if (killer == 0) {
    ::usleep(200000);
    ::kill(holder, SIGKILL);
    ::_exit(0);
  }
  // The holder dies after about 200 ms, well inside these 5 seconds, so success means the wait
  // kept trying.
  const DirectoryLock lock = AcquireDirectoryLock(".", 5000ms);
  EXPECT_EQ(lock.state, DirectoryLockState::Acquired);
  ::waitpid(killer, nullptr, 0);
  ::waitpid(holder, nullptr, 0);
}

TEST_F(DirectoryLockTest, NoDirectoryToLockIsUnsupported) {
  EXPECT_EQ(AcquireDirectoryLock("missing", 0ms).state, DirectoryLockState::Unsupported);
}

}  // namespace
