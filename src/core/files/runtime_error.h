// The run-time error report: a file operation that fails where no screen
// expects it ends the run. It travels as an exception up to main, which
// restores the terminal, prints "Runtime error N at LOCATION" and exits N.
#pragma once

#include <cerrno>
#include <cstddef>
#include <stdexcept>
#include <string>

inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorReadPastEnd = 100;
inline constexpr int kErrorWriteFailed = 101;
inline constexpr int kErrorInvalidNumber = 106;

struct RuntimeError : std::runtime_error {
  // where names the failing operation and the file, e.g. "write TEAM1.DAT".
  // Thrown just after the call that failed, it keeps that call's errno: the
  // command line says a full disk in words, the screens say what DOS said.
  RuntimeError(int errorCode, std::string where)
      : std::runtime_error("Runtime error " + std::to_string(errorCode) + " at " + where),
        code(errorCode),
        location(std::move(where)),
        cause(errno) {}
  int code;
  std::string location;
  int cause = 0;

 protected:
  RuntimeError(int errorCode, std::string where, const std::string& said)
      : std::runtime_error(said), code(errorCode), location(std::move(where)) {}
};

// A settings text longer than any the game writes: refused whole, in
// words, before anything is changed; the status is EX_DATAERR's.
inline constexpr std::size_t kMostSettingsBytes = 64 * 1024;
struct SettingsTooLong : RuntimeError {
  explicit SettingsTooLong(const std::string& name)
      : RuntimeError(65, "read " + name,
                     name +
                         " is longer than 64 KiB, more than a settings file holds: "
                         "nothing was changed") {}
};
