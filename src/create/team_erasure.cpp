/*
 * Decides whether a named file may be deleted, and deletes it. Existence is tested first, so a
 * missing file gives NotFound even when its name is the loaded team's.
 */
#include "create/team_erasure.h"

#include "core/journal/dos_files.h"
#include "core/text/dos_text.h"

bool EraseCandidateExists(std::string_view name) {
  return IsValidDosName(name) && CanOpenForUpdate(name);
}

EraseOutcome EraseFile(std::string_view name, std::string_view loadedTeam) {
  if (!EraseCandidateExists(name)) return EraseOutcome::NotFound;
  if (UpperAscii(name) == UpperAscii(loadedTeam)) return EraseOutcome::IsLoadedTeam;
  return DeleteDosFile(name) ? EraseOutcome::Deleted : EraseOutcome::CannotDelete;
}
