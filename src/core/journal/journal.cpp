#include "core/journal/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "core/text/byte_codec.h"
#include "core/files/dos_names.h"
#include "core/files/file_rules.h"
#include "core/journal/journal_recovery.h"
#include "core/files/runtime_error.h"
#include "core/files/system_calls.h"
#include "core/record/team_record.h"

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'S', 'T', 'U', 'M', 'P', 'J', 'N', '2'};
// The first format, which kept no base: never replayed, left for the sysop.
constexpr std::array<std::uint8_t, 8> kFirstMagic = {'S', 'T', 'U', 'M', 'P', 'J', 'N', 'L'};
constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::string_view kCreatingSuffix = ".creating";
// Far more than a save of 16 records with its base; a longer file is none
// of ours, and is not read whole.
constexpr std::size_t kMostJournalBytes = 64u << 20;
static_assert(kMostTeamBytes == kMaxSquad * kTeamRecordSize);
static_assert(kMostSavedLength >= kMostTeamBytes && kMostSavedLength >= kMostSettingsBytes);

void PutExtents(std::vector<std::uint8_t>& out, const std::vector<JournalExtent>& extents) {
  PutU32(out, static_cast<std::uint32_t>(extents.size()));
  for (const JournalExtent& extent : extents) {
    PutU64(out, extent.offset);
    PutU64(out, extent.bytes.size());
    out.insert(out.end(), extent.bytes.begin(), extent.bytes.end());
  }
}

// Extents that lie within length; false for any that does not.
bool ReadExtents(ByteReader& in, std::uint64_t length, std::vector<JournalExtent>& out) {
  const std::uint64_t count = in.Number(4);
  for (std::uint64_t i = 0; in.ok && i < count; ++i) {
    JournalExtent extent;
    extent.offset = in.Number(8);
    const auto data = in.Take(in.Number(8));
    if (extent.offset > length || data.size() > length - extent.offset) return false;
    extent.bytes.assign(data.begin(), data.end());
    out.push_back(std::move(extent));
  }
  return in.ok;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Unlike DirectoryTakesWrites, also asks the kernel: a journal is a real new file.
bool MayCreateJournalHere() { return DirectoryTakesWrites() && AccessAt(".", W_OK); }

bool IsOrdinaryTarget(const std::string& name) {
  struct stat st {};
  return IsSettingsFileName(name) ? LeadsToUsableFile(name)
                                  : StatAt(name, st) && S_ISREG(st.st_mode);
}

// A linked CONFIG.PVL or SYSTEM.PVL is written through; the journal still
// sits here, named after the entry.
Descriptor OpenWritable(const std::string& name) { return OpenOrdinaryFile(name, O_RDWR); }

FileReader ReaderOf(const Descriptor& file) {
  return [&file](std::uint64_t offset, std::size_t size) {
    std::vector<std::uint8_t> bytes;
    if (!ReadAt(file, offset, size, bytes))
      throw RuntimeError(kErrorReadPastEnd, "read " + file.name);
    return bytes;
  };
}

bool SameExtents(const std::vector<JournalExtent>& a, const std::vector<JournalExtent>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const JournalExtent& x, const JournalExtent& y) {
                      return x.offset == y.offset && x.bytes == y.bytes;
                    });
}

// Whether the file holds the base of expected now: its length and the bytes
// under each extent. Unreadable counts as not.
bool HoldsBase(const Descriptor& file, const JournalWrite& expected) {
  struct stat st {};
  if (!StatOf(file, st)) return false;
  JournalWrite now = expected;
  try {
    RecordBase(now, static_cast<std::uint64_t>(st.st_size), ReaderOf(file));
  } catch (const RuntimeError&) {
    return false;
  }
  return now.oldLength == expected.oldLength && SameExtents(now.base, expected.base);
}

enum class Applied { Written, Failed, BaseGone };

// The extents, the length, the flush, under an exclusive lock; Failed with
// errno set on the first failure. With a base, only where the file still
// holds it: the last look before the write, nothing slow between them.
Applied ApplyToFile(const Descriptor& file, const std::vector<JournalExtent>& writes,
                    std::optional<std::uint64_t> length, const JournalWrite* base = nullptr) {
  const FileLock lock(file, LOCK_EX);
  if (base && !HoldsBase(file, *base)) return Applied::BaseGone;
  for (const JournalExtent& extent : writes)
    if (!WriteAllAt(file, extent.bytes, extent.offset)) return Applied::Failed;
  return (!length || Truncate(file, *length)) && Flush(file) ? Applied::Written : Applied::Failed;
}

[[noreturn]] void WriteFailed(const std::string& name) {
  throw RuntimeError(kErrorWriteFailed, "write " + name);
}

// ".NAME" + suffix for a DOS name NAME.
bool IsHiddenName(std::string_view name, std::string_view suffix) {
  return name.size() > 1 + suffix.size() && name[0] == '.' &&
         name.substr(name.size() - suffix.size()) == suffix &&
         IsValidDosName(name.substr(1, name.size() - 1 - suffix.size()));
}

bool IsJournalName(std::string_view name) { return IsHiddenName(name, kJournalSuffix); }

// A creation's leftover, removed when it is plainly ours.
void RemoveLeftover(const std::string& name, RecoveryReport& report) {
  struct stat st {};
  if (!StatAt(name, st) || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid())
    return;
  if (UnlinkAt(name))
    report.notes.push_back("stumpmaint: removed " + name + ", left by a creation cut short");
}

std::string FileOfJournal(std::string_view journalName) {
  return std::string(journalName.substr(1, journalName.size() - 1 - kJournalSuffix.size()));
}

// What a journal of the directory is to us.
enum class JournalState {
  NotOurs,    // no magic: somebody else's file, never touched
  LeftAlone,  // ours by name and magic, but not to be used: named, kept
  Torn,       // cut short while written (the file untouched): removed
  Usable,
};

struct JournalLook {
  JournalState state = JournalState::NotOurs;
  std::string why;  // LeftAlone: the end of the line naming it
  JournalWrite write;
  struct stat st {};
};

// The rules a journal must meet before it is replayed or read through: an
// ordinary file of one link, the acting user's; of this format; naming its
// own file; lengths a save of ours records.
JournalLook LookAtJournal(const std::string& journalName) {
  JournalLook look;
  const Descriptor journal = OpenAt(journalName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!journal) {
    struct stat st {};
    if (StatAt(journalName, st) && !S_ISDIR(st.st_mode)) {
      look.state = JournalState::LeftAlone;
      look.why = "it is not an ordinary file";
    }
    return look;
  }
  std::vector<std::uint8_t> bytes;
  if (!StatOf(journal, look.st) || !ReadUpTo(journal, bytes, kMostJournalBytes + 1)) return look;
  const bool ours = StartsWith(bytes, kMagic), first = StartsWith(bytes, kFirstMagic);
  if (!ours && !first) {
    // A journal that a crash cut before its magic was whole: empty, or
    // short of it, and ours as any journal must be. Anything else is
    // another program's.
    if (bytes.size() < kMagic.size() && S_ISREG(look.st.st_mode) && look.st.st_nlink == 1 &&
        look.st.st_uid == ::geteuid() && std::equal(bytes.begin(), bytes.end(), kMagic.begin()))
      look.state = JournalState::Torn;
    return look;
  }
  look.state = JournalState::LeftAlone;
  if (!S_ISREG(look.st.st_mode) || look.st.st_nlink != 1 || look.st.st_uid != ::geteuid()) {
    look.why = "it is not an ordinary file of one link that belongs to this user";
    return look;
  }
  if (first) {
    look.why =
        "it is of the first journal format, which recovery cannot check against the "
        "game's writes (see the README)";
    return look;
  }
  if (bytes.size() > kMostJournalBytes) {
    look.why = "it is too long";
    return look;
  }
  const std::optional<JournalWrite> write = DecodeJournal(bytes);
  if (!write) {
    look.state = JournalState::Torn;
    return look;
  }
  const std::string fileName = FileOfJournal(journalName);
  if (write->fileName != fileName) {
    look.why = "it names another file";
    return look;
  }
  if (!JournalLengthsFit(write->oldLength, write->newLength)) {
    look.why = "its lengths are not those of a save of " + fileName;
    return look;
  }
  look.state = JournalState::Usable;
  look.write = *write;
  return look;
}

void Note(RecoveryReport& report, const std::string& line) { report.notes.push_back(line); }

void RecoverOne(const std::string& journalName, RecoveryReport& report) {
  const std::string fileName = FileOfJournal(journalName);
  Descriptor file;
  struct stat st {};
  if (IsOrdinaryTarget(fileName)) file = OpenWritable(fileName);
  const std::uint64_t fileLength =
      file && StatOf(file, st) ? static_cast<std::uint64_t>(st.st_size) : 0;
  const JournalLook look = LookAtJournal(journalName);
  switch (look.state) {
    case JournalState::NotOurs:
      return;
    case JournalState::LeftAlone:
      report.leftAlone.push_back(journalName);
      Note(report, "stumpmaint: left " + journalName + " alone: " + look.why);
      return;
    case JournalState::Torn:
      report.discarded.push_back(journalName);
      break;
    case JournalState::Usable: {
      if (!file) {
        // The file is gone or is not one we may write: nothing to finish.
        const bool exists = StatAt(fileName, st);
        if (exists) {
          report.leftAlone.push_back(journalName);
          Note(report,
               "stumpmaint: left " + journalName + " alone: " + fileName + " cannot be written");
          return;
        }
        report.discarded.push_back(journalName);
        break;
      }
      const RecoveryPlan plan =
          PlanRecovery(look.write, fileLength, ReaderOf(file), IsSettingsFileName(fileName));
      if (ApplyToFile(file, plan.writes, plan.length) != Applied::Written)
        WriteFailed(fileName);  // the journal stays
      report.replayed.push_back(fileName);
      Note(report, plan.changedSince ? "stumpmaint: an interrupted save of " + fileName +
                                           " was not finished: the file has changed since"
                                     : "stumpmaint: finished an interrupted save of " + fileName);
      break;
    }
  }
  UnlinkAt(journalName);
  FlushDirectory();
}

}  // namespace

std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes, std::uint64_t hash) {
  for (const std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

bool JournalLengthsFit(std::uint64_t oldLength, std::uint64_t newLength) {
  return newLength <= std::max(oldLength, kMostSavedLength);
}

JournalWrite WholeFileWrite(std::string fileName, std::span<const std::uint8_t> bytes) {
  JournalWrite write{std::move(fileName), bytes.size(), {}};
  if (!bytes.empty()) write.extents.push_back({0, {bytes.begin(), bytes.end()}});
  return write;
}

std::string JournalName(std::string_view fileName) {
  return "." + std::string(fileName) + std::string(kJournalSuffix);
}

std::string CreatingName(std::string_view fileName) {
  return "." + std::string(fileName) + std::string(kCreatingSuffix);
}

std::vector<std::uint8_t> EncodeJournal(const JournalWrite& write) {
  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  PutText(out, write.fileName);
  PutU64(out, write.newLength);
  PutExtents(out, write.extents);
  PutU64(out, write.oldLength);
  PutExtents(out, write.base);
  PutU64(out, Fnv1a64(out));
  return out;
}

std::optional<JournalWrite> DecodeJournal(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kMagic.size() + 8 || !StartsWith(bytes, kMagic)) return std::nullopt;
  const auto body = bytes.first(bytes.size() - 8);
  ByteReader sum{bytes.last(8)};
  if (sum.Number(8) != Fnv1a64(body)) return std::nullopt;
  ByteReader in{body, kMagic.size()};
  JournalWrite write;
  write.fileName = in.Text();
  write.newLength = in.Number(8);
  if (!ReadExtents(in, write.newLength, write.extents)) return std::nullopt;
  write.oldLength = in.Number(8);
  if (!ReadExtents(in, write.oldLength, write.base)) return std::nullopt;
  if (!in.ok || in.pos != body.size()) return std::nullopt;
  return write;
}

JournalWrite WithBase(JournalWrite write, std::span<const std::uint8_t> old) {
  RecordBase(write, old.size(), [old](std::uint64_t offset, std::size_t size) {
    const auto from = std::min<std::uint64_t>(offset, old.size());
    const auto n = std::min<std::uint64_t>(size, old.size() - from);
    return std::vector<std::uint8_t>(old.begin() + static_cast<std::ptrdiff_t>(from),
                                     old.begin() + static_cast<std::ptrdiff_t>(from + n));
  });
  return write;
}

bool DirectoryTakesWrites() {
  struct stat st {};
  return StatAt(".", st) && !ReadOnlyMode(st);
}

namespace {

// WriteThroughJournal; with expected (the base the caller's bytes were
// worked out from), false where the file no longer holds it, nothing
// written and no journal left.
bool Journalled(const JournalWrite& request, bool create, const JournalWrite* expected) {
  const std::string& name = request.fileName;
  if (!IsValidDosName(name)) throw RuntimeError(kErrorAccessDenied, "open " + name);
  const std::string journalName = JournalName(name);
  struct stat st {};
  if (StatAt(journalName, st)) {
    RecoveryReport ignored;  // recovery at the start of the run has told it
    RecoverOne(journalName, ignored);
  }

  Descriptor file = OpenWritable(name);
  const bool missing = !file && errno == ENOENT && !StatAt(name, st);
  if (!file && !missing) throw RuntimeError(kErrorAccessDenied, "open " + name);
  if (missing && !create) throw RuntimeError(kErrorFileNotFound, "write " + name);

  JournalWrite write = request;
  if (file) {
    const FileLock lock(file, LOCK_SH);
    if (!StatOf(file, st)) WriteFailed(name);
    RecordBase(write, static_cast<std::uint64_t>(st.st_size), ReaderOf(file));
    if (expected && (write.oldLength != expected->oldLength ||
                     !SameExtents(write.base, expected->base)))
      return false;
  }
  if (!JournalLengthsFit(write.oldLength, write.newLength)) WriteFailed(name);

  const bool mayJournal = MayCreateJournalHere();
  // O_EXCL: a journal left alone above stays as it is, and a save never
  // writes through an entry it did not create.
  const Descriptor journal =
      mayJournal ? OpenAt(journalName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600)
                 : Descriptor();
  if (!journal) {
    if (mayJournal && errno == EEXIST) throw RuntimeError(kErrorAccessDenied, "open " + name);
    if (mayJournal && errno != EACCES && errno != EPERM && errno != EROFS) WriteFailed(name);
    // The directory takes no new file: straight into the file, as DOS did.
    if (missing) throw RuntimeError(kErrorAccessDenied, "create " + name);
    const Applied applied = ApplyToFile(file, write.extents, write.newLength, expected);
    if (applied == Applied::Failed) WriteFailed(name);
    return applied == Applied::Written;
  }
  const bool journalled =
      WriteAllAt(journal, EncodeJournal(write), 0) && Flush(journal) && FlushDirectory();
  if (missing && journalled) file = OpenAt(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (!journalled || !file) {
    const int cause = errno;  // the write's, not the cleanup's
    UnlinkAt(journalName);
    errno = cause;
    WriteFailed(name);
  }

  // The base looked at again under the lock, after the journal's flushes:
  // a game write before this look is seen, so the window where one is
  // lost is that of the write alone.
  const Applied applied =
      ApplyToFile(file, write.extents, write.newLength, missing ? nullptr : expected);
  if (applied == Applied::Failed) WriteFailed(name);

  // A journal that stayed would be replayed over whatever the game writes
  // next; one that cannot be removed is emptied, which recovery discards.
  // Unflushed, the unlink of a journal whose base is gone may be undone by
  // a crash: recovery then finds the game's bytes, not the base, and
  // leaves them.
  if (!UnlinkAt(journalName)) {
    if (!Truncate(journal, 0) || !Flush(journal)) WriteFailed(name);
    return applied == Applied::Written;
  }
  if (applied == Applied::Written) FlushDirectory();
  return applied == Applied::Written;
}

}  // namespace

void WriteThroughJournal(const JournalWrite& request, bool create) {
  Journalled(request, create, nullptr);
}

bool WriteOverBase(const JournalWrite& write, std::span<const std::uint8_t> old) {
  const JournalWrite expected = WithBase(write, old);
  return Journalled(write, false, &expected);
}

JournalWrite ChangesBetween(std::string fileName, std::span<const std::uint8_t> old,
                            std::span<const std::uint8_t> fresh, std::size_t blockSize) {
  JournalWrite write{std::move(fileName), fresh.size(), {}};
  bool extending = false;
  for (std::size_t at = 0; at < fresh.size(); at += blockSize) {
    const std::size_t size = std::min(blockSize, fresh.size() - at);
    const auto block = fresh.subspan(at, size);
    const bool same =
        at + size <= old.size() &&
        std::equal(block.begin(), block.end(), old.begin() + static_cast<std::ptrdiff_t>(at));
    if (same) {
      extending = false;
      continue;
    }
    if (!extending) write.extents.push_back({at, {}});
    write.extents.back().bytes.insert(write.extents.back().bytes.end(), block.begin(), block.end());
    extending = true;
  }
  return write;
}

RecoveryReport RecoverJournals() {
  RecoveryReport report;
  // Only the few names wanted are copied from the listing, which a
  // removal changes: the leftovers go once it is read.
  std::vector<std::string> journals, leftovers;
  if (const DirectoryListing* entries = ListEntries())
    for (const DirectoryEntry entry : *entries) {
      if (IsJournalName(entry.name)) journals.emplace_back(entry.name);
      if (IsHiddenName(entry.name, kCreatingSuffix)) leftovers.emplace_back(entry.name);
    }
  for (const std::string& name : leftovers) RemoveLeftover(name, report);
  std::sort(journals.begin(), journals.end());
  for (const std::string& journal : journals) {
    struct stat st {};
    // A directory so named is none of ours.
    if (StatAt(journal, st) && !S_ISDIR(st.st_mode)) RecoverOne(journal, report);
  }
  return report;
}

RecoveryReport RecoverJournalsOf(const std::vector<std::string>& realNames) {
  RecoveryReport report;
  for (const std::string& name : realNames) {
    const std::string journal = JournalName(name);
    struct stat st {};
    if (StatAt(journal, st) && !S_ISDIR(st.st_mode)) RecoverOne(journal, report);
  }
  return report;
}

namespace {

Descriptor OpenToRead(const std::string& fileName, struct stat* seen = nullptr) {
  Descriptor file = OpenOrdinaryFile(fileName, O_RDONLY, seen);
  if (!file && errno == ENOENT) throw RuntimeError(kErrorFileNotFound, "open " + fileName);
  if (!file) throw RuntimeError(kErrorAccessDenied, "open " + fileName);
  return file;
}

PendingView& Pending() {
  static PendingView view;
  return view;
}

// A reset cut short is shown finished, as the next writing run will leave it.
std::vector<std::uint8_t> AsTheNextRunLeaves(const std::string& fileName,
                                             std::vector<std::uint8_t> bytes) {
  if (!Pending().leaves) return bytes;
  std::optional<std::vector<std::uint8_t>> leaves = Pending().leaves(fileName, std::move(bytes));
  if (!leaves) throw RuntimeError(kErrorFileNotFound, "open " + fileName);
  return std::move(*leaves);
}

}  // namespace

void SetPendingView(PendingView view) { Pending() = std::move(view); }

bool PendingDeletes(std::string_view name) { return Pending().deletes && Pending().deletes(name); }

std::vector<std::uint8_t> ReadWithoutJournal(const std::string& fileName, std::size_t maxBytes) {
  struct stat st {};
  const Descriptor file = OpenToRead(fileName, &st);
  // The close releases the lock: no call to unlock it.
  Lock(file, LOCK_SH);
  // Up to the length the open saw, so that one read takes it all.
  std::vector<std::uint8_t> bytes;
  if (!ReadUpTo(file, bytes, std::min<std::uint64_t>(maxBytes, static_cast<std::uint64_t>(st.st_size))))
    throw RuntimeError(kErrorReadPastEnd, "read " + fileName);
  return AsTheNextRunLeaves(fileName, std::move(bytes));
}

std::vector<std::uint8_t> ReadThroughJournal(const std::string& fileName, std::uint64_t* length,
                                             std::size_t maxBytes) {
  maxBytes = std::min<std::size_t>(maxBytes, kMostTeamBytes);
  const Descriptor file = OpenToRead(fileName);

  // The journal first: one that is still there, the same one, once the file
  // has been read under the lock (a save unlocks before it removes its
  // journal) belongs to bytes not yet or not wholly in the file.
  // The length is taken under the lock too, so that it is the length of
  // the bytes read.
  const std::string journalName = JournalName(fileName);
  std::uint64_t fileLength = 0;
  std::vector<std::uint8_t> bytes;
  bool read = false;
  std::optional<RecoveryPlan> plan;
  {
    const FileLock lock(file, LOCK_SH);
    struct stat st {};
    if (!StatOf(file, st)) throw RuntimeError(kErrorReadPastEnd, "read " + fileName);
    fileLength = static_cast<std::uint64_t>(st.st_size);
    const JournalLook look = LookAtJournal(journalName);
    read = ReadUpTo(file, bytes, std::min<std::uint64_t>(maxBytes, fileLength));
    struct stat after {};
    if (read && look.state == JournalState::Usable && StatAt(journalName, after) &&
        after.st_ino == look.st.st_ino && after.st_dev == look.st.st_dev)
      plan = PlanRecovery(look.write, fileLength, ReaderOf(file), IsSettingsFileName(fileName));
  }
  if (!read) throw RuntimeError(kErrorReadPastEnd, "read " + fileName);
  if (length) *length = plan && plan->length ? *plan->length : fileLength;
  if (plan) bytes = Recovered(std::move(bytes), *plan, maxBytes);
  return AsTheNextRunLeaves(fileName, std::move(bytes));
}
