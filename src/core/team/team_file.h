// The loaded team and the operations every screen uses on team files.
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/record/team_record.h"
#include "core/team/files_memory.h"


// Elements 1 to 16, as the screens number them.
struct SquadArray {
  std::array<TeamRecord, kMaxSquad> elements{};
  TeamRecord& operator[](int i) { return elements.at(static_cast<std::size_t>(i - 1)); }
  const TeamRecord& operator[](int i) const {
    return elements.at(static_cast<std::size_t>(i - 1));
  }
};

// A team as a run works on it: the file name as the sysop typed it (at
// most 12 characters), the squad, and the count of slots that reads and
// writes use. The screens keep one for the whole run; a command makes its
// own.
struct TeamInMemory {
  std::string TeamFileName;
  SquadArray Squad{};
  int SquadCount = 0;
  bool loaded = false;  // see TeamLoaded
};

// Whether the file last loaded is a team file: at least one whole record and
// a SquadSize of 0 to 16 (at 0 the team is record 1 alone, with no slots).
// While it is not, Squad is all zero, SquadCount is 0, and no command may
// write the loaded file. The same rule for a file's first bytes: HoldsTeam
// (core/record/team_record.h).
inline bool TeamLoaded(const TeamInMemory& team) { return team.loaded; }

// What a load puts into a squad from a file's bytes: record 1 and the
// records up to SquadSize that the file has; every other element is all
// zero bytes, so none keeps what an earlier team, a creation or the file's
// records past the squad would put there. Returns the SquadSize, or -1
// (squad untouched) for no team.
int LoadTeamInto(SquadArray& squad, std::span<const std::uint8_t> bytes);

// LoadTeamInto(team.Squad) from team.TeamFileName; SquadCount becomes its
// SquadSize, and the files' memory what the load read. A file that cannot
// be opened for reading and writing is a run-time error.
void LoadTeam(TeamInMemory& team, FilesMemory& files);

// What a save found on disk: whether another program (the game recording a
// match) had changed the file since this run last read or wrote it, so the
// save merged, and the fields both changed, which keep this run's value.
struct TeamSaveOutcome {
  bool merged = false;
  std::string shownName;               // the file's name as the listing shows it
  std::vector<std::string> conflicts;  // "slot 3 TotalRuns"
};

// Makes team.TeamFileName hold elements 1..count and no more, writing only the
// records that differ from the disk. A file changed meanwhile is merged
// field by field first (elements 1..count then hold the merge). A file
// deleted meanwhile is run-time error 2 at write NAME, one that has become
// no team error 5; neither is written.
// A slot past SquadCount that is as the last load or save left it is
// written as the file's own record there (zero past the file's end); one
// the sysop changed, as memory holds it.
TeamSaveOutcome SaveTeam(TeamInMemory& team, FilesMemory& files, int count);

// SaveTeam(SquadCount), but never fewer than record 1: a team of SquadSize 0
// would otherwise lose its header to an empty file. After a merge, the
// merged team's SquadSize decides (and becomes SquadCount).
TeamSaveOutcome SaveLoadedTeam(TeamInMemory& team, FilesMemory& files);

// The added slot n: records 1 and n only (after a merge, any record of 1..n
// the disk lacks too), merged as above; the records past n are neither read
// nor written, and the file is never made shorter.
TeamSaveOutcome SaveAddedSlot(TeamInMemory& team, FilesMemory& files, int n);

// A fresh player slot; team size, season, club name and BBS block stay as
// they were.
void BlankPlayerRecord(TeamRecord& r);

// The slot "Add player slot" and a quick team start from: all zero bytes,
// then BlankPlayerRecord's values.
TeamRecord BlankRecord();

// Only the fields of BlankPlayerRecord that belong to the player: what a
// slot that also carries the team's own fields can be blanked with.
void BlankPlayerFields(TeamRecord& r);

// The groups of team-wide fields that the blank slot, the records reset and
// the complete reset clear: texts empty, numbers 0, marks a space.
void ClearTeamBestBowling(TeamRecord& r);
void ClearTeamBestBatting(TeamRecord& r);
void ClearPartnership(TeamRecord& r);
