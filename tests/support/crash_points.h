// Crash tests as SQLite's are made: the work runs in a forked child that
// dies outright (SIGKILL: no handler runs, nothing more is written) at its
// Nth system call counted through the fault seam, for every N the work
// reaches. A crash point is a call, never a moment, so where the kill lands
// does not depend on the build or the load.
#pragma once

#include <cerrno>
#include <functional>
#include <string_view>

#include "core/files/fault_points.h"

// Which calls are crash points; every call when empty.
using CallFilter = std::function<bool(SystemCall call, std::string_view name)>;

// Runs the work in a child, as a run of its own, with the hook set: its
// exit status (1 when it throws), or 128 plus the signal that ended it; -1
// when there was no child.
int RunInChild(const std::function<void()>& work, const FaultHook& hook = {});

// A hook that kills this process just before its nth counted call.
FaultHook KillAtCall(int n, CallFilter counts = {});
// A hook that fails the nth counted call, once, with that errno.
FaultHook FailAtCall(int n, CallFilter counts = {}, int error = EIO);

// The counted calls the work makes when nothing stops it, run in a child so
// that nothing of it stays in this process; -1, with a test failure added,
// when it throws or exits otherwise.
int CountCalls(const std::function<void()>& work, const CallFilter& counts = {});

// Runs the work in a child killed at its nth counted call: true when the
// kill landed there, false (with a test failure added) when the work ended
// first or the child could not be run.
bool KilledAtCall(const std::function<void()>& work, int n, const CallFilter& counts = {});
