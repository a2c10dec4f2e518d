/*
 * Changes a file in place under a redo journal: the changed extents and final length are made
 * durable in a hidden sibling before the file itself is touched. A write encodes and flushes the
 * journal, applies the extents under an exclusive lock, then removes the journal. A journal found
 * later is decoded and applied again, or discarded if it does not check out, both by the recovery
 * pass and before a new write to the same file. Readers change nothing on disk and lay a pending
 * journal over the bytes they read.
 */
#include "core/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "core/dos_names.h"
#include "core/file_rules.h"
#include "core/reset_journal.h"
#include "core/runtime_error.h"
#include "core/system_calls.h"

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'S', 'T', 'U', 'M', 'P', 'J', 'N', 'L'};
constexpr std::string_view kJournalSuffix = ".journal";

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Least significant byte first, whatever the host's order: 0x01020304 goes out as 04 03 02 01.
  // Cursor::Number reads it back the same way.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Bounds-checked reading of a journal that may be torn or garbage.
struct Cursor {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
  bool ok = true;
  std::span<const std::uint8_t> Take(std::uint64_t n) {
    // pos never passes the end, so the subtraction cannot wrap even for a huge n. One failure
    // sticks: later calls return empty parts, and callers may check ok once at the end.
    if (!ok || n > bytes.size() - pos) {
      ok = false;
      return {};
    }
    const auto part = bytes.subspan(pos, static_cast<std::size_t>(n));
    pos += static_cast<std::size_t>(n);
    return part;
  }
  // Gives 0 once a read has failed, so a length taken from a torn journal asks for no bytes. size
  // may be at most 8.
  std::uint64_t Number(int size) {
    std::uint64_t v = 0;
    const auto part = Take(static_cast<std::uint64_t>(size));
    for (std::size_t i = 0; i < part.size(); ++i) v |= std::uint64_t{part[i]} << (8 * i);
    return v;
  }
};

// The read-only rule, and the permission as the kernel grants it.
bool DirectoryTakesNewFiles() { return DirectoryTakesWrites() && AccessAt(".", W_OK); }

// Only a settings file may be reached through a link; another name must itself be a regular file.
bool IsOrdinaryTarget(const std::string& name) {
  struct stat st {};
  return IsSettingsFileName(name) ? LeadsToUsableFile(name) : StatAt(name, st) && S_ISREG(st.st_mode);
}

// A linked CONFIG.PVL or SYSTEM.PVL is written through; the journal still
// sits here, named after the entry.
Descriptor OpenWritable(const std::string& name) { return OpenOrdinaryFile(name, O_RDWR); }

// The extents, the length, the flush, under an exclusive lock; false with
// errno set on the first failure.
bool ApplyToFile(const Descriptor& file, const JournalWrite& write) {
  // Extents carry absolute offsets and the length is absolute too, so applying the same write
  // twice, or over a half-finished attempt, ends in the same bytes. Replay depends on this.
  const FileLock lock(file, LOCK_EX);
  for (const JournalExtent& extent : write.extents)
    if (!WriteAllAt(file, extent.bytes, extent.offset)) return false;
  return Truncate(file, write.newLength) && Flush(file);
}

[[noreturn]] void WriteFailed(const std::string& name) {
  throw RuntimeError(kErrorWriteFailed, "write " + name);
}

// O_NOFOLLOW refuses a link in the journal's place, and O_NONBLOCK keeps a FIFO of that name from
// hanging the open. st is filled before decoding, so it may be set although the result is empty.
std::optional<JournalWrite> ReadJournal(const std::string& journalName, struct stat* st = nullptr) {
  const Descriptor journal = OpenAt(journalName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!journal) return std::nullopt;
  struct stat own {};
  if (!StatOf(journal, own) || !S_ISREG(own.st_mode)) return std::nullopt;
  if (st) *st = own;
  std::vector<std::uint8_t> bytes;
  if (!ReadUpTo(journal, bytes, SIZE_MAX)) return std::nullopt;
  return DecodeJournal(bytes);
}

// The length test demands at least one character between the dot and the suffix, which
// FileOfJournal's arithmetic relies on: ".A.journal" passes, "..journal" does not.
bool IsJournalName(std::string_view name) {
  // The complete reset's journal is finished by its own recovery.
  return name.size() > 1 + kJournalSuffix.size() && name[0] == '.' &&
         name.substr(name.size() - kJournalSuffix.size()) == kJournalSuffix &&
         name != kResetJournalName;
}

// ".TEAM.DAT.journal" has 17 characters, so 17 - 1 - 8 = 8 are kept from index 1: "TEAM.DAT".
std::string FileOfJournal(std::string_view journalName) {
  return std::string(journalName.substr(1, journalName.size() - 1 - kJournalSuffix.size()));
}

void RecoverOne(const std::string& journalName, RecoveryReport& report) {
  const std::string fileName = FileOfJournal(journalName);
  const std::optional<JournalWrite> journal = ReadJournal(journalName);
  bool replayed = false;
  // The name stored inside must match the one in the journal's own file name, so a renamed or
  // copied journal is not applied to another file.
  if (journal && journal->fileName == fileName && IsValidDosName(fileName) &&
      IsOrdinaryTarget(fileName)) {
    const Descriptor file = OpenWritable(fileName);
    if (file) {
      if (!ApplyToFile(file, *journal)) WriteFailed(fileName);  // the journal stays
      replayed = true;
    }
  }
  (replayed ? report.replayed : report.discarded).push_back(replayed ? fileName : journalName);
  // Reached only after ApplyToFile has flushed the target, or when nothing was replayed; removing
  // the journal sooner would lose the only full copy of the change.
  UnlinkAt(journalName);
  FlushDirectory();
}

}  // namespace

// Passing an earlier result as hash continues the sum over a further piece.
std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes, std::uint64_t hash) {
  for (const std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string JournalName(std::string_view fileName) {
  return "." + std::string(fileName) + std::string(kJournalSuffix);
}

// Layout: magic, name length and name, new length, extent count, then offset, size and bytes per
// extent, and last the checksum. One 4-byte extent for "TEAM.DAT" makes 60 bytes. DecodeJournal
// must change in step with this.
std::vector<std::uint8_t> EncodeJournal(const JournalWrite& write) {
  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  PutU32(out, static_cast<std::uint32_t>(write.fileName.size()));
  out.insert(out.end(), write.fileName.begin(), write.fileName.end());
  PutU64(out, write.newLength);
  PutU32(out, static_cast<std::uint32_t>(write.extents.size()));
  for (const JournalExtent& extent : write.extents) {
    PutU64(out, extent.offset);
    PutU64(out, extent.bytes.size());
    out.insert(out.end(), extent.bytes.begin(), extent.bytes.end());
  }
  // The sum is taken before PutU64 appends to out, so it covers everything but itself.
  PutU64(out, Fnv1a64(out));
  return out;
}

std::optional<JournalWrite> DecodeJournal(std::span<const std::uint8_t> bytes) {
  // 16 bytes at least, magic plus checksum; this also keeps the first and last calls below in
  // range.
  if (bytes.size() < kMagic.size() + 8 ||
      !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
    return std::nullopt;
  const auto body = bytes.first(bytes.size() - 8);
  Cursor sum{bytes.last(8)};
  if (sum.Number(8) != Fnv1a64(body)) return std::nullopt;
  Cursor in{body, kMagic.size()};
  JournalWrite write;
  const auto name = in.Take(in.Number(4));
  write.fileName.assign(name.begin(), name.end());
  write.newLength = in.Number(8);
  const std::uint64_t count = in.Number(4);
  // count comes from the file, so the loop also stops at the first failed read.
  for (std::uint64_t i = 0; in.ok && i < count; ++i) {
    JournalExtent extent;
    extent.offset = in.Number(8);
    const auto data = in.Take(in.Number(8));
    // Compared by subtraction because offset plus size could overflow. With length 12 and offset
    // 10, 3 bytes are refused since only 2 fit. Readers copy extents without a further check.
    if (extent.offset > write.newLength || data.size() > write.newLength - extent.offset)
      return std::nullopt;
    extent.bytes.assign(data.begin(), data.end());
    write.extents.push_back(std::move(extent));
  }
  if (!in.ok || in.pos != body.size()) return std::nullopt;
  return write;
}

bool DirectoryTakesWrites() {
  struct stat st {};
  return StatAt(".", st) && !ReadOnlyMode(st);
}

void WriteThroughJournal(const JournalWrite& write, bool create) {
  const std::string& name = write.fileName;
  if (!IsValidDosName(name)) throw RuntimeError(kErrorAccessDenied, "open " + name);
  const std::string journalName = JournalName(name);
  struct stat st {};
  // An earlier unfinished write is settled first; truncating its journal below would leave the
  // file half changed with no way to complete it.
  if (StatAt(journalName, st)) {
    RecoveryReport ignored;
    RecoverOne(journalName, ignored);
  }

  Descriptor file = OpenWritable(name);
  // ENOENT alone is not enough: the name must also have no entry of its own, or creating it would
  // collide with what is there.
  const bool missing = !file && errno == ENOENT && !StatAt(name, st);
  if (!file && !missing) throw RuntimeError(kErrorAccessDenied, "open " + name);
  if (missing && !create) throw RuntimeError(kErrorFileNotFound, "write " + name);

  const bool takesNewFiles = DirectoryTakesNewFiles();
  const Descriptor journal =
      takesNewFiles ? OpenAt(journalName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600)
                    : Descriptor();
  if (!journal) {
    // Only a refusal of permission falls back to the unjournalled write. Other errors, such as a
    // full disk, stop here with the file untouched.
    if (takesNewFiles && errno != EACCES && errno != EPERM && errno != EROFS) WriteFailed(name);
    // The directory takes no new file: straight into the file, as DOS did.
    if (missing) throw RuntimeError(kErrorAccessDenied, "create " + name);
    if (!ApplyToFile(file, write)) WriteFailed(name);
    return;
  }
  // The journal's bytes and then its directory entry must be on disk before the file is created or
  // changed.
  const bool journalled =
      WriteAllAt(journal, EncodeJournal(write), 0) && Flush(journal) && FlushDirectory();
  if (missing && journalled) file = OpenAt(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (!journalled || !file) {
    // The target has not been written yet, so the journal can go.
    UnlinkAt(journalName);
    WriteFailed(name);
  }

  // On failure the journal stays, so recovery can complete the write.
  if (!ApplyToFile(file, write)) WriteFailed(name);

  // A journal that stayed would be replayed over whatever the game writes
  // next; one that cannot be removed is emptied, which recovery discards.
  if (!UnlinkAt(journalName)) {
    // Zero bytes is below DecodeJournal's minimum of 16, so the emptied journal never replays.
    if (!Truncate(journal, 0) || !Flush(journal)) WriteFailed(name);
    return;
  }
  FlushDirectory();
}

// Neighbouring changed blocks merge into one extent: with blocks of 4 and changes in bytes 5 and
// 9, the result is a single extent at offset 4 of 8 bytes. A file that only shrinks yields no
// extents, just the new length. blockSize must not be 0, or the loop never advances.
JournalWrite ChangesBetween(std::string fileName, std::span<const std::uint8_t> old,
                            std::span<const std::uint8_t> fresh, std::size_t blockSize) {
  JournalWrite write{std::move(fileName), fresh.size(), {}};
  bool extending = false;
  for (std::size_t at = 0; at < fresh.size(); at += blockSize) {
    const std::size_t size = std::min(blockSize, fresh.size() - at);
    const auto block = fresh.subspan(at, size);
    // A block reaching past the old end counts as changed, which also keeps the comparison inside
    // old.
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
  std::vector<std::string> journals;
  if (const std::optional<std::vector<std::string>> names = ListDirectory())
    for (const std::string& name : *names)
      if (IsJournalName(name)) journals.push_back(name);
  // Sorting makes the order of replay and report independent of the directory's order.
  std::sort(journals.begin(), journals.end());
  for (const std::string& journal : journals) {
    struct stat st {};
    // A directory so named is none of ours.
    if (StatAt(journal, st) && !S_ISDIR(st.st_mode)) RecoverOne(journal, report);
  }
  return report;
}

std::vector<std::uint8_t> ReadThroughJournal(const std::string& fileName) {
  const Descriptor file = OpenOrdinaryFile(fileName, O_RDONLY);
  if (!file && errno == ENOENT) throw RuntimeError(kErrorFileNotFound, "open " + fileName);
  if (!file) throw RuntimeError(kErrorAccessDenied, "open " + fileName);

  // The journal first: one that is still there, the same one, once the file
  // has been read under the lock (a save unlocks before it removes its
  // journal) belongs to bytes not yet or not wholly in the file.
  const std::string journalName = JournalName(fileName);
  struct stat before {};
  std::optional<JournalWrite> journal = ReadJournal(journalName, &before);
  std::vector<std::uint8_t> bytes;
  bool read = false;
  struct stat after {};
  bool stillPending = false;
  {
    const FileLock lock(file, LOCK_SH);
    read = ReadUpTo(file, bytes, SIZE_MAX);
    // Inode and device together tell whether the name still leads to the journal read earlier, not
    // to a later save's.
    stillPending = journal && StatAt(journalName, after) && after.st_ino == before.st_ino &&
                   after.st_dev == before.st_dev;
  }
  if (!read) throw RuntimeError(kErrorReadPastEnd, "read " + fileName);
  if (stillPending && journal->fileName == fileName) {
    // Resize first: it cuts or zero-extends to the final length, so each extent's copy lands
    // inside the buffer.
    bytes.resize(static_cast<std::size_t>(journal->newLength));
    for (const JournalExtent& extent : journal->extents)
      std::copy(extent.bytes.begin(), extent.bytes.end(),
                bytes.begin() + static_cast<std::ptrdiff_t>(extent.offset));
  }
  // A reset cut short is shown finished, as the next writing run will leave it.
  std::optional<std::vector<std::uint8_t>> leaves = AsPendingResetLeaves(fileName, std::move(bytes));
  if (!leaves) throw RuntimeError(kErrorFileNotFound, "open " + fileName);
  return std::move(*leaves);
}
