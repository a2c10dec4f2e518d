/*
 * Runs work in a forked child and reduces how it ended to one integer for the parent. The hook is
 * set after the fork, so the parent's own hook stays as it was. Counting, killing and failing are
 * all hooks that look at each seam call, skip those the filter rejects and number the rest from 1.
 */
#include "crash_points.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

int RunInChild(const std::function<void()>& work, const FaultHook& hook) {
  // Text still buffered at the fork would be copied into the child and printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    SetFaultHook(hook);
    int status = 0;
    try {
      work();
    } catch (...) {
      status = 1;
    }
    // _exit does not flush stdio, so the child's output is pushed out here.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  // A child ended by SIGKILL, signal 9, gives 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

FaultHook KillAtCall(int n, CallFilter counts) {
  // Copies of the hook share this count.
  auto seen = std::make_shared<int>(0);
  return [n, counts = std::move(counts), seen](SystemCall call, std::string_view name) {
    if (counts && !counts(call, name)) return false;
    if (++*seen == n) ::raise(SIGKILL);
    return false;
  };
}

FaultHook FailAtCall(int n, CallFilter counts, int error) {
  auto seen = std::make_shared<int>(0);
  return [n, counts = std::move(counts), seen, error](SystemCall call, std::string_view name) {
    if (counts && !counts(call, name)) return Fault(false);
    return ++*seen == n ? Fault::With(error) : Fault(false);
  };
}

int CountCalls(const std::function<void()>& work, const CallFilter& counts) {
  // The child's count comes back through memory both share.
  void* shared = ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    ADD_FAILURE() << "no shared memory";
    return -1;
  }
  int* count = static_cast<int*>(shared);
  *count = 0;
  const int status = RunInChild(work, [count, &counts](SystemCall call, std::string_view name) {
    if (!counts || counts(call, name)) ++*count;
    return false;
  });
  // Copied out before the mapping that count points into goes.
  const int calls = *count;
  ::munmap(shared, sizeof(int));
  if (status != 0) {
    ADD_FAILURE() << "the work, run whole, ended with status " << status;
    return -1;
  }
  return calls;
}

bool KilledAtCall(const std::function<void()>& work, int n, const CallFilter& counts) {
  const int status = RunInChild(work, KillAtCall(n, counts));
  // Work that finishes before call n usually gives 0 and so counts as a failure.
  if (status == 128 + SIGKILL) return true;
  ADD_FAILURE() << "not killed at call " << n << ": the child ended with status " << status;
  return false;
}
