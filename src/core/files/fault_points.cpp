#include "core/files/fault_points.h"

#include <utility>

namespace {

FaultHook& Hook() {
  static FaultHook hook;
  return hook;
}

std::size_t mostBytesPerWrite = 0;

}  // namespace

void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

bool FaultInjected(SystemCall call, std::string_view name) { return Hook() && Hook()(call, name); }

FaultHook FailCall(SystemCall call, std::string name) {
  return [call, name = std::move(name)](SystemCall c, std::string_view n) {
    return c == call && (name.empty() || n == name);
  };
}

void SetMostBytesPerWrite(std::size_t most) { mostBytesPerWrite = most; }
std::size_t MostBytesPerWrite() { return mostBytesPerWrite; }
