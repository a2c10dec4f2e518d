#include "core/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/dos_text.h"
#include "core/fault_points.h"
#include "core/journal.h"
#include "core/posix_file.h"
#include "core/reset_journal.h"
#include "core/runtime_error.h"

namespace {

bool IsDosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool SameDosName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

bool IsOrdinaryEntry(const char* realName) {
  struct stat st {};
  return ::lstat(realName, &st) == 0 && S_ISREG(st.st_mode);
}

// An ordinary file, or a link that leads to one.
bool LeadsToOrdinaryFile(const char* realName) {
  struct stat st {};
  return ::stat(realName, &st) == 0 && S_ISREG(st.st_mode);
}

bool AnyEntry(const char* realName) {
  struct stat st {};
  return ::lstat(realName, &st) == 0;
}

DIR* OpenCurrentDirectory() {
  if (FaultInjected(FaultPoint::ReadDirectory)) {
    errno = EIO;
    return nullptr;
  }
  return ::opendir(".");
}

// The entry of this DOS name that accept takes: the exact spelling first,
// else the first by name.
std::optional<std::string> FindEntry(std::string_view name, bool (*accept)(const char*)) {
  if (!IsValidDosName(name)) return std::nullopt;
  const std::string exact(name);
  if (accept(exact.c_str())) return exact;
  DIR* dir = OpenCurrentDirectory();
  if (!dir) return std::nullopt;
  std::optional<std::string> first;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate(entry->d_name);
    if (!SameDosName(candidate, name) || (first && candidate >= *first)) continue;
    if (accept(entry->d_name)) first = std::string(candidate);
  }
  ::closedir(dir);
  return first;
}

// O_NOFOLLOW (but for a settings file) and the check after opening keep a
// name swapped for a link, directory or device meanwhile out; O_NONBLOCK
// keeps a FIFO from hanging us.
Fd OpenOrdinary(const std::string& realName, int flags) {
  const int follow = IsSettingsFileName(realName) ? 0 : O_NOFOLLOW;
  Fd f(::open(realName.c_str(), flags | follow | O_NONBLOCK | O_CLOEXEC));
  if (!f) return f;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    errno = EACCES;
    return Fd();
  }
  if ((flags & O_ACCMODE) != O_RDONLY && ReadOnlyMode(st)) {
    errno = EACCES;
    return Fd();
  }
  return f;
}

// Writes all bytes from the descriptor's position; false with errno set.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A save holds an exclusive flock while it writes the file itself: our
// reads take a shared one, so they never see the middle of a save.
std::vector<std::uint8_t> ReadAll(const Fd& file, const std::string& realName,
                                  std::size_t maxBytes) {
  const Flock lock(file.fd, LOCK_SH);
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 8192> chunk{};
  while (bytes.size() < maxBytes) {
    const std::size_t want = std::min(chunk.size(), maxBytes - bytes.size());
    const ssize_t n = ::read(file.fd, chunk.data(), want);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw RuntimeError(kErrorReadPastEnd, "read " + realName);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  }
  return bytes;
}

// Missing: error 2; there but not openable so: error 5.
Fd OpenExisting(std::string_view name, int flags, std::string& realName) {
  const std::optional<std::string> real = FindDosFile(name);
  if (!real) throw RuntimeError(kErrorFileNotFound, "open " + std::string(name));
  realName = *real;
  Fd f = OpenOrdinary(realName, flags);
  if (!f)
    throw RuntimeError(errno == ENOENT ? kErrorFileNotFound : kErrorAccessDenied,
                       "open " + realName);
  return f;
}

}  // namespace

bool IsValidDosName(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  // A trailing dot names no extension on DOS, but no Linux file is spelt so.
  if (dot != std::string_view::npos && ext.empty()) return false;
  if (!std::all_of(base.begin(), base.end(), IsDosNameChar) ||
      !std::all_of(ext.begin(), ext.end(), IsDosNameChar))
    return false;
  // DOS opens the device for these, whatever the extension.
  const std::string upper = UpperAscii(base);
  static constexpr std::array<std::string_view, 11> kDevices = {
      "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  return std::find(kDevices.begin(), kDevices.end(), upper) == kDevices.end();
}

bool IsSettingsFileName(std::string_view name) {
  return SameDosName(name, "CONFIG.PVL") || SameDosName(name, "SYSTEM.PVL");
}

std::optional<std::string> FindDosFile(std::string_view name) {
  if (!IsSettingsFileName(name)) return FindEntry(name, IsOrdinaryEntry);
  if (std::optional<std::string> file = FindEntry(name, LeadsToOrdinaryFile)) return file;
  // Taken for "no file", it would be replaced by a new one and lost.
  if (const std::optional<std::string> other = FindEntry(name, AnyEntry))
    throw RuntimeError(kErrorAccessDenied, "open " + *other);
  return std::nullopt;
}

bool FileExists(std::string_view name) { return FindDosFile(name).has_value(); }

bool CanOpenForUpdate(std::string_view name) {
  const std::optional<std::string> real = FindDosFile(name);
  return real && static_cast<bool>(OpenOrdinary(*real, O_RDWR));
}

std::vector<ListedFile> FindDosFiles(std::string_view extension) {
  std::vector<ListedFile> files;
  const std::string wanted = UpperAscii(extension);
  DIR* dir = OpenCurrentDirectory();
  if (!dir) return files;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view real(entry->d_name);
    if (!IsValidDosName(real) || real.size() <= wanted.size() + 1) continue;
    const std::size_t dot = real.size() - wanted.size() - 1;
    if (real[dot] != '.' || UpperAscii(real.substr(dot + 1)) != wanted) continue;
    // A file a pending reset deletes is shown gone, as it will be.
    if (IsOrdinaryEntry(entry->d_name) && !PendingResetDeletes(real))
      files.push_back({UpperAscii(real), std::string(real)});
  }
  ::closedir(dir);
  std::sort(files.begin(), files.end(), [](const ListedFile& a, const ListedFile& b) {
    return a.displayName != b.displayName ? a.displayName < b.displayName
                                          : a.realName < b.realName;
  });
  return files;
}

std::vector<ListedFile> FindTeamFiles() { return FindDosFiles("DAT"); }

std::vector<std::uint8_t> ReadFileForUpdate(std::string_view name, std::size_t maxBytes) {
  std::string realName;
  const Fd file = OpenExisting(name, O_RDWR, realName);
  return ReadAll(file, realName, maxBytes);
}

std::string ReadTextFile(std::string_view name) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(name);
  return std::string(bytes.begin(), bytes.end());
}

void ReplaceFile(std::string_view name, std::span<const std::uint8_t> bytes) {
  const std::optional<std::string> real = FindDosFile(name);
  if (!real && !IsValidDosName(name))
    throw RuntimeError(kErrorAccessDenied, "create " + std::string(name));
  JournalWrite write{real ? *real : std::string(name), bytes.size(), {}};
  if (!bytes.empty()) write.extents.push_back({0, {bytes.begin(), bytes.end()}});
  WriteThroughJournal(write, !real);
}

DosFile::DosFile(DosFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      name(std::move(other.name)),
      replacing(other.replacing),
      pending(std::move(other.pending)) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = std::exchange(other.fd, -1);
    name = std::move(other.name);
    replacing = other.replacing;
    pending = std::move(other.pending);
  }
  return *this;
}

DosFile::~DosFile() {
  if (fd >= 0) ::close(fd);
}

std::optional<DosFile> CreateDosFile(std::string_view name) {
  if (!IsValidDosName(name)) return std::nullopt;
  DosFile file;
  // An existing file in another spelling is the one replaced, so no two
  // names that differ only in case are ever left behind.
  if (const std::optional<std::string> real = FindDosFile(name)) {
    // Only checked now; it is replaced whole when the new team is complete.
    if (!OpenOrdinary(*real, O_WRONLY)) return std::nullopt;
    file.name = *real;
    file.replacing = true;
    return file;
  }
  // A directory, link or device of the name in any case: not ours to
  // replace, and a second spelling beside it would be a second file.
  if (FindEntry(name, AnyEntry) || !DirectoryTakesWrites()) return std::nullopt;
  file.name = std::string(name);
  file.fd = ::open(file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (file.fd < 0) return std::nullopt;
  return file;
}

void AppendBytes(DosFile& file, std::span<const std::uint8_t> bytes) {
  if (file.replacing) {
    file.pending.insert(file.pending.end(), bytes.begin(), bytes.end());
    return;
  }
  if (file.fd < 0 || !WriteAll(file.fd, bytes))
    throw RuntimeError(kErrorWriteFailed, "write " + file.name);
}

void FinishDosFile(DosFile& file) {
  if (file.replacing) {
    ReplaceFile(file.name, file.pending);
    file.pending.clear();
    return;
  }
  const int fd = std::exchange(file.fd, -1);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd < 0 || ::close(fd) != 0 || !synced)
    throw RuntimeError(kErrorWriteFailed, "write " + file.name);
  SyncDirectory();
}

bool DeleteDosFile(std::string_view name) {
  const std::optional<std::string> real = FindDosFile(name);
  if (!real || !DirectoryTakesWrites() || IsReadOnlyFile(*real)) return false;
  // A linked settings file: the link goes, the file it leads to (which other
  // nodes may share) stays.
  return ::unlink(real->c_str()) == 0;
}

bool CanReadDirectory() {
  DIR* dir = OpenCurrentDirectory();
  if (!dir) return false;
  ::closedir(dir);
  return true;
}

bool DirectoryIsWritable() { return DirectoryTakesWrites(); }

bool IsReadOnlyFile(std::string_view name) {
  // For a linked settings file the mark is the file's, not the link's.
  const std::optional<std::string> real = FindDosFile(name);
  struct stat st {};
  return real && ::stat(real->c_str(), &st) == 0 && ReadOnlyMode(st);
}

std::vector<std::uint8_t> ReadFileBytes(std::string_view name, std::size_t maxBytes) {
  std::string realName;
  const Fd file = OpenExisting(name, O_RDONLY, realName);
  return ReadAll(file, realName, maxBytes);
}
