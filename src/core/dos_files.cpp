#include "core/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

#include "console/input.h"
#include "core/fault_points.h"
#include "core/runtime_error.h"

namespace {

bool IsDosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool SameDosName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

// Owns a descriptor; closing errors are not reported, as every write that
// matters has been checked (and synced) before.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd >= 0) ::close(fd);
      fd = std::exchange(other.fd, -1);
    }
    return *this;
  }
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  explicit operator bool() const { return fd >= 0; }
};

// No write bit for anyone stands for DOS's read-only attribute, which held
// for every user; root would otherwise write straight through it.
bool ReadOnlyMode(const struct stat& st) { return (st.st_mode & 0222) == 0; }

bool IsOrdinaryEntry(const char* realName) {
  struct stat st {};
  return ::lstat(realName, &st) == 0 && S_ISREG(st.st_mode);
}

// O_NOFOLLOW and the check after opening keep a name swapped for a link,
// directory or device meanwhile out; O_NONBLOCK keeps a FIFO from hanging us.
Fd OpenOrdinary(const std::string& realName, int flags) {
  Fd f(::open(realName.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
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

DIR* OpenCurrentDirectory() {
  if (FaultInjected(FaultPoint::ReadDirectory)) {
    errno = EIO;
    return nullptr;
  }
  return ::opendir(".");
}

bool DirectoryTakesWrites() {
  struct stat st {};
  return ::stat(".", &st) == 0 && !ReadOnlyMode(st);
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

// The temporary file of the save in progress, for the signal handlers: a
// fixed buffer and a flag, so removing it needs nothing but unlink.
char pendingTempName[64];
volatile std::sig_atomic_t tempPending = 0;

void SetPendingTemp(const char* name) {
  std::snprintf(pendingTempName, sizeof pendingTempName, "%s", name);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  tempPending = 1;
}

void ClearPendingTemp() {
  tempPending = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Hidden (a leading dot is no DOS name, so no lookup or listing sees it) and
// ending in .tmp, never .DAT. Empty when the directory takes no new file.
Fd CreateTempFile(const std::string& target, std::array<char, 64>& name) {
  if (!DirectoryTakesWrites()) return Fd();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::snprintf(name.data(), name.size(), ".%s.%ld-%d.tmp", target.c_str(),
                  static_cast<long>(::getpid()), attempt);
    SetPendingTemp(name.data());
    Fd f(::open(name.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (f) return f;
    ClearPendingTemp();
    if (errno != EEXIST) break;
  }
  return Fd();
}

void SyncDirectory() {
  Fd dir(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.fd);  // best effort: some file systems cannot sync a directory
}

void DropTemp(const char* name) {
  ::unlink(name);
  ClearPendingTemp();
}

// Temp file, write, sync, old owner and mode, rename over the target.
// False (nothing changed) where that cannot be done safely; a failed write
// is error 101 with the target untouched.
bool TryAtomicReplace(const std::string& target, const struct stat* old,
                      std::span<const std::uint8_t> bytes) {
  std::array<char, 64> name{};
  Fd temp = CreateTempFile(target, name);
  if (!temp) return false;
  if (old) {
    struct stat st {};
    bool kept = ::fstat(temp.fd, &st) == 0;
    // Ownership before the mode: chown clears set-id bits.
    if (kept && (st.st_uid != old->st_uid || st.st_gid != old->st_gid))
      kept = ::fchown(temp.fd, old->st_uid, old->st_gid) == 0;
    if (kept) kept = ::fchmod(temp.fd, old->st_mode & 07777) == 0;
    if (!kept) {
      DropTemp(name.data());
      return false;
    }
  }
  if (!WriteAll(temp.fd, bytes) || ::fsync(temp.fd) != 0) {
    DropTemp(name.data());
    throw RuntimeError(kErrorWriteFailed, "write " + target);
  }
  temp = Fd();
  if (::rename(name.data(), target.c_str()) != 0) {
    DropTemp(name.data());
    return false;
  }
  ClearPendingTemp();
  SyncDirectory();
  return true;
}

// Writes over the old bytes, then cuts the length: a failure leaves the file
// as far as it got, never shorter than what was written.
void WriteInPlace(const Fd& file, const std::string& target, std::span<const std::uint8_t> bytes) {
  if (!WriteAll(file.fd, bytes) || ::ftruncate(file.fd, static_cast<off_t>(bytes.size())) != 0 ||
      ::fsync(file.fd) != 0)
    throw RuntimeError(kErrorWriteFailed, "write " + target);
}

std::vector<std::uint8_t> ReadAll(const Fd& file, const std::string& realName,
                                  std::size_t maxBytes) {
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

std::optional<std::string> FindDosFile(std::string_view name) {
  if (!IsValidDosName(name)) return std::nullopt;
  const std::string exact(name);
  if (IsOrdinaryEntry(exact.c_str())) return exact;
  DIR* dir = OpenCurrentDirectory();
  if (!dir) return std::nullopt;
  std::optional<std::string> first;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate(entry->d_name);
    if (!SameDosName(candidate, name) || (first && candidate >= *first)) continue;
    if (IsOrdinaryEntry(entry->d_name)) first = std::string(candidate);
  }
  ::closedir(dir);
  return first;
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
    if (IsOrdinaryEntry(entry->d_name)) files.push_back({UpperAscii(real), std::string(real)});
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
  std::string realName;
  const Fd file = OpenExisting(name, O_RDONLY, realName);
  const std::vector<std::uint8_t> bytes = ReadAll(file, realName, SIZE_MAX);
  return std::string(bytes.begin(), bytes.end());
}

void ReplaceFile(std::string_view name, std::span<const std::uint8_t> bytes) {
  const std::optional<std::string> real = FindDosFile(name);
  if (!real) {
    const std::string target(name);
    if (!IsValidDosName(name)) throw RuntimeError(kErrorAccessDenied, "create " + target);
    if (TryAtomicReplace(target, nullptr, bytes)) return;
    if (!DirectoryTakesWrites()) throw RuntimeError(kErrorAccessDenied, "create " + target);
    const Fd created(
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!created) throw RuntimeError(kErrorAccessDenied, "create " + target);
    WriteInPlace(created, target, bytes);
    return;
  }
  // Opened first, so that a file we may not write is refused rather than
  // replaced behind its back by the rename.
  const Fd old = OpenOrdinary(*real, O_WRONLY);
  if (!old) throw RuntimeError(kErrorAccessDenied, "open " + *real);
  struct stat st {};
  if (::fstat(old.fd, &st) != 0) throw RuntimeError(kErrorAccessDenied, "open " + *real);
  // Renaming over one of several hard links would split it from the others.
  if (st.st_nlink == 1 && TryAtomicReplace(*real, &st, bytes)) return;
  WriteInPlace(old, *real, bytes);
}

DosFile::DosFile(DosFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)), name(std::move(other.name)) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = std::exchange(other.fd, -1);
    name = std::move(other.name);
  }
  return *this;
}

DosFile::~DosFile() {
  if (fd >= 0) ::close(fd);
}

std::optional<DosFile> CreateDosFile(std::string_view name) {
  if (!IsValidDosName(name)) return std::nullopt;
  DosFile file;
  // An existing file in another spelling is emptied, so no two names that
  // differ only in case are ever left behind.
  if (const std::optional<std::string> real = FindDosFile(name)) {
    // Emptied only after the checks: O_TRUNC would cut a read-only file.
    Fd f = OpenOrdinary(*real, O_WRONLY);
    if (!f || ::ftruncate(f.fd, 0) != 0) return std::nullopt;
    file.fd = std::exchange(f.fd, -1);
    file.name = *real;
    return file;
  }
  if (!DirectoryTakesWrites()) return std::nullopt;
  file.name = std::string(name);
  file.fd = ::open(file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (file.fd < 0) return std::nullopt;
  return file;
}

void AppendBytes(DosFile& file, std::span<const std::uint8_t> bytes) {
  if (file.fd < 0 || !WriteAll(file.fd, bytes))
    throw RuntimeError(kErrorWriteFailed, "write " + file.name);
}

bool DeleteDosFile(std::string_view name) {
  const std::optional<std::string> real = FindDosFile(name);
  if (!real || !DirectoryTakesWrites()) return false;
  struct stat st {};
  if (::lstat(real->c_str(), &st) != 0 || ReadOnlyMode(st)) return false;
  return ::unlink(real->c_str()) == 0;
}

void RemovePendingTempFile() noexcept {
  if (tempPending) ::unlink(pendingTempName);
}

bool CanReadDirectory() {
  DIR* dir = OpenCurrentDirectory();
  if (!dir) return false;
  ::closedir(dir);
  return true;
}

bool DirectoryIsWritable() { return DirectoryTakesWrites(); }

bool IsReadOnlyFile(std::string_view name) {
  const std::optional<std::string> real = FindDosFile(name);
  struct stat st {};
  return real && ::lstat(real->c_str(), &st) == 0 && ReadOnlyMode(st);
}

std::vector<std::uint8_t> ReadFileBytes(std::string_view name, std::size_t maxBytes) {
  std::string realName;
  const Fd file = OpenExisting(name, O_RDONLY, realName);
  return ReadAll(file, realName, maxBytes);
}
