/*
 * Runs the command line in a forked child and brings back what it did through scratch files and
 * the wait status. RunInChild and CountedCalls both set the fault hook after the fork, so it acts
 * in the child alone, and then call RunCommandLine there. The parent names the scratch files
 * before it forks, so both sides agree on the path, and reads them after the wait.
 */
#include "cli/command_child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/command_line.h"
#include "support/game_dir.h"

namespace fs = std::filesystem;

namespace {

fs::path Scratch(const char* what) {
  return fs::temp_directory_path() /
         (std::string("child-") + what + "-" + std::to_string(::getpid()));
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"stumpmaint"};
  words.insert(words.end(), args.begin(), args.end());
  // The pointers lead into the strings of words, so words is complete before the first is taken
  // and must not change after.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int status = 0;
  try {
    const Invocation invocation =
        ParseCommandLine(static_cast<int>(words.size()), argv.data(), "test");
    status = invocation.exitStatus ? *invocation.exitStatus : invocation.command();
  } catch (...) {
    status = 122;
  }
  // The children leave by _exit, which flushes no stdio buffer.
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

ChildRun RunInChild(const std::vector<std::string>& args, const FaultHook& hook, uid_t asUser) {
  const fs::path out = Scratch("out"), err = Scratch("err");
  // Text still buffered at the fork would be copied into the child and written twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(120);
    // The group goes first, since the process may no longer change it once setuid has given up
    // root.
    if (asUser != 0 && (::setgid(asUser) != 0 || ::setuid(asUser) != 0)) ::_exit(121);
    SetFaultHook(hook);
    ::_exit(RunCommandLine(args));
  }
  ChildRun run;
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) {
    ADD_FAILURE() << "no child";
    return run;
  }
  // A child killed by signal 9 gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.peakKilobytes = usage.ru_maxrss;
  run.out = ReadText(out);
  run.err = ReadText(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

int CountedCalls(const std::vector<std::string>& args,
                 const std::function<bool(SystemCall, std::string_view)>& counted) {
  const fs::path tally = Scratch("calls");
  const pid_t child = ::fork();
  if (child == 0) {
    int count = 0;
    SetFaultHook([&](SystemCall call, std::string_view name) {
      if (counted(call, name)) ++count;
      return false;
    });
    const int fd = ::open("/dev/null", O_WRONLY);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    const int status = RunCommandLine(args);
    // A failed run gives -1, so that its count cannot pass for that of a whole run.
    WriteText(tally, std::to_string(status == 0 ? count : -1));
    ::_exit(0);
  }
  ::waitpid(child, nullptr, 0);
  const int count = std::stoi(ReadText(tally));
  fs::remove(tally);
  return count;
}
