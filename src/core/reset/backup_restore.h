// Putting a reset's backup back, all or nothing: each file is first made
// whole in a staging folder of the backup root (bytes, owner, group, mode),
// then one journal names them and one flush makes it all durable; from
// there the restore is decided and each file is moved to its name. A run
// cut short before that leaves nothing the next run does not remove; one
// cut short after is finished by the next run that may write.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/run_notes.h"
#include "core/reset/backup_manifest.h"

inline constexpr std::string_view kRestoreJournalName = ".stumpmaint-restore.journal";

enum class RestoreWhat {
  PutBack,       // written from the backup
  AlreadyThere,  // holds the backup's bytes: nothing to do
  Conflict,      // changed or created since the reset: only with --force
  NotPutBack,    // a link the reset removed
};

struct RestoreItem {
  std::string name;    // in the backup
  std::string target;  // in the game directory: the real name there, else `name`
  RestoreWhat what = RestoreWhat::PutBack;
  std::string why;                        // Conflict, NotPutBack
  std::optional<ManifestEntry> recorded;  // empty in a backup without a manifest
  std::uint64_t size = 0;
  std::uint64_t checksum = 0;  // of the backup's bytes
};

struct RestorePlan {
  std::string folder;
  bool manifest = false;
  std::vector<RestoreItem> items;
  // Why the backup cannot be put back at all (not whole, not ours).
  std::vector<std::string> problems;
  std::uint64_t bytes = 0;
};

// The plan for the backup folder, judged against the files as they are;
// empty when there is no such backup.
std::optional<RestorePlan> PlanRestore(const std::string& folder);

// The lines a restore refused says: the problems, then the conflicts
// (without force).
std::vector<std::string> RestoreRefusals(const RestorePlan& plan, bool force);

// A restore that could not begin: nothing in the game directory changed.
struct RestoreNotBegun {
  std::string line;
};

// Carries out a plan that RestoreRefusals found nothing against. `told` is
// called for each file put back, once it is in place; notes get an owner
// or group the acting user could not give back.
void CarryOutRestore(const RestorePlan& plan, bool force, RunNotes& notes,
                     const std::function<void(const RestoreItem&)>& told);

// For a run that may write, after a pending reset is finished: finishes a
// restore cut short after it was decided (how many files were left), or
// removes what one cut short before left, saying so in notes.
std::optional<std::size_t> FinishInterruptedRestore(RunNotes& notes);
