// Test-only fault seam of the system-call layer: a test installs a hook that
// answers true for the calls it wants to fail (as a broken disk or a foreign
// file system would, which permissions cannot fake for root). A failed call
// is not made; it returns as the kernel's EIO would. With no hook, the
// default and the only state the program itself ever uses, nothing fails.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The kinds of call the layer makes, each failable on its own.
enum class SystemCall {
  Open,  // open/openat of a file or of the directory itself
  Read,
  Write,
  Flush,  // fsync of a file, or of the directory (named ".")
  Truncate,
  Stat,  // fstat, fstatat, faccessat
  Lock,  // flock
  Unlink,
  Rename,
  Link,
  MakeDirectory,
  ListDirectory,  // reading the directory's entries (named ".")
  ChangeAttributes,  // fchown, fchmod
};

// name is the entry the call works on, as the caller spelt it (a journal is
// ".NAME.journal"), the directory's path for its own open.
using FaultHook = std::function<bool(SystemCall call, std::string_view name)>;

void SetFaultHook(FaultHook hook);  // an empty hook removes it
bool FaultInjected(SystemCall call, std::string_view name);

// The usual hook: every call of that kind fails, or only those on that name.
FaultHook FailCall(SystemCall call, std::string name = {});

// The most bytes one write call hands the kernel (0: all it has), as a
// file system may take fewer than asked: a crash test then lands between
// the pieces of one write, as a power cut tears a write across sectors.
void SetMostBytesPerWrite(std::size_t most);
std::size_t MostBytesPerWrite();
