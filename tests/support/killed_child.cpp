/*
 * Forks a child that sends one byte through a pipe just before its body starts, so the delay
 * counts from there and not from the fork. The wait status then proves that SIGKILL ended it.
 */
#include "killed_child.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

bool KillChildMidway(const std::function<void()>& body, std::chrono::microseconds after) {
  int ready[2];
  if (::pipe(ready) != 0) {
    ADD_FAILURE() << "no pipe";
    return false;
  }
  const pid_t child = ::fork();
  if (child == -1) {
    ADD_FAILURE() << "no fork";
    return false;
  }
  if (child == 0) {
    ::close(ready[0]);
    if (::write(ready[1], "s", 1) != 1) ::_exit(2);
    // An exception also ends in _exit, so the child cannot carry on with the parent's tests.
    try {
      body();
    } catch (...) {
    }
    ::_exit(1);
  }
  ::close(ready[1]);
  char started = 0;
  const bool began = ::read(ready[0], &started, 1) == 1;
  ::close(ready[0]);
  if (began) ::usleep(static_cast<useconds_t>(after.count()));
  ::kill(child, SIGKILL);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !began || !WIFSIGNALED(status) ||
      WTERMSIG(status) != SIGKILL) {
    ADD_FAILURE() << "the child ended before it was killed";
    return false;
  }
  return true;
}
