// Test-only fault seam of the system-call layer: a test installs a hook that
// answers, for each call, whether to fail it and with which errno (as a
// broken or full disk, a quota, a foreign file system or a signal would,
// which permissions cannot fake for root). A failed call is not made; it
// returns as the kernel's would with that errno. With no hook, the default
// and the only state the program itself ever uses, nothing fails.
#pragma once

#include <cerrno>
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
  Identity,          // the run's user and groups taken
};

// What a hook answers for a call: go ahead, or fail it with this errno. A
// plain true fails it with EIO, as a broken disk would.
struct Fault {
  Fault(bool fail) : error(fail ? EIO : 0) {}  // NOLINT: a hook may answer yes or no
  static Fault With(int errorNumber) {
    Fault fault(true);
    fault.error = errorNumber;
    return fault;
  }
  explicit operator bool() const { return error != 0; }
  int error = 0;
};

// name is the entry the call acts on, as the caller spelt it (a journal is
// ".NAME.journal"; an entry of a folder below the game directory is
// "FOLDER/ENTRY"), the directory's path for its own open; a rename names
// both, "FROM -> TO".
using FaultHook = std::function<Fault(SystemCall call, std::string_view name)>;

void SetFaultHook(FaultHook hook);  // an empty hook removes it
Fault FaultInjected(SystemCall call, std::string_view name);

// The usual hook: every call of that kind fails with that errno, or only
// those on that name.
FaultHook FailCall(SystemCall call, std::string name = {}, int errorNumber = EIO);

// The most bytes one write call hands the kernel (0: all it has), as a
// file system may take fewer than asked: a crash test then lands between
// the pieces of one write, as a power cut tears a write across sectors.
void SetMostBytesPerWrite(std::size_t most);
std::size_t MostBytesPerWrite();
