/*
 * Holds the process-wide fault hook and write-size limit, both plain unguarded state that lasts
 * until set again.
 */
#include "core/files/fault_points.h"

#include <utility>

namespace {

// Being a function-local static, the hook is built on first use, whatever the order of static
// initialisation.
FaultHook& Hook() {
  static FaultHook hook;
  return hook;
}

std::size_t mostBytesPerWrite = 0;

}  // namespace

void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

Fault FaultInjected(SystemCall call, std::string_view name) {
  return Hook() ? Hook()(call, name) : Fault(false);
}

FaultHook FailCall(SystemCall call, std::string name, int errorNumber) {
  return [call, name = std::move(name), errorNumber](SystemCall c, std::string_view n) {
    // An errorNumber of 0 counts as no fault.
    return c == call && (name.empty() || n == name) ? Fault::With(errorNumber) : Fault(false);
  };
}

void SetMostBytesPerWrite(std::size_t most) { mostBytesPerWrite = most; }
std::size_t MostBytesPerWrite() { return mostBytesPerWrite; }
