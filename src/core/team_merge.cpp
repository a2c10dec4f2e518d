/*
 * Joins two changed copies of the same data, using the state both started from to tell who changed
 * what. MergeTeamFile walks the records and hands each one present on both sides to MergeRecord,
 * which decides field by field and lists the fields both sides changed. MergeConfig is simpler:
 * values that were set replace those on disk.
 */
#include "core/team_merge.h"

#include <algorithm>
#include <cstring>

#include "core/derived_figures.h"
#include "core/record_fields.h"
#include "core/team_file.h"

namespace {

std::optional<TeamRecord> RecordOf(std::span<const std::uint8_t> file, std::size_t index) {
  if ((index + 1) * kTeamRecordSize > file.size()) return std::nullopt;
  TeamRecord r;
  std::memcpy(RecordBytes(r), file.data() + index * kTeamRecordSize, kTeamRecordSize);
  return r;
}

// No base record (the file grew on both sides): each side changed it all.
TeamRecord MergeRecord(const std::optional<TeamRecord>& base, const TeamRecord& mine,
                       const TeamRecord& theirs, int slot, std::vector<std::string>& conflicts) {
  TeamRecord merged = mine;
  bool keptMine = false, tookTheirs = false;
  for (const RecordField& f : RecordFields()) {
    const auto m = FieldBytes(mine, f), t = FieldBytes(theirs, f);
    if (f.derived || SameFieldValue(f, m, t)) continue;  // derived: follow the merge below
    // With 10 catches in base, mine 12 and theirs 10 keeps 12; mine 10 and theirs 11 takes 11;
    // mine 12 and theirs 11 keeps 12 and reports a conflict. Equal changes on both sides were
    // skipped above.
    const bool mineChanged = !base || !SameFieldValue(f, m, FieldBytes(*base, f));
    const bool theirsChanged = !base || !SameFieldValue(f, t, FieldBytes(*base, f));
    if (!mineChanged) {
      std::copy(t.begin(), t.end(), FieldBytes(merged, f).begin());
      tookTheirs = true;
      continue;
    }
    keptMine = true;
    if (theirsChanged)
      conflicts.push_back("slot " + std::to_string(slot) + " " + std::string(f.name));
  }
  // A mix of both sides can fit neither side's derived figures, so they are worked out again from
  // the merged fields.
  if (keptMine && tookTheirs) {
    RecomputeBattingOf(merged);
    RecomputeBowlingOf(merged);
  } else if (tookTheirs) {
    merged = theirs;  // nothing of ours in it: theirs whole, derived figures and all
  }
  return merged;
}

}  // namespace

TeamMergeResult MergeTeamFile(std::span<const std::uint8_t> base,
                              std::span<const std::uint8_t> mine,
                              std::span<const std::uint8_t> theirs, std::size_t recordCount) {
  TeamMergeResult result;
  // isTeam is still false here, which makes the caller refuse the save.
  if (!HoldsTeam(theirs)) return result;
  result.isTeam = true;
  result.bytes.resize(recordCount * kTeamRecordSize);
  for (std::size_t i = 0; i < recordCount; ++i) {
    const std::optional<TeamRecord> b = RecordOf(base, i), m = RecordOf(mine, i),
                                    t = RecordOf(theirs, i);
    // Stays all zero when neither side has the record.
    TeamRecord merged{};
    if (m && t)
      merged = MergeRecord(b, *m, *t, static_cast<int>(i + 1), result.conflicts);
    else if (m || t)
      merged = m ? *m : *t;
    std::memcpy(result.bytes.data() + i * kTeamRecordSize, RecordBytes(merged), kTeamRecordSize);
  }
  return result;
}

BbsConfigValues MergeConfig(const BbsConfigValues& onDisk, const ConfigValuesSet& set) {
  // Starting from the disk keeps changes made there to values not set here.
  BbsConfigValues merged = onDisk;
  if (set.BbsName) merged.BbsName = *set.BbsName;
  if (set.MaxGamesPerDay) merged.MaxGamesPerDay = *set.MaxGamesPerDay;
  if (set.GracePeriod) merged.GracePeriod = *set.GracePeriod;
  if (set.CurrentDay) merged.CurrentDay = *set.CurrentDay;
  if (set.CarriedValue) merged.CarriedValue = *set.CarriedValue;
  return merged;
}
