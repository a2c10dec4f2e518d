// The command line run in a forked child as a real run would be, with the
// fault seam's hook set there: its status (128 + the signal when killed),
// its output, and its peak resident memory.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/fault_points.h"
#include "support/crash_points.h"  // KillAtCall

struct ChildRun {
  int status = -1;
  std::string out;
  std::string err;
  long peakKilobytes = 0;
};

// The command line run in this process, as main runs it; its status.
int RunCommandLine(const std::vector<std::string>& args);

ChildRun RunInChild(const std::vector<std::string>& args, const FaultHook& hook = {},
                    uid_t asUser = 0);

// How many calls `counted` holds for in a whole run of args.
int CountedCalls(const std::vector<std::string>& args,
                 const std::function<bool(SystemCall, std::string_view)>& counted);
