/*
 * Each function runs a body under a temporary counting hook, then sets an empty one.
 */
#include "support/call_points.h"

int CountCalls(const std::function<void()>& body, const CallSeen& seen) {
  int calls = 0;
  SetFaultHook([&](SystemCall call, std::string_view name) {
    ++calls;
    if (seen) seen(calls, call, name);
    return false;
  });
  body();
  SetFaultHook({});
  return calls;
}

void RunActingAtCall(const std::function<void()>& body, int n, const std::function<void()>& act) {
  int calls = 0;
  SetFaultHook([&](SystemCall, std::string_view) {
    // Counting comes first, so seam calls made by act cannot match n again.
    if (++calls == n) act();
    return false;
  });
  body();
  SetFaultHook({});
}
