// How recovery finishes an interrupted save without undoing what the game
// wrote since (the rule SQLite's pager states for a hot journal: replay
// only what still matches). A journal keeps the save's new bytes and its
// base, the bytes and the length they replaced. Recovery looks at the file
// unit by unit: a team file by each of the 78 fields of each record it
// touched (core/record_fields), CONFIG.PVL and SYSTEM.PVL as one text. A
// unit that holds the base, or whose every byte equals the base's or the
// new value's at its position (torn: a record crosses 4 KiB pages, a
// settings save can stop between its write and its cut), is finished; one
// that holds anything else was changed by the game since and keeps it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/journal/journal_write.h"

struct RecoveryPlan {
  std::vector<JournalExtent> writes;    // the new bytes of the units to finish
  std::optional<std::uint64_t> length;  // the save's length, where it still stands
  bool changedSince = false;            // some unit keeps the game's value
};

// The file's bytes at [offset, offset + size), fewer where it ends.
using FileReader = std::function<std::vector<std::uint8_t>(std::uint64_t offset, std::size_t size)>;

// wholeText for the two settings files. fileLength is the file's length now.
RecoveryPlan PlanRecovery(const JournalWrite& journal, std::uint64_t fileLength,
                          const FileReader& read, bool wholeText);

// The base a save records: the old bytes under each extent, and the first
// bytes (at most kBaseTailBytes) of what its new length cuts off.
inline constexpr std::size_t kBaseTailBytes = 16 * 1190;
void RecordBase(JournalWrite& write, std::uint64_t oldLength, const FileReader& read);

// The bytes as recovery would leave them, for what only reads (at most
// the first maxBytes of the file are in current).
std::vector<std::uint8_t> Recovered(std::vector<std::uint8_t> current, const RecoveryPlan& plan,
                                    std::size_t maxBytes);
