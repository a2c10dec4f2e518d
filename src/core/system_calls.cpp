/*
 * Wraps the system calls on files so that a fault can be injected ahead of them and their number
 * read afterwards. A typical wrapper copies the name, asks the fault seam, raises its counter and
 * makes the call, reporting failure as false, an empty Descriptor or nullopt with errno left for
 * the caller. Names given without a directory are resolved against the one descriptor that
 * UseGameDirectory stores, or against the working directory while none is stored. The Below
 * functions work from a folder the caller holds open instead. The counters and that descriptor are
 * plain file-level state without a lock.
 */
#include "core/system_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "core/fault_points.h"

namespace {

// Raised before the call is made, so a call the system refuses counts, one stopped by an injected
// fault does not, and repeats after EINTR count once.
SystemCallCounts counts;
Descriptor gameDirectory;

// A string_view need not end in a null byte, which the system calls require, so the name is
// copied.
std::string NameOf(std::string_view name) { return std::string(name); }

// The seam: a failed call is not made and reads as EIO.
bool Failing(SystemCall call, std::string_view name) {
  if (!FaultInjected(call, name)) return false;
  // Callers turn errno into their message, so a call that was never made has to leave one too.
  errno = EIO;
  return true;
}

// The call until it is not interrupted; -1 with errno set on failure.
template <typename Call>
auto Retried(Call call) {
  // The whole call is made again, so the lambda must hold nothing that may not be repeated.
  // Whatever result is not negative ends the loop, a short read or write included; the loops of
  // the callers deal with those.
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace

Descriptor::Descriptor(int f, std::string n) : fd(f), name(std::move(n)) {}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
Descriptor::Descriptor(Descriptor&& other) noexcept
    : fd(std::exchange(other.fd, -1)), name(std::move(other.name)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  // Without this test a move onto itself would close the very descriptor it is meant to keep.
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = std::exchange(other.fd, -1);
    name = std::move(other.name);
  }
  return *this;
}

Descriptor::~Descriptor() {
  // The result of close is lost here; a caller that must know of a failure uses Close first.
  if (fd >= 0) ::close(fd);
}

SystemCallCounts CallCounts() { return counts; }
void ResetCallCounts() { counts = {}; }

Descriptor OpenPath(const std::string& path, int flags, mode_t mode) {
  if (Failing(SystemCall::Open, path)) return {};
  ++counts.opens;
  // O_CLOEXEC is added whatever the caller passes, so a program started by exec does not inherit
  // the file.
  const int fd = Retried([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
  return fd < 0 ? Descriptor() : Descriptor(fd, path);
}

Descriptor OpenDirectoryPath(const std::string& path) {
  return OpenPath(path, O_RDONLY | O_DIRECTORY);
}

bool UseGameDirectory(Descriptor directory) {
  // The working directory moves along, so plain relative paths and the calls through the
  // descriptor reach the same folder. When fchdir fails, the directory stored before stays in use.
  // An empty descriptor only drops the stored one and leaves the working directory where it is.
  if (directory && ::fchdir(directory.fd) != 0) return false;
  gameDirectory = std::move(directory);
  return true;
}

int GameDirectoryFd() { return gameDirectory ? gameDirectory.fd : AT_FDCWD; }

Descriptor OpenAt(std::string_view name, int flags, mode_t mode) {
  std::string entry = NameOf(name);
  if (Failing(SystemCall::Open, entry)) return {};
  ++counts.opens;
  const int fd =
      Retried([&] { return ::openat(GameDirectoryFd(), entry.c_str(), flags | O_CLOEXEC, mode); });
  return fd < 0 ? Descriptor() : Descriptor(fd, std::move(entry));
}

Descriptor OpenBelow(const Descriptor& directory, std::string_view name, int flags, mode_t mode) {
  std::string entry = NameOf(name);
  if (Failing(SystemCall::Open, entry)) return {};
  ++counts.opens;
  const int fd =
      Retried([&] { return ::openat(directory.fd, entry.c_str(), flags | O_CLOEXEC, mode); });
  // Later calls on this descriptor ask the fault seam by the joined name, such as "folder/file",
  // while the open above asked by the bare entry.
  return fd < 0 ? Descriptor() : Descriptor(fd, directory.name + "/" + entry);
}

bool ReadUpTo(const Descriptor& file, std::vector<std::uint8_t>& out, std::size_t maxBytes) {
  std::array<std::uint8_t, 65536> chunk{};
  // Appends to out from the file's current position. With maxBytes 100,000 a long file is asked
  // for 65,536 bytes and, if those all come, for 34,464 more. The end of the file is only seen by
  // a read that returns 0, so 10 bytes read with a limit of 100 take two reads. On failure the
  // bytes already gathered stay in out.
  for (std::size_t got = 0; got < maxBytes;) {
    if (Failing(SystemCall::Read, file.name)) return false;
    ++counts.reads;
    const std::size_t want = std::min(chunk.size(), maxBytes - got);
    const ssize_t n = Retried([&] { return ::read(file.fd, chunk.data(), want); });
    if (n < 0) return false;
    if (n == 0) break;
    out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAt(const Descriptor& file, std::uint64_t offset, std::size_t size,
            std::vector<std::uint8_t>& out) {
  // Unlike ReadUpTo this replaces out and leaves the file position alone. The buffer is sized
  // first and cut to what came: 100 bytes asked at offset 50 of a 120-byte file give 70 and still
  // true, so callers must check the size.
  out.assign(size, 0);
  std::size_t got = 0;
  while (got < size) {
    if (Failing(SystemCall::Read, file.name)) return false;
    ++counts.reads;
    const ssize_t n = Retried([&] {
      return ::pread(file.fd, out.data() + got, size - got, static_cast<off_t>(offset + got));
    });
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return true;
}

bool WriteAll(const Descriptor& file, std::span<const std::uint8_t> bytes) {
  // A write may take fewer bytes than offered, so the rest is offered again from done. Empty input
  // succeeds without a call. After a failure the first part may already be in the file.
  for (std::size_t done = 0; done < bytes.size();) {
    if (Failing(SystemCall::Write, file.name)) return false;
    ++counts.writes;
    const ssize_t n =
        Retried([&] { return ::write(file.fd, bytes.data() + done, bytes.size() - done); });
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// As WriteAll, but each piece goes to offset + done and the file position does not move.
bool WriteAllAt(const Descriptor& file, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  for (std::size_t done = 0; done < bytes.size();) {
    if (Failing(SystemCall::Write, file.name)) return false;
    ++counts.writes;
    const ssize_t n = Retried([&] {
      return ::pwrite(file.fd, bytes.data() + done, bytes.size() - done,
                      static_cast<off_t>(offset + done));
    });
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool Truncate(const Descriptor& file, std::uint64_t length) {
  if (Failing(SystemCall::Truncate, file.name)) return false;
  ++counts.truncates;
  // A length past the end extends the file with zero bytes; the file position stays as it was.
  return Retried([&] { return ::ftruncate(file.fd, static_cast<off_t>(length)); }) == 0;
}

bool Flush(const Descriptor& file) {
  if (Failing(SystemCall::Flush, file.name)) return false;
  ++counts.flushes;
  // Covers the file itself; a name newly made or renamed needs FlushDirectory as well.
  return Retried([&] { return ::fsync(file.fd); }) == 0;
}

bool Close(Descriptor& file) {
  // The descriptor is given up before close is called, so the destructor cannot close the number
  // again, even after a failure. For the same reason close is not retried: Linux has released the
  // number by then, and another open may have been given it.
  const int fd = std::exchange(file.fd, -1);
  return fd >= 0 && ::close(fd) == 0;
}

bool FlushDirectory() {
  Descriptor current;
  const Descriptor* directory = &gameDirectory;
  if (!gameDirectory) {
    current = OpenAt(".", O_RDONLY | O_DIRECTORY);
    if (!current) return true;
    directory = &current;
  }
  if (Failing(SystemCall::Flush, ".")) return false;
  ++counts.flushes;
  // errno is looked at only when fsync failed. These three answers mean that the file system
  // cannot flush a directory or is read-only, which counts as success.
  return Retried([&] { return ::fsync(directory->fd); }) == 0 || errno == EINVAL ||
         errno == ENOTSUP || errno == EROFS;
}

bool StatOf(const Descriptor& file, struct stat& st) {
  if (Failing(SystemCall::Stat, file.name)) return false;
  ++counts.stats;
  return ::fstat(file.fd, &st) == 0;
}

bool StatAt(std::string_view name, struct stat& st, bool followLink) {
  const std::string entry = NameOf(name);
  if (Failing(SystemCall::Stat, entry)) return false;
  ++counts.stats;
  return ::fstatat(GameDirectoryFd(), entry.c_str(), &st, followLink ? 0 : AT_SYMLINK_NOFOLLOW) ==
         0;
}

bool StatWithFlagsAt(std::string_view name, struct stat& st, bool& immutable, bool& appendOnly) {
  const std::string entry = NameOf(name);
  if (Failing(SystemCall::Stat, entry)) return false;
  ++counts.stats;
  struct statx x {};
  if (::statx(GameDirectoryFd(), entry.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &x) != 0)
    return false;
  // Only the seven fields set below are filled; times and block counts stay zero and must not be
  // relied on.
  st = {};
  // Joined into one number so that it compares equal to the st_dev that fstat gives for the same
  // file.
  st.st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
  st.st_ino = x.stx_ino;
  st.st_mode = x.stx_mode;
  st.st_nlink = x.stx_nlink;
  st.st_uid = x.stx_uid;
  st.st_gid = x.stx_gid;
  st.st_size = static_cast<off_t>(x.stx_size);
  // The mask tells which attributes the file system reports at all. False therefore means either
  // not set or not known.
  immutable = (x.stx_attributes_mask & STATX_ATTR_IMMUTABLE) && (x.stx_attributes & STATX_ATTR_IMMUTABLE);
  appendOnly = (x.stx_attributes_mask & STATX_ATTR_APPEND) && (x.stx_attributes & STATX_ATTR_APPEND);
  return true;
}

bool AccessAt(std::string_view name, int mode) {
  const std::string entry = NameOf(name);
  if (Failing(SystemCall::Stat, entry)) return false;
  ++counts.stats;
  // AT_EACCESS checks with the effective user and group, as an open would, where the default is
  // the real ones.
  return ::faccessat(GameDirectoryFd(), entry.c_str(), mode, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

bool Lock(const Descriptor& file, int operation) {
  if (Failing(SystemCall::Lock, file.name)) return false;
  ++counts.locks;
  return Retried([&] { return ::flock(file.fd, operation); }) == 0;
}

// Holds a reference to the descriptor, which must outlive the lock because the destructor unlocks
// through it.
FileLock::FileLock(const Descriptor& f, int operation) : file(f) { Lock(file, operation); }

FileLock::~FileLock() {
  // Goes past the fault seam, so an injected lock failure cannot keep the lock from being
  // released.
  ++counts.locks;
  ::flock(file.fd, LOCK_UN);
}

bool UnlinkAt(std::string_view name) {
  const std::string entry = NameOf(name);
  if (Failing(SystemCall::Unlink, entry)) return false;
  ++counts.unlinks;
  return ::unlinkat(GameDirectoryFd(), entry.c_str(), 0) == 0;
}

bool RenameAt(std::string_view from, std::string_view to, unsigned flags) {
  const std::string source = NameOf(from), target = NameOf(to);
  // Asked by the target's name, whereas RenameInto, RenameBelow and RenameOutOf ask by the
  // source's. With flags 0 an existing target is replaced in one step.
  if (Failing(SystemCall::Rename, target)) return false;
  ++counts.renames;
  return ::renameat2(GameDirectoryFd(), source.c_str(), GameDirectoryFd(), target.c_str(), flags) ==
         0;
}

bool LinkAt(std::string_view from, std::string_view to) {
  const std::string source = NameOf(from), target = NameOf(to);
  if (Failing(SystemCall::Link, target)) return false;
  ++counts.links;
  // Fails with EEXIST where the target exists, so it never replaces a file.
  return ::linkat(GameDirectoryFd(), source.c_str(), GameDirectoryFd(), target.c_str(), 0) == 0;
}

bool MakeDirectoryAt(std::string_view name, mode_t mode) {
  const std::string entry = NameOf(name);
  if (Failing(SystemCall::MakeDirectory, entry)) return false;
  return ::mkdirat(GameDirectoryFd(), entry.c_str(), mode) == 0;
}

namespace {

// The entries of an open directory; fdopendir takes the descriptor.
std::optional<std::vector<std::string>> ListOpened(Descriptor directory) {
  if (!directory) return std::nullopt;
  ++counts.listings;
  // From fdopendir on, closedir closes the number, so the Descriptor must let go of it or it would
  // be closed twice.
  const int fd = std::exchange(directory.fd, -1);
  DIR* stream = ::fdopendir(fd);
  if (!stream) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name(entry->d_name);
    // Copied at once, since the next readdir may overwrite the entry.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(stream);
  return names;
}

}  // namespace

std::optional<std::vector<std::string>> ListDirectory() {
  if (Failing(SystemCall::ListDirectory, ".")) return std::nullopt;
  // Opened anew for each listing, so it starts at the first entry and does not move the position
  // of the stored descriptor.
  return ListOpened(OpenAt(".", O_RDONLY | O_DIRECTORY));
}

bool MakeDirectoryBelow(const Descriptor& directory, std::string_view name, mode_t mode) {
  const std::string entry = NameOf(name);
  if (Failing(SystemCall::MakeDirectory, entry)) return false;
  return ::mkdirat(directory.fd, entry.c_str(), mode) == 0;
}

bool UnlinkBelow(const Descriptor& directory, std::string_view name, bool folder) {
  const std::string entry = NameOf(name);
  if (Failing(SystemCall::Unlink, entry)) return false;
  ++counts.unlinks;
  // With folder set only an empty directory can be removed, so its entries have to go first.
  return ::unlinkat(directory.fd, entry.c_str(), folder ? AT_REMOVEDIR : 0) == 0;
}

bool RenameInto(std::string_view from, const Descriptor& directory, std::string_view to) {
  const std::string source = NameOf(from), target = NameOf(to);
  if (Failing(SystemCall::Rename, source)) return false;
  ++counts.renames;
  // RENAME_NOREPLACE makes an existing target fail with EEXIST instead of being overwritten.
  return ::renameat2(GameDirectoryFd(), source.c_str(), directory.fd, target.c_str(),
                     RENAME_NOREPLACE) == 0;
}

bool RenameBelow(const Descriptor& directory, std::string_view from, std::string_view to) {
  const std::string source = NameOf(from), target = NameOf(to);
  if (Failing(SystemCall::Rename, source)) return false;
  ++counts.renames;
  return ::renameat2(directory.fd, source.c_str(), directory.fd, target.c_str(),
                     RENAME_NOREPLACE) == 0;
}

bool RenameOutOf(const Descriptor& directory, std::string_view from, std::string_view to) {
  const std::string source = NameOf(from), target = NameOf(to);
  if (Failing(SystemCall::Rename, source)) return false;
  ++counts.renames;
  // Plain renameat: unlike the two renames above, this one replaces a file already standing under
  // the target name.
  return ::renameat(directory.fd, source.c_str(), GameDirectoryFd(), target.c_str()) == 0;
}

bool ChangeOwner(const Descriptor& file, uid_t owner, gid_t group) {
  if (Failing(SystemCall::ChangeAttributes, file.name)) return false;
  // Changing the owner can clear the set-user-ID and set-group-ID bits, so a caller that sets both
  // calls ChangeMode afterwards.
  return ::fchown(file.fd, owner, group) == 0;
}

bool ChangeMode(const Descriptor& file, mode_t mode) {
  if (Failing(SystemCall::ChangeAttributes, file.name)) return false;
  return ::fchmod(file.fd, mode) == 0;
}

std::optional<std::vector<std::string>> ListBelow(const Descriptor& directory) {
  if (Failing(SystemCall::ListDirectory, directory.name)) return std::nullopt;
  ++counts.opens;
  // ListOpened uses up the descriptor it is given, so it gets a duplicate and the caller's stays
  // open.
  return ListOpened(Descriptor(::dup(directory.fd), directory.name));
}

bool FlushFileSystem() {
  if (Failing(SystemCall::Flush, "(file system)")) return false;
  // syncfs needs a real descriptor and AT_FDCWD is only a marker, so the working directory is
  // opened for the call and closed again below; the stored descriptor is left open.
  const int fd = GameDirectoryFd() == AT_FDCWD ? ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                                : GameDirectoryFd();
  if (fd < 0) return false;
  ++counts.flushes;
  const bool flushed = ::syncfs(fd) == 0;
  if (fd != GameDirectoryFd()) ::close(fd);
  return flushed;
}
