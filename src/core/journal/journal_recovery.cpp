/*
 * Decides, from a journal and the file as it now stands, which of a save's bytes still need
 * writing and whether its length may be set. RecordBase must run while the file still holds its
 * old bytes, since the later judgement compares against what it reads. PlanRecovery then judges a
 * text as one piece, or a team file by the units FieldCuts yields, and gathers the outcome in a
 * plan. Recovered applies such a plan to bytes in memory and leaves the file alone.
 */
#include "core/journal/journal_recovery.h"

#include <algorithm>

#include "core/record/record_fields.h"

namespace {

// Settings files are a few lines; a longer one is not judged as a text.
constexpr std::uint64_t kMostText = 1 << 20;

// A byte of the file, the base or the save; none past the end of each.
using Byte = std::optional<std::uint8_t>;

// One state of the file, old or new, looked up by position. It refers to the extents without
// copying them, so the journal must outlive it.
struct Side {
  std::uint64_t length;
  const std::vector<JournalExtent>& extents;
  Byte At(std::uint64_t pos) const {
    if (pos >= length) return std::nullopt;
    for (const JournalExtent& e : extents)
      if (pos >= e.offset && pos - e.offset < e.bytes.size())
        return e.bytes[static_cast<std::size_t>(pos - e.offset)];
    // A position within the length but in no extent also gives none, so a byte that neither side
    // recorded counts as unchanged.
    return std::nullopt;
  }
};

enum class Unit { Done, Finish, Changed };

// With base 1 2 and new 3 4, a file holding 3 4 gives Done, 3 2 gives Finish, and 3 9 gives
// Changed at its second byte.
Unit Judge(std::uint64_t from, std::uint64_t to, std::uint64_t fileLength,
           const std::vector<std::uint8_t>& file, std::uint64_t fileStart, const Side& base,
           const Side& fresh) {
  // A unit the save did not change has nothing to finish, whatever the
  // game has written there since.
  bool saveChangesIt = false;
  for (std::uint64_t pos = from; pos < to && !saveChangesIt; ++pos)
    saveChangesIt = base.At(pos) != fresh.At(pos);
  if (!saveChangesIt) return Unit::Done;
  bool done = true;
  for (std::uint64_t pos = from; pos < to; ++pos) {
    // None past the file's end, which matches the base where the old file had ended too, so a save
    // that lengthens the file can still be finished.
    const Byte now = pos < fileLength && pos - fileStart < file.size()
                         ? Byte(file[static_cast<std::size_t>(pos - fileStart)])
                         : std::nullopt;
    const Byte wanted = fresh.At(pos);
    if (now == wanted) continue;
    done = false;
    if (now != base.At(pos)) return Unit::Changed;
  }
  return done ? Unit::Done : Unit::Finish;
}

// The field boundaries inside [from, to), record by record.
std::vector<std::uint64_t> FieldCuts(std::uint64_t from, std::uint64_t to) {
  std::vector<std::uint64_t> cuts{from};
  // Starts at the record that holds from: an extent at 1200 lies in the record at 1190, and its
  // first unit runs from 1200 to 1220, where PlayerName ends.
  for (std::uint64_t record = from / kTeamRecordSize * kTeamRecordSize; record < to;
       record += kTeamRecordSize)
    for (const RecordField& f : RecordFields())
      for (const std::uint64_t edge : {record + f.offset, record + f.offset + f.size})
        if (edge > from && edge < to) cuts.push_back(edge);
  cuts.push_back(to);
  std::sort(cuts.begin(), cuts.end());
  // A field's end is also the next one's start, so inner edges come twice. An empty extent is left
  // with one cut and so has no units.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

}  // namespace

void RecordBase(JournalWrite& write, std::uint64_t oldLength, const FileReader& read) {
  write.oldLength = oldLength;
  write.base.clear();
  for (const JournalExtent& e : write.extents) {
    if (e.offset >= oldLength) continue;
    // Clipped to the old end: with an old length of 2380, an extent of 2380 bytes at 1190 records
    // only 1190.
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(e.bytes.size(), oldLength - e.offset));
    write.base.push_back({e.offset, read(e.offset, size)});
  }
  if (oldLength > write.newLength) {
    const auto size = static_cast<std::size_t>(
        std::min<std::uint64_t>(oldLength - write.newLength, kBaseTailBytes));
    write.base.push_back({write.newLength, read(write.newLength, size)});
  }
}

RecoveryPlan PlanRecovery(const JournalWrite& journal, std::uint64_t fileLength,
                          const FileReader& read, bool wholeText) {
  RecoveryPlan plan;
  const Side base{journal.oldLength, journal.base};
  const Side fresh{journal.newLength, journal.extents};
  const std::uint64_t most = std::max(journal.oldLength, journal.newLength);

  if (wholeText) {
    // A length between the two is a save cut short; any other, the game's.
    const bool lengthFits = fileLength >= std::min(journal.oldLength, journal.newLength) &&
                            fileLength <= most && most <= kMostText;
    // The read runs only when lengthFits holds, so no more than kMostText bytes are asked for.
    const Unit unit = lengthFits ? Judge(0, most, fileLength,
                                         read(0, static_cast<std::size_t>(most)), 0, base, fresh)
                                 : Unit::Changed;
    if (unit == Unit::Changed) {
      plan.changedSince = true;
      return plan;
    }
    plan.writes = journal.extents;
    plan.length = journal.newLength;
    return plan;
  }

  // A unit past the file's end is finished only where the units before it
  // reach: never a hole.
  std::uint64_t reach = fileLength;
  for (const JournalExtent& e : journal.extents) {
    const std::uint64_t end = e.offset + e.bytes.size();
    const std::vector<std::uint8_t> file = read(e.offset, e.bytes.size());
    const std::vector<std::uint64_t> cuts = FieldCuts(e.offset, end);
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      Unit unit = Judge(cuts[i], cuts[i + 1], fileLength, file, e.offset, base, fresh);
      // In a file of 1190 bytes a unit at 1190 can be finished and moves reach on; one at 2380,
      // with nothing finished between, cannot.
      if (unit == Unit::Finish && cuts[i] > reach) unit = Unit::Changed;
      switch (unit) {
        case Unit::Done:
          break;
        case Unit::Changed:
          plan.changedSince = true;
          break;
        case Unit::Finish: {
          const auto from = static_cast<std::ptrdiff_t>(cuts[i] - e.offset);
          const auto to = static_cast<std::ptrdiff_t>(cuts[i + 1] - e.offset);
          if (!plan.writes.empty() &&
              plan.writes.back().offset + plan.writes.back().bytes.size() == cuts[i])
            plan.writes.back().bytes.insert(plan.writes.back().bytes.end(), e.bytes.begin() + from,
                                            e.bytes.begin() + to);
          else
            plan.writes.push_back({cuts[i], {e.bytes.begin() + from, e.bytes.begin() + to}});
          reach = std::max(reach, cuts[i + 1]);
          break;
        }
      }
    }
  }
  // The length stands unless the game has made the file longer, or wrote
  // into the part the save cuts off.
  bool lengthStands =
      fileLength >= std::min(journal.oldLength, journal.newLength) && fileLength <= most;
  if (lengthStands && fileLength > journal.newLength) {
    // No more of the tail is compared than RecordBase keeps: for a file of 23800 bytes to be cut
    // to 2380, that is 19040 bytes out of 21420.
    const std::uint64_t tail =
        std::min<std::uint64_t>(fileLength - journal.newLength, kBaseTailBytes);
    const std::vector<std::uint8_t> file = read(journal.newLength, static_cast<std::size_t>(tail));
    for (std::uint64_t pos = journal.newLength; lengthStands && pos < journal.newLength + tail;
         ++pos)
      lengthStands = Byte(file[static_cast<std::size_t>(pos - journal.newLength)]) == base.At(pos);
  }
  if (lengthStands)
    plan.length = journal.newLength;
  else if (fileLength != journal.newLength)
    plan.changedSince = true;
  return plan;
}

std::vector<std::uint8_t> Recovered(std::vector<std::uint8_t> current, const RecoveryPlan& plan,
                                    std::size_t maxBytes) {
  for (const JournalExtent& w : plan.writes) {
    // Skipping these also keeps the unsigned subtraction below from wrapping.
    if (w.offset >= maxBytes) continue;
    const std::size_t size =
        std::min<std::size_t>(w.bytes.size(), maxBytes - static_cast<std::size_t>(w.offset));
    if (current.size() < w.offset + size) current.resize(static_cast<std::size_t>(w.offset) + size);
    std::copy_n(w.bytes.begin(), size, current.begin() + static_cast<std::ptrdiff_t>(w.offset));
  }
  if (plan.length)
    current.resize(static_cast<std::size_t>(std::min<std::uint64_t>(*plan.length, maxBytes)));
  return current;
}
