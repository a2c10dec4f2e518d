// Opening the game directory (the current one) for a run that may write:
// one utility at a time, the settings files checked, whatever a crashed
// save left put right, CONFIG.PVL read. The interactive program and every
// command that writes go through this, in this order.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/files/directory_lock.h"
#include "core/team/files_memory.h"

enum class GameDirectoryStatus {
  Ready,           // locked, recovered, CONFIG.PVL read
  ReadyUnlocked,   // the same, but the file system cannot lock a directory
  Busy,            // another run held it all the wait: nothing was touched
};

struct GameDirectory {
  GameDirectoryStatus status = GameDirectoryStatus::Busy;
  DirectoryLock lock;  // held for the whole run
  // A reset cut short that this run finished: how many steps were left.
  std::optional<std::size_t> finishedReset;
  BbsConfigValues config;  // CONFIG.PVL as read
};

inline constexpr int kExitDirectoryBusy = 75;  // EX_TEMPFAIL
inline constexpr std::chrono::seconds kDirectoryWait{5};

// The files a run works on: the whole directory, or these DOS names alone
// (besides CONFIG.PVL, which every run reads), so that a one-team job
// costs the same beside ten thousand teams as beside ten.
struct RunScope {
  bool whole = true;
  std::vector<std::string> names;
};
inline RunScope WholeDirectory() { return {}; }
inline RunScope OnlyFiles(std::vector<std::string> names) { return {false, std::move(names)}; }

// The lock (waited for), then CONFIG.PVL and SYSTEM.PVL (for a run whose
// scope holds it) checked to be ordinary files or links to them (anything
// else of those names is run-time error 5), then the journals of the scope
// recovered and a reset cut short finished, then LoadConfig. Each thing it
// has to say goes into the files' notes as it happens: a directory worked
// in without its lock, the saves recovered, a reset or restore finished.
GameDirectory OpenGameDirectory(FilesMemory& files,
                                std::chrono::milliseconds wait = kDirectoryWait,
                                const RunScope& scope = WholeDirectory());

// What to say on standard error for the status; empty for Ready.
std::string GameDirectoryNote(GameDirectoryStatus status);

// Either settings file may be a link to an ordinary file; any other entry
// of those names is run-time error 5 at open.
void CheckSettingsFiles(const RunScope& scope = WholeDirectory());
