/*
 * Takes the lock on the current directory, repairs what an interrupted run left, and only then
 * reads the configuration. The lock travels back inside the GameDirectory, so it lasts as long as
 * the caller keeps that value, while messages collect in the caller's FilesMemory. When another
 * run holds the lock, nothing after the lock attempt happens and the configuration is not loaded.
 */
#include "core/game_directory.h"

#include "core/files/system_calls.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "core/reset/backup_restore.h"
#include "core/team/config.h"
#include "core/journal/dos_files.h"
#include "core/files/dos_names.h"
#include "core/journal/journal.h"
#include "core/reset/reset_journal.h"

namespace {

std::string CurrentDirectory() { return CurrentDirectoryPath(); }

}  // namespace

namespace {

bool InScope(const RunScope& scope, std::string_view name) {
  // With whole set the names are not looked at; with it clear, an empty list matches nothing.
  return scope.whole || std::any_of(scope.names.begin(), scope.names.end(),
                                    [name](const std::string& n) { return SameDosName(n, name); });
}

}  // namespace

void CheckSettingsFiles(const RunScope& scope) {
  // The name found is dropped: the lookup is made for its check of the entry.
  static_cast<void>(FindDosFile(kConfigFileName));
  // SYSTEM.PVL, where missing, is proved so only by reading the directory.
  if (InScope(scope, kChampionshipFileName)) static_cast<void>(FindDosFile(kChampionshipFileName));
}

GameDirectory OpenGameDirectory(FilesMemory& files, std::chrono::milliseconds wait,
                                const RunScope& scope) {
  GameDirectory opened;
  opened.lock = AcquireDirectoryLock(".", wait);
  switch (opened.lock.state) {
    // The status is still Busy here, from its initializer.
    case DirectoryLockState::HeldByAnother: return opened;
    case DirectoryLockState::Acquired: opened.status = GameDirectoryStatus::Ready; break;
    case DirectoryLockState::Unsupported: opened.status = GameDirectoryStatus::ReadyUnlocked; break;
  }
  if (std::string note = GameDirectoryNote(opened.status); !note.empty())
    files.notes.Add(std::move(note));
  CheckSettingsFiles(scope);
  std::vector<std::string> recovered;
  if (scope.whole) {
    recovered = RecoverJournals().notes;
  } else {
    std::vector<std::string> names = scope.names;
    // A scope of one team file becomes two names; one that already lists the configuration file,
    // in any spelling SameDosName accepts, gains no duplicate.
    if (!InScope(scope, kConfigFileName)) names.emplace_back(kConfigFileName);
    // A journal outlives its file only where a save created it; that one
    // bears the name as it was given.
    for (std::string& name : names) name = FindDosFile(name).value_or(name);
    recovered = RecoverJournalsOf(names).notes;
  }
  for (std::string& line : recovered) files.notes.Add(std::move(line));
  opened.finishedReset = FinishInterruptedReset(files.notes);
  // Tests that there is a count, not its value: a reset finished with 0 steps left is still noted.
  if (opened.finishedReset) files.notes.Add(FinishedResetNote(*opened.finishedReset));
  FinishInterruptedRestore(files.notes);
  // Last, so that the values read are those the recoveries above left on disk.
  opened.config = LoadConfig(files);
  return opened;
}

std::string GameDirectoryNote(GameDirectoryStatus status) {
  switch (status) {
    case GameDirectoryStatus::Ready: return {};
    case GameDirectoryStatus::Busy: return "Another stumpmaint is working in " + CurrentDirectory();
    case GameDirectoryStatus::ReadyUnlocked:
      return "stumpmaint: " + CurrentDirectory() +
             " cannot be locked here; worked in it without the lock that keeps a second "
             "stumpmaint out";
  }
  return {};
}
