#include "core/journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/dos_files.h"
#include "core/fault_points.h"
#include "core/posix_file.h"
#include "core/reset_journal.h"
#include "core/runtime_error.h"

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'S', 'T', 'U', 'M', 'P', 'J', 'N', 'L'};
constexpr std::string_view kJournalSuffix = ".journal";

bool Injected(FaultPoint step) {
  if (!FaultInjected(step)) return false;
  errno = EIO;
  return true;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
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
    if (!ok || n > bytes.size() - pos) {
      ok = false;
      return {};
    }
    const auto part = bytes.subspan(pos, static_cast<std::size_t>(n));
    pos += static_cast<std::size_t>(n);
    return part;
  }
  std::uint64_t Number(int size) {
    std::uint64_t v = 0;
    const auto part = Take(static_cast<std::uint64_t>(size));
    for (std::size_t i = 0; i < part.size(); ++i) v |= std::uint64_t{part[i]} << (8 * i);
    return v;
  }
};

// The read-only rule, and the permission as the system grants it.
bool DirectoryTakesNewFiles() { return DirectoryTakesWrites() && ::access(".", W_OK) == 0; }

bool WriteAllAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> ReadAll(int fd) {
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> chunk{};
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return bytes;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  }
}

// Sysops link CONFIG.PVL and SYSTEM.PVL to shared copies: for those two
// names (and no other) a link to an ordinary file is the file. The journal
// still sits here, named after the entry.
int FollowFlag(const std::string& name) { return IsSettingsFileName(name) ? 0 : O_NOFOLLOW; }

bool IsOrdinaryTarget(const std::string& name) {
  struct stat st {};
  const int got = IsSettingsFileName(name) ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st);
  return got == 0 && S_ISREG(st.st_mode);
}

// An ordinary file we may write, opened without following a link (but as
// above) and without hanging on a FIFO; -1 with errno set otherwise.
int OpenWritable(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDWR | FollowFlag(name) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ReadOnlyMode(st)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

// The extents, the length, the flush, under an exclusive lock; false with
// errno set on the first failure.
bool ApplyToFile(int fd, const JournalWrite& write) {
  const Flock lock(fd, LOCK_EX);
  for (const JournalExtent& extent : write.extents)
    if (Injected(FaultPoint::FileWrite) || !WriteAllAt(fd, extent.bytes, extent.offset))
      return false;
  if (Injected(FaultPoint::FileTruncate) ||
      ::ftruncate(fd, static_cast<off_t>(write.newLength)) != 0)
    return false;
  return !Injected(FaultPoint::FileSync) && ::fsync(fd) == 0;
}

[[noreturn]] void WriteFailed(const std::string& name) {
  throw RuntimeError(kErrorWriteFailed, "write " + name);
}

std::optional<JournalWrite> ReadJournal(const std::string& journalName, struct stat* st = nullptr) {
  const Fd fd(::open(journalName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.fd < 0) return std::nullopt;
  struct stat own {};
  if (::fstat(fd.fd, &own) != 0 || !S_ISREG(own.st_mode)) return std::nullopt;
  if (st) *st = own;
  const auto bytes = ReadAll(fd.fd);
  if (!bytes) return std::nullopt;
  return DecodeJournal(*bytes);
}

bool IsJournalName(std::string_view name) {
  // The complete reset's journal is finished by its own recovery.
  return name.size() > 1 + kJournalSuffix.size() && name[0] == '.' &&
         name.substr(name.size() - kJournalSuffix.size()) == kJournalSuffix &&
         name != kResetJournalName;
}

std::string FileOfJournal(std::string_view journalName) {
  return std::string(journalName.substr(1, journalName.size() - 1 - kJournalSuffix.size()));
}

void RecoverOne(const std::string& journalName, RecoveryReport& report) {
  const std::string fileName = FileOfJournal(journalName);
  const std::optional<JournalWrite> journal = ReadJournal(journalName);
  bool replayed = false;
  if (journal && journal->fileName == fileName && IsValidDosName(fileName) &&
      IsOrdinaryTarget(fileName)) {
    const Fd file(OpenWritable(fileName));
    if (file.fd >= 0) {
      if (!ApplyToFile(file.fd, *journal)) WriteFailed(fileName);  // the journal stays
      replayed = true;
    }
  }
  (replayed ? report.replayed : report.discarded).push_back(replayed ? fileName : journalName);
  ::unlink(journalName.c_str());
  SyncDirectory();
}

}  // namespace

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
  PutU64(out, Fnv1a64(out));
  return out;
}

std::optional<JournalWrite> DecodeJournal(std::span<const std::uint8_t> bytes) {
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
  for (std::uint64_t i = 0; in.ok && i < count; ++i) {
    JournalExtent extent;
    extent.offset = in.Number(8);
    const auto data = in.Take(in.Number(8));
    if (extent.offset > write.newLength || data.size() > write.newLength - extent.offset)
      return std::nullopt;
    extent.bytes.assign(data.begin(), data.end());
    write.extents.push_back(std::move(extent));
  }
  if (!in.ok || in.pos != body.size()) return std::nullopt;
  return write;
}

void WriteThroughJournal(const JournalWrite& write, bool create) {
  const std::string& name = write.fileName;
  if (!IsValidDosName(name)) throw RuntimeError(kErrorAccessDenied, "open " + name);
  const std::string journalName = JournalName(name);
  struct stat st {};
  if (::lstat(journalName.c_str(), &st) == 0) {
    RecoveryReport ignored;
    RecoverOne(journalName, ignored);
  }

  Fd file(OpenWritable(name));
  const bool missing = file.fd < 0 && errno == ENOENT && ::lstat(name.c_str(), &st) != 0;
  if (file.fd < 0 && !missing) throw RuntimeError(kErrorAccessDenied, "open " + name);
  if (missing && !create) throw RuntimeError(kErrorFileNotFound, "write " + name);

  const bool takesNewFiles = DirectoryTakesNewFiles();
  const Fd journal(takesNewFiles ? ::open(journalName.c_str(),
                                                O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW |
                                                    O_CLOEXEC,
                                                0600)
                                       : -1);
  if (journal.fd < 0) {
    if (takesNewFiles && errno != EACCES && errno != EPERM && errno != EROFS) WriteFailed(name);
    // The directory takes no new file: straight into the file, as DOS did.
    if (missing) throw RuntimeError(kErrorAccessDenied, "create " + name);
    if (!ApplyToFile(file.fd, write)) WriteFailed(name);
    return;
  }
  const std::vector<std::uint8_t> encoded = EncodeJournal(write);
  const bool journalled = !Injected(FaultPoint::JournalWrite) &&
                          WriteAllAt(journal.fd, encoded, 0) &&
                          !Injected(FaultPoint::JournalSync) && ::fsync(journal.fd) == 0 &&
                          !Injected(FaultPoint::DirectorySync) && SyncDirectory();
  if (missing && journalled)
    file.fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (!journalled || file.fd < 0) {
    ::unlink(journalName.c_str());
    WriteFailed(name);
  }

  if (!ApplyToFile(file.fd, write)) WriteFailed(name);

  // A journal that stayed would be replayed over whatever the game writes
  // next; one that cannot be removed is emptied, which recovery discards.
  if (Injected(FaultPoint::JournalUnlink) || ::unlink(journalName.c_str()) != 0) {
    if (::ftruncate(journal.fd, 0) != 0 || ::fsync(journal.fd) != 0) WriteFailed(name);
    return;
  }
  SyncDirectory();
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
  std::vector<std::string> journals;
  if (DIR* dir = ::opendir(".")) {
    while (const dirent* entry = ::readdir(dir))
      if (IsJournalName(entry->d_name)) journals.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  for (const std::string& journal : journals) {
    struct stat st {};
    // A directory so named is none of ours.
    if (::lstat(journal.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) RecoverOne(journal, report);
  }
  return report;
}

std::vector<std::uint8_t> ReadThroughJournal(const std::string& fileName) {
  const Fd file(
      ::open(fileName.c_str(), O_RDONLY | FollowFlag(fileName) | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (file.fd < 0 && errno == ENOENT)
    throw RuntimeError(kErrorFileNotFound, "open " + fileName);
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw RuntimeError(kErrorAccessDenied, "open " + fileName);

  // The journal first: one that is still there, the same one, once the file
  // has been read under the lock (a save unlocks before it removes its
  // journal) belongs to bytes not yet or not wholly in the file.
  const std::string journalName = JournalName(fileName);
  struct stat before {};
  std::optional<JournalWrite> journal = ReadJournal(journalName, &before);
  std::optional<std::vector<std::uint8_t>> bytes;
  struct stat after {};
  bool stillPending = false;
  {
    const Flock lock(file.fd, LOCK_SH);
    bytes = ReadAll(file.fd);
    stillPending = journal && ::lstat(journalName.c_str(), &after) == 0 &&
                   after.st_ino == before.st_ino && after.st_dev == before.st_dev;
  }
  if (!bytes) throw RuntimeError(kErrorReadPastEnd, "read " + fileName);
  if (stillPending && journal->fileName == fileName) {
    bytes->resize(static_cast<std::size_t>(journal->newLength));
    for (const JournalExtent& extent : journal->extents)
      std::copy(extent.bytes.begin(), extent.bytes.end(),
                bytes->begin() + static_cast<std::ptrdiff_t>(extent.offset));
  }
  // A reset cut short is shown finished, as the next writing run will leave it.
  std::optional<std::vector<std::uint8_t>> leaves = AsPendingResetLeaves(fileName, std::move(*bytes));
  if (!leaves) throw RuntimeError(kErrorFileNotFound, "open " + fileName);
  return std::move(*leaves);
}
