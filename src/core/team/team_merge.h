// No lost update: a save whose file was changed by another program (the
// game recording a match) since this run last read or wrote it merges,
// record by record and field by field, instead of writing back what it
// loaded. Pure functions on bytes; the save decides when to call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/journal/journal.h"

struct TeamMergeResult {
  bool isTeam = false;                // false: theirs is no team, write nothing
  std::vector<std::uint8_t> bytes;    // recordCount records
  std::vector<std::string> conflicts;  // "slot 3 TotalRuns", in slot and field order
};

// base: what this run last read or wrote; mine: what it wants to write;
// theirs: what the file holds now. A field this run did not change takes
// theirs, one it changed is written; both changed to different values:
// mine, and a conflict. A derived figure is never a conflict: it takes the
// value of the side whose inputs it follows, and is recomputed only where
// its merged inputs come from both sides. A record with no base is all
// changed on both sides; one that only mine or only theirs holds is taken
// whole from it (zero bytes where neither does).
// Theirs shorter than one record or with a SquadSize outside 0..16 is no
// team, and nothing merges into it.
TeamMergeResult MergeTeamFile(std::span<const std::uint8_t> base,
                              std::span<const std::uint8_t> mine,
                              std::span<const std::uint8_t> theirs, std::size_t recordCount);

// A save's extents over a team file: each field of the record table whose
// value fresh changes (or that old does not wholly hold) is written whole,
// never a byte run of it, and a field whose value stays is never written,
// so a game write to it survives whenever it lands. Changed fields side by
// side share one extent. The length becomes fresh's.
JournalWrite FieldChangesBetween(std::string fileName, std::span<const std::uint8_t> old,
                                 std::span<const std::uint8_t> fresh);

// old as a save of write leaves it, where nothing else writes meanwhile.
std::vector<std::uint8_t> AfterWrite(std::span<const std::uint8_t> old, const JournalWrite& write);
