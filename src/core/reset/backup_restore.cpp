/*
 * Plans the restore of one backup folder and carries it out in two phases divided by a flush.
 * PlanRestore checksums the backup's files and has Judge compare each with what stands in the game
 * directory; RestoreRefusals turns the result into the lines that speak against it.
 * CarryOutRestore stages the chosen files and writes the journal, then MoveStaged renames them
 * into place. FinishInterruptedRestore enters at MoveStaged with the journal's names, and has to
 * run before a new restore, because CarryOutRestore clears the shared staging folder first. A
 * failure before the flush removes what was staged; a later one leaves the journal for the next
 * run.
 */
#include "core/reset/backup_restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>

#include "core/text/byte_codec.h"
#include "core/files/dos_names.h"
#include "core/text/dos_text.h"
#include "core/journal/journal.h"
#include "core/reset/reset_journal.h"
#include "core/files/runtime_error.h"
#include "core/files/system_calls.h"

namespace {

// The last letter differs from the reset journal's mark, so neither decoder accepts a whole
// journal of the other kind.
constexpr std::array<std::uint8_t, 8> kMagic = {'S', 'T', 'U', 'M', 'P', 'R', 'S', 'B'};
constexpr std::uint32_t kVersion = 1;
// Inside the backup root: the files of a restore, whole before any is moved.
const std::string kStaging = ".restoring";
const std::string kJournal(kRestoreJournalName);
const std::string kRoot(kBackupRootName);

std::string Reason(int error) { return std::strerror(error); }

// A file of the backup: an ordinary file of one link, no larger than a
// backup copies, opened never through a link. A deleted file keeps its
// owner in the backup; it is read as the acting user, so another's file
// there gives away nothing that user could not read.
Descriptor OpenBackedUp(const Descriptor& folder, const std::string& name, struct stat& st) {
  // O_NONBLOCK keeps the open from waiting on a FIFO of that name. The checks are made on the
  // descriptor, so the file judged is the file read.
  Descriptor file = OpenBelow(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!file || !StatOf(file, st)) return {};
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 ||
      static_cast<std::uint64_t>(st.st_size) > kLargestBackedUpFile) {
    // Says that the file is there but unfit. ReadManifest and PlanRestore take ENOENT to mean
    // missing and act differently on it.
    errno = EPERM;
    return {};
  }
  return file;
}

// The checksum of what the file holds, read in pieces; each piece handed on.
std::optional<std::uint64_t> Checksum(
    const Descriptor& file,
    const std::function<bool(std::span<const std::uint8_t>, std::uint64_t)>& piece = {}) {
  Checksummer sum;
  std::vector<std::uint8_t> bytes;
  for (std::uint64_t offset = 0;; offset += bytes.size()) {
    if (!ReadAt(file, offset, kCopyPiece, bytes)) return std::nullopt;
    // Reached by an empty file, or by one whose length is a whole number of pieces.
    if (bytes.empty()) return sum.Sum();
    // Holds the bound for a file that grows while it is read, and for Judge, which opens its file
    // without a size check.
    if (offset + bytes.size() > kLargestBackedUpFile) return std::nullopt;
    sum.Add(bytes);
    if (piece && !piece(bytes, offset)) return std::nullopt;
    if (bytes.size() < kCopyPiece) return sum.Sum();  // its end
  }
}

// The game directory's entries by upper-case name; the exact spelling
// first, as a DOS-name lookup takes it.
std::map<std::string, std::vector<std::string>> EntriesByName() {
  // "Stats.dat" and "STATS.DAT" can both exist and share one key. If the listing fails the map is
  // empty, and TargetFor keeps the backup's spelling.
  std::map<std::string, std::vector<std::string>> byName;
  if (const std::optional<std::vector<std::string>> names = ListDirectory())
    for (const std::string& name : *names)
      if (IsValidDosName(name)) byName[UpperAscii(name)].push_back(name);
  return byName;
}

// With "STATS.DAT" and "Stats.dat" present, "stats.dat" goes to "STATS.DAT": neither is exact, and
// capitals sort first.
std::string TargetFor(const std::map<std::string, std::vector<std::string>>& entries,
                      const std::string& name) {
  const auto found = entries.find(UpperAscii(name));
  if (found == entries.end()) return name;
  const std::vector<std::string>& real = found->second;
  return std::find(real.begin(), real.end(), name) != real.end()
             ? name
             : *std::min_element(real.begin(), real.end());
}

// What stands at the item's name now decides what a restore does there.
void Judge(RestoreItem& item, std::vector<std::string>& problems) {
  // The item comes in as PutBack with its checksum set, so a return that changes nothing means it
  // is put back. Whatever is added to problems stops the restore even with force.
  struct stat st {};
  if (!StatAt(item.target, st)) {
    if (errno != ENOENT) problems.push_back(item.target + " cannot be looked at: " + Reason(errno));
    return;  // gone: put back
  }
  if (S_ISLNK(st.st_mode)) {
    item.what = RestoreWhat::Conflict;
    item.why = item.target + " is a link now (--force replaces the link itself)";
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    problems.push_back(item.target + " is not a file; nothing is restored over it");
    return;
  }
  const Descriptor file = OpenAt(item.target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  const std::optional<std::uint64_t> now = file ? Checksum(file) : std::nullopt;
  if (now && *now == item.checksum) {
    item.what = RestoreWhat::AlreadyThere;
    return;
  }
  // leftChecksum is empty for a deleted file and then equals no sum. A rewritten file that still
  // holds exactly what the reset wrote stays PutBack.
  const bool leftByReset = now && item.recorded && item.recorded->leftChecksum == *now;
  if (leftByReset) return;
  // A file that cannot be read, or is over the bound, has no sum and ends here too, so it is not
  // overwritten without force.
  item.what = RestoreWhat::Conflict;
  if (!item.recorded)
    item.why = item.target +
               " differs from the backup, and a backup without a manifest cannot tell the "
               "reset's change from a later one";
  else if (item.recorded->action == BackupAction::Deleted)
    item.why = item.target + " was created since the reset";
  else
    item.why = item.target + " has changed since the reset";
}

// With no manifest both flags are false, and PlanRestore lists the folder by name instead. One
// that decodes sets present alone; one that is there but cannot be opened, read or decoded sets
// both.
std::optional<Manifest> ReadManifest(const Descriptor& folder, bool& present, bool& torn) {
  struct stat st {};
  const Descriptor file = OpenBackedUp(folder, std::string(kManifestName), st);
  present = file || errno != ENOENT;
  // Taken as torn until decoding succeeds, so that the early returns below report it.
  torn = present;
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  if (!ReadUpTo(file, bytes, kLargestBackedUpFile)) return std::nullopt;
  std::optional<Manifest> manifest =
      DecodeManifest({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  torn = !manifest;
  return manifest;
}

// --- The journal: which staged files go to which name ---

std::vector<std::uint8_t> EncodeRestoreJournal(const std::vector<std::string>& names) {
  // Names are enough: a staged file already has its bytes, owner and mode, and is staged under the
  // very name it will be moved to.
  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  PutU32(out, kVersion);
  PutU32(out, static_cast<std::uint32_t>(names.size()));
  for (const std::string& name : names) PutText(out, name);
  // The sum is worked out before PutU64 appends it, so it covers everything but itself.
  PutU64(out, Fnv1a64(out));
  return out;
}

std::optional<std::vector<std::string>> DecodeRestoreJournal(std::span<const std::uint8_t> bytes) {
  // The least is 24 bytes, a journal of no names: 8 of magic, 4 of version, 4 of count and 8 of
  // checksum.
  if (bytes.size() < kMagic.size() + 16 || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
    return std::nullopt;
  const auto body = bytes.first(bytes.size() - 8);
  ByteReader sum{bytes.last(8)};
  if (sum.Number(8) != Fnv1a64(body)) return std::nullopt;
  ByteReader in{body, kMagic.size()};
  if (in.Number(4) != kVersion) return std::nullopt;
  std::vector<std::string> names;
  const std::uint64_t count = in.Number(4);
  // in.ok ends the loop once a read fails, whatever count claims. Each name is checked because
  // MoveStaged uses it as a path.
  for (std::uint64_t i = 0; in.ok && i < count; ++i) {
    names.push_back(in.Text());
    if (!IsValidDosName(names.back())) return std::nullopt;
  }
  if (!in.ok || in.pos != body.size()) return std::nullopt;
  return names;
}

[[noreturn]] void NotBegun(const std::string& line) { throw RestoreNotBegun{line}; }

// The staged copy: the backup's bytes, checked again as they are copied,
// with the owner, group and mode the restore gives back.
void Stage(const RestoreItem& item, const Descriptor& backup, const Descriptor& staging,
           RunNotes& notes) {
  struct stat st {};
  const Descriptor from = OpenBackedUp(backup, item.name, st);
  if (!from) NotBegun("the backup's " + item.name + " cannot be read: " + Reason(errno));
  // O_EXCL makes two items that lead to one target fail here, before anything is moved. The file
  // stays 0600 until its mode is set as the last step.
  const Descriptor to =
      OpenBelow(staging, item.target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (!to) NotBegun("the staged " + item.target + " cannot be made: " + Reason(errno));
  const std::optional<std::uint64_t> sum =
      Checksum(from, [&](std::span<const std::uint8_t> piece, std::uint64_t offset) {
        return WriteAllAt(to, piece, offset);
      });
  if (!sum) NotBegun("the staged " + item.target + " cannot be written: " + Reason(errno));
  // The plan's checksum came from an earlier read, and the file may have changed in between.
  if (*sum != item.checksum) NotBegun("the backup's " + item.name + " changed while it was read");
  // Never a mode that lets anyone write it, nor set-id bits.
  mode_t mode = 0666 & ~0002;
  if (item.recorded) {
    // Drops the set-id bits and write for others: 04755 becomes 0755, and 0666 becomes 0664.
    mode = item.recorded->mode & 0775;
    if (!ChangeOwner(to, item.recorded->owner, item.recorded->group) &&
        !ChangeOwner(to, static_cast<uid_t>(-1), item.recorded->group)) {
      struct stat made {};
      StatOf(to, made);
      AddResetNote(notes, item.target + " goes back as " + std::to_string(made.st_uid) + ":" +
                              std::to_string(made.st_gid) + ", not " +
                              std::to_string(item.recorded->owner) + ":" +
                              std::to_string(item.recorded->group) + " as the reset found it");
    }
  } else {
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022, the
    // 0664 above becomes 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  if (!ChangeMode(to, mode))
    NotBegun("the staged " + item.target + " cannot be given its mode: " + Reason(errno));
}

// Moves each staged file to its name (done already where it is gone),
// then the flush, the journal gone, the staging folder gone.
std::size_t MoveStaged(const Descriptor& root, const std::vector<std::string>& names) {
  const Descriptor staging = OpenBackupFolder(root, kStaging, false);
  std::size_t left = 0;
  for (const std::string& name : names) {
    if (!staging) break;
    // Counts only the moves made now: of three names with one moved before the cut, the next run
    // returns 2. A throw leaves the journal in place, so the rest can still be finished.
    if (RenameOutOf(staging, name, name)) {
      ++left;
    } else if (errno != ENOENT) {
      throw RuntimeError(errno == EACCES || errno == EPERM ? kErrorAccessDenied : kErrorWriteFailed,
                         "rename " + name);
    }
  }
  // The renames must be durable before the journal goes. Otherwise a power loss could keep its
  // removal but lose a rename, with nothing left to finish it from.
  if (!FlushFileSystem()) throw RuntimeError(kErrorWriteFailed, "write " + kJournal);
  // Empty by now; gone before the journal, so no later run takes it for
  // the leftover of a restore that never began.
  RemoveBackupFolder(root, kStaging);
  if (!UnlinkAt(kJournal)) throw RuntimeError(kErrorWriteFailed, "delete " + kJournal);
  FlushDirectory();
  return left;
}

}  // namespace

std::optional<RestorePlan> PlanRestore(const std::string& folderName) {
  // The name becomes a path below the backup root, and the fixed form admits no slash or "..".
  if (!IsBackupFolderName(folderName)) return std::nullopt;
  const Descriptor root = OpenBackupRoot(false);
  if (!root) return std::nullopt;
  const Descriptor folder = OpenBackupFolder(root, folderName, false);
  if (!folder) return std::nullopt;
  RestorePlan plan;
  plan.folder = folderName;
  bool present = false, torn = false;
  const std::optional<Manifest> manifest = ReadManifest(folder, present, torn);
  // Neither branch below runs for a torn manifest, so the plan holds this problem and no items.
  if (torn) plan.problems.push_back("its manifest cannot be read: it is not a whole backup");
  plan.manifest = manifest.has_value();
  std::vector<RestoreItem> items;
  if (manifest) {
    for (const ManifestEntry& entry : manifest->entries) {
      RestoreItem item;
      item.name = entry.name;
      item.recorded = entry;
      if (entry.link) {
        item.what = RestoreWhat::NotPutBack;
        item.why = entry.name + " was a link; it is not put back";
      }
      items.push_back(std::move(item));
    }
  } else if (!present) {
    // An older release's backup: every file it holds, by name and bytes.
    if (const std::optional<std::vector<std::string>> names = ListBelow(folder))
      for (const std::string& name : *names)
        if (IsValidDosName(name)) {
          RestoreItem item;
          item.name = name;
          items.push_back(std::move(item));
        }
    std::sort(items.begin(), items.end(),
              [](const RestoreItem& a, const RestoreItem& b) { return a.name < b.name; });
  }
  const auto entries = EntriesByName();
  for (RestoreItem& item : items) {
    item.target = TargetFor(entries, item.name);
    if (item.what == RestoreWhat::NotPutBack) {
      plan.items.push_back(std::move(item));
      continue;
    }
    struct stat st {};
    const Descriptor file = OpenBackedUp(folder, item.name, st);
    // Only a deleted file may be absent. The copy of a rewritten file is made before the reset
    // changes anything, so without it the backup is not whole.
    if (!file && errno == ENOENT && item.recorded &&
        item.recorded->action == BackupAction::Deleted) {
      // Its step was skipped: the file had been replaced since the plan.
      item.what = RestoreWhat::NotPutBack;
      item.why = item.name + " is not in the backup (the reset left it alone); not put back";
      plan.items.push_back(std::move(item));
      continue;
    }
    const std::optional<std::uint64_t> sum = file ? Checksum(file) : std::nullopt;
    if (!sum) {
      plan.problems.push_back(item.name +
                              " in the backup is missing or not an ordinary file "
                              "of one link");
      continue;
    }
    item.size = static_cast<std::uint64_t>(st.st_size);
    item.checksum = *sum;
    // Added before Judge has its say, so files that turn out to be AlreadyThere are counted as
    // well.
    plan.bytes += item.size;
    // A mismatch is a problem, not a conflict: force cannot make the backup's own bytes right.
    if (item.recorded && item.recorded->checksum && *item.recorded->checksum != *sum) {
      plan.problems.push_back(item.name + " in the backup is not what the manifest says");
      continue;
    }
    Judge(item, plan.problems);
    plan.items.push_back(std::move(item));
  }
  return plan;
}

std::vector<std::string> RestoreRefusals(const RestorePlan& plan, bool force) {
  std::vector<std::string> lines = plan.problems;
  if (!force)
    for (const RestoreItem& item : plan.items)
      if (item.what == RestoreWhat::Conflict)
        lines.push_back(item.why + " (--force overwrites it)");
  return lines;
}

void CarryOutRestore(const RestorePlan& plan, bool force, RunNotes& notes,
                     const std::function<void(const RestoreItem&)>& told) {
  // These point into plan.items, so the plan must stay unchanged until the last told call.
  std::vector<const RestoreItem*> putBack;
  for (const RestoreItem& item : plan.items)
    if (item.what == RestoreWhat::PutBack || (force && item.what == RestoreWhat::Conflict))
      putBack.push_back(&item);
  if (putBack.empty()) return;
  const Descriptor root = OpenBackupRoot(false);
  const Descriptor backup = root ? OpenBackupFolder(root, plan.folder, false) : Descriptor();
  if (!backup) NotBegun("the backup cannot be opened: " + Reason(errno));
  std::vector<std::string> names;
  bool journalMade = false;
  try {
    RemoveBackupFolder(root, kStaging);  // what a run cut short left, should it still be there
    // The last argument asks for a new folder and refuses one already there, so it holds this
    // run's files alone.
    const Descriptor staging = OpenBackupFolder(root, kStaging, true, true);
    if (!staging) NotBegun("the staging folder cannot be made: " + Reason(errno));
    for (const RestoreItem* item : putBack) {
      Stage(*item, backup, staging, notes);
      names.push_back(item->target);
    }
    const std::vector<std::uint8_t> encoded = EncodeRestoreJournal(names);
    const Descriptor journal = OpenAt(kJournal, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (!journal) NotBegun("the restore's journal cannot be made: " + Reason(errno));
    // Set only once this run has created the journal; O_EXCL fails on an existing one, which the
    // cleanup must then not remove.
    journalMade = true;
    if (!WriteAllAt(journal, encoded, 0))
      NotBegun("the restore's journal cannot be written: " + Reason(errno));
    // Every staged file and the journal durable at once: the restore is decided.
    if (!FlushFileSystem()) NotBegun("the restore's journal cannot be flushed: " + Reason(errno));
  } catch (...) {
    // The journal goes first. Stopped between the two, the next run finds a staging folder without
    // a journal and clears it; the other way round it would find a journal whose files are gone.
    if (journalMade) UnlinkAt(kJournal);
    RemoveBackupFolder(root, kStaging);
    throw;
  }
  // Outside the try on purpose of order: some files may already have moved, and the cleanup above
  // would destroy the staged rest.
  MoveStaged(root, names);
  if (told)
    for (const RestoreItem* item : putBack) told(*item);
}

std::optional<std::size_t> FinishInterruptedRestore(RunNotes& notes) {
  const Descriptor journal = OpenAt(kJournal, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!journal) {
    if (errno != ENOENT) {
      AddResetNote(notes, kJournal + " cannot be read; left alone");
      return std::nullopt;
    }
    // Cut short before it was decided: the staged files go.
    const Descriptor root = OpenBackupRoot(false);
    // Without a journal nothing was moved, so the staged copies can go and the backup itself is
    // untouched.
    if (root && OpenBackupFolder(root, kStaging, false)) {
      RemoveBackupFolder(root, kStaging);
      AddResetNote(notes, "removed " + kRoot + "/" + kStaging + ", a restore cut short before it began");
    }
    return std::nullopt;
  }
  struct stat st {};
  std::vector<std::uint8_t> bytes;
  // The mark is compared only as far as the file reaches: a journal cut after "STU", or an empty
  // one, still counts as this utility's and is handled as torn below.
  if (!StatOf(journal, st) || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
      st.st_uid != ::geteuid() || !ReadUpTo(journal, bytes, 1 << 20) ||
      !std::equal(kMagic.begin(), kMagic.begin() + std::min(bytes.size(), kMagic.size()),
                  bytes.begin())) {
    AddResetNote(notes, kJournal + " is not this utility's own; left alone");
    return std::nullopt;
  }
  const Descriptor root = OpenBackupRoot(false);
  const std::optional<std::vector<std::string>> names = DecodeRestoreJournal(bytes);
  if (!names) {
    // Torn before its flush: the restore never began.
    UnlinkAt(kJournal);
    if (root) RemoveBackupFolder(root, kStaging);
    FlushDirectory();
    return std::nullopt;
  }
  // Thrown with the journal still in place, so a later run can try again.
  if (!root) throw RuntimeError(kErrorAccessDenied, "open " + kRoot);
  const std::size_t left = MoveStaged(root, *names);
  AddResetNote(notes, "finished an interrupted restore (" + std::to_string(left) + " files were left)");
  return left;
}
