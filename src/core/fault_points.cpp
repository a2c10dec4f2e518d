/*
 * Keeps one process-wide hook and asks it at each fault point.
 */
#include "core/fault_points.h"

#include <utility>

namespace {

FaultHook& Hook() {
  static FaultHook hook;
  return hook;
}

}  // namespace

void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

bool FaultInjected(FaultPoint point) { return Hook() && Hook()(point); }
