/*
 * Merges a team file three ways, by record and then by field, and turns the result into the
 * smallest set of whole-field writes. Plain fields are settled first, noting which side each came
 * from; derived figures then follow those notes. The merged bytes can go on to be compared with
 * the disk's for the extents to write, and applying those extents to the old bytes gives the next
 * base.
 */
#include "core/team/team_merge.h"

#include <algorithm>
#include <array>

#include "core/record/derived_figures.h"
#include "core/record/record_fields.h"

namespace {

// A part record at the file's end counts as none.
std::optional<TeamRecord> RecordOf(std::span<const std::uint8_t> file, std::size_t index) {
  if ((index + 1) * kTeamRecordSize > file.size()) return std::nullopt;
  return RecordAt(file, index);
}

// Where a field's merged value came from.
enum Side : unsigned { kNeither = 0, kMine = 1, kTheirs = 2, kBoth = kMine | kTheirs };

// f must be a reference into the table itself, not a copy, as the index comes from its address.
std::size_t IndexOf(const RecordField& f) {
  return static_cast<std::size_t>(&f - RecordFields().data());
}

// No base record: each side changed it all. A derived figure follows the
// side whose change it follows, and is worked out afresh only where its
// inputs come from both sides, as a save without a merge would have it.
TeamRecord MergeRecord(const std::optional<TeamRecord>& base, const TeamRecord& mine,
                       const TeamRecord& theirs, int slot, std::vector<std::string>& conflicts) {
  TeamRecord merged = mine;
  std::array<unsigned, kRecordFieldCount> from{};
  const auto changed = [&base](const RecordField& f, std::span<const std::uint8_t> value) {
    return !base || !SameFieldValue(f, value, FieldBytes(*base, f));
  };
  bool keptMine = false;
  for (const RecordField& f : RecordFields()) {
    const auto m = FieldBytes(mine, f), t = FieldBytes(theirs, f);
    // Equal values leave the field at kNeither, even where both sides changed it alike, so there
    // is no conflict.
    if (f.derived || SameFieldValue(f, m, t)) continue;
    if (!changed(f, m)) {
      std::copy(t.begin(), t.end(), FieldBytes(merged, f).begin());
      from[IndexOf(f)] = kTheirs;
      continue;
    }
    from[IndexOf(f)] = kMine;
    keptMine = true;
    // With base 10, mine 12 and theirs 15, the merge keeps 12 and reports a conflict; were theirs
    // still 10, it would keep 12 silently.
    if (changed(f, t))
      conflicts.push_back("slot " + std::to_string(slot) + " " + std::string(f.name));
  }
  // Recomputed only now, when every plain field has its merged value.
  TeamRecord recomputed = merged;
  RecomputeBatting(recomputed);
  RecomputeBowling(recomputed);
  for (const DerivedFigure& d : DerivedFigures()) {
    const RecordField& f = *FindRecordField(d.name);
    unsigned sides = kNeither;
    for (std::string_view input : d.inputs)
      if (!input.empty()) sides |= from[IndexOf(*FindRecordField(input))];
    const auto m = FieldBytes(mine, f);
    // Where no input was taken from one side alone, the figure itself is compared with the base:
    // mine if this run changed it, else theirs.
    const TeamRecord& source = sides == kBoth     ? recomputed
                               : sides == kMine   ? mine
                               : sides == kTheirs ? theirs
                               : changed(f, m)    ? mine
                                                  : theirs;
    if (&source == &mine && !SameFieldValue(f, m, FieldBytes(theirs, f))) keptMine = true;
    const auto value = FieldBytes(source, f);
    std::copy(value.begin(), value.end(), FieldBytes(merged, f).begin());
  }
  // merged began as a copy of mine, so fields equal in value may still differ in bytes from the
  // file's.
  if (!keptMine) return theirs;  // nothing of ours in it: theirs whole, bytes and all
  return merged;
}

}  // namespace

TeamMergeResult MergeTeamFile(std::span<const std::uint8_t> base,
                              std::span<const std::uint8_t> mine,
                              std::span<const std::uint8_t> theirs, std::size_t recordCount) {
  TeamMergeResult result;
  if (!HoldsTeam(theirs)) return result;
  result.isTeam = true;
  result.bytes.reserve(recordCount * kTeamRecordSize);
  for (std::size_t i = 0; i < recordCount; ++i) {
    const std::optional<TeamRecord> b = RecordOf(base, i), m = RecordOf(mine, i),
                                    t = RecordOf(theirs, i);
    // Stays zero where neither side has the record, which keeps later records at their offsets.
    TeamRecord merged{};
    if (m && t)
      merged = MergeRecord(b, *m, *t, static_cast<int>(i + 1), result.conflicts);
    else if (m || t)
      merged = m ? *m : *t;
    AppendRecord(result.bytes, merged);
  }
  return result;
}

JournalWrite FieldChangesBetween(std::string fileName, std::span<const std::uint8_t> old,
                                 std::span<const std::uint8_t> fresh) {
  JournalWrite write{std::move(fileName), fresh.size(), {}};
  for (std::size_t record = 0; record < fresh.size(); record += kTeamRecordSize) {
    for (const RecordField& f : RecordFields()) {
      const std::size_t at = record + f.offset;
      // Stopping here relies on the table being in offset order.
      if (at >= fresh.size()) break;
      const std::size_t size = std::min(f.size, fresh.size() - at);
      const auto value = fresh.subspan(at, size);
      // A field cut short by either end is written without comparing.
      if (size == f.size && at + size <= old.size() &&
          SameFieldValue(f, old.subspan(at, size), value))
        continue;
      // An extent at 10 with 4 bytes ends at 14: a field at 14 joins it, one at 20 starts another.
      if (write.extents.empty() ||
          write.extents.back().offset + write.extents.back().bytes.size() != at)
        write.extents.push_back({at, {}});
      write.extents.back().bytes.insert(write.extents.back().bytes.end(), value.begin(),
                                        value.end());
    }
  }
  return write;
}

std::vector<std::uint8_t> AfterWrite(std::span<const std::uint8_t> old, const JournalWrite& write) {
  std::vector<std::uint8_t> file(old.begin(), old.end());
  // Resized before the copy, so that extents past the old end have room; growth is zero until an
  // extent covers it.
  file.resize(static_cast<std::size_t>(write.newLength));
  for (const JournalExtent& e : write.extents)
    std::copy(e.bytes.begin(), e.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(e.offset));
  return file;
}
