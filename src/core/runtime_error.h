// The run-time error report: a file operation that fails where no screen
// expects it ends the run. It travels as an exception up to main, which
// restores the terminal, prints "Runtime error N at LOCATION" and exits N.
#pragma once

#include <stdexcept>
#include <string>

inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorReadPastEnd = 100;
inline constexpr int kErrorWriteFailed = 101;
inline constexpr int kErrorInvalidNumber = 106;

struct RuntimeError : std::runtime_error {
  // where names the failing operation and the file, e.g. "write TEAM1.DAT".
  RuntimeError(int errorCode, std::string where)
      : std::runtime_error("Runtime error " + std::to_string(errorCode) + " at " + where),
        code(errorCode),
        location(std::move(where)) {}
  int code;
  std::string location;
};
