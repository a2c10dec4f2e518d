// A game write that lands at a counted call of a save: the seam's calls of
// a body counted once, then the body run again with the write done just
// before call N, for each N in turn.
#pragma once

#include <functional>
#include <string_view>

#include "core/files/fault_points.h"

using CallSeen = std::function<void(int n, SystemCall call, std::string_view name)>;

// The seam's calls body makes; seen, when given, is told each one.
int CountCalls(const std::function<void()>& body, const CallSeen& seen = {});

// body with act done just before its call n (from 1); no call fails.
void RunActingAtCall(const std::function<void()>& body, int n, const std::function<void()>& act);
