/*
 * Puts a thin layer over the Linux file calls: as a rule a call first asks a fault hook whether to
 * fail, then adds to a shared tally, and the kernel is called last. Names are taken relative to
 * the game directory's descriptor, or to the current directory until UseGameDirectory has set one.
 * The At calls that make, remove or rename an entry also correct the run's cached listing, which
 * ListEntries fills while a OneListingPerRun lives. Failure comes back as false, an empty
 * Descriptor or nullopt, mostly with errno set. The tally, the directory and the listing are
 * process-wide and have no lock.
 */
#include "core/files/system_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>
#include <utility>

#include "core/files/fault_points.h"

namespace {

// A counter goes up after the hook has let a call pass and before its result is known: a call the
// kernel refuses is counted, an injected failure is not, and the EINTR retries inside Retried
// count as one call.
SystemCallCounts counts;
Descriptor gameDirectory;

// The one listing of a run that holds OneListingPerRun.
struct RunListing {
  bool kept = false;  // a OneListingPerRun lives
  std::shared_ptr<DirectoryListing> entries;  // shared with whoever holds places of its names
};
RunListing runListing;

// An entry the run made: its kind is looked up by whoever needs it.
void Listed(std::string_view name) {
  // Before the first listing there is nothing to correct, since the read still to come finds the
  // entry itself. A name with a slash is not an entry of this directory.
  if (!runListing.entries || name.find('/') != std::string_view::npos) return;
  runListing.entries->AddOnce(name, DT_UNKNOWN);
}

// Whoever reads the listing sorts what it takes of it.
void Unlisted(std::string_view name) {
  if (runListing.entries) runListing.entries->Remove(name);
}

std::string NameOf(std::string_view name) { return std::string(name); }

// Whether a call may be made again after EINTR: it took no effect, or
// taking it twice is taking it once.
enum class OnInterrupt { Retry, Report };

// The seam: a failed call is not made and sets the errno the hook chose.
// An EINTR of a call that is retried is retried, as the kernel's is.
bool Failing(SystemCall call, std::string_view name, OnInterrupt interrupt = OnInterrupt::Report) {
  for (;;) {
    const Fault fault = FaultInjected(call, name);
    if (!fault) return false;
    // The hook is asked again, so an EINTR it gives once costs one more turn and the caller never
    // sees it.
    if (fault.error == EINTR && interrupt == OnInterrupt::Retry) continue;
    errno = fault.error;
    return true;
  }
}

// An open that creates may have created before it was interrupted.
OnInterrupt OpenInterrupt(int flags) {
  return flags & O_CREAT ? OnInterrupt::Report : OnInterrupt::Retry;
}

// The rename's name in the seam: both of its entries.
std::string BothNames(std::string_view from, std::string_view to) {
  return std::string(from) + " -> " + std::string(to);
}

// What one write call hands the kernel of what is left.
std::size_t Piece(std::size_t left) {
  const std::size_t most = MostBytesPerWrite();
  // A limit of 0 means none. With a limit of 4, ten bytes left go out as 4, 4 and 2, which takes
  // the write loops through their partial-write path.
  return most == 0 ? left : std::min(left, most);
}

// The call until it is not interrupted; -1 with errno set on failure.
template <typename Call>
auto Retried(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace

Descriptor::Descriptor(int f, std::string n) : fd(f), name(std::move(n)) {}

// The source is left at -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
Descriptor::Descriptor(Descriptor&& other) noexcept
    : fd(std::exchange(other.fd, -1)), name(std::move(other.name)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  // Without this test a self-move would close the very file it is meant to keep.
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = std::exchange(other.fd, -1);
    name = std::move(other.name);
  }
  return *this;
}

Descriptor::~Descriptor() {
  if (fd >= 0) ::close(fd);
}

SystemCallCounts CallCounts() { return counts; }
void ResetCallCounts() { counts = {}; }

Descriptor OpenPath(const std::string& path, int flags, mode_t mode) {
  if (Failing(SystemCall::Open, path, OpenInterrupt(flags))) return {};
  ++counts.opens;
  const auto open = [&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); };
  // With O_CREAT an EINTR goes back to the caller: a second try with O_EXCL could meet the file
  // the first one made and fail with EEXIST.
  const int fd = (flags & O_CREAT) ? open() : Retried(open);
  return fd < 0 ? Descriptor() : Descriptor(fd, path);
}

Descriptor OpenDirectoryPath(const std::string& path) {
  return OpenPath(path, O_RDONLY | O_DIRECTORY);
}

bool UseGameDirectory(Descriptor directory) {
  // The change of directory comes first, so a failure leaves the old game directory and its
  // listing in use. An empty Descriptor skips it: names are then taken relative to whatever
  // directory is current.
  if (directory && ::fchdir(directory.fd) != 0) return false;
  gameDirectory = std::move(directory);
  // The cached names belong to the directory just left. The kept flag stays as it is, so the next
  // ListEntries fills the cache from the new one.
  runListing.entries.reset();
  return true;
}

int GameDirectoryFd() { return gameDirectory ? gameDirectory.fd : AT_FDCWD; }

Descriptor OpenAt(std::string_view name, int flags, mode_t mode) {
  std::string entry = NameOf(name);
  if (Failing(SystemCall::Open, entry, OpenInterrupt(flags))) return {};
  ++counts.opens;
  const auto open = [&] { return ::openat(GameDirectoryFd(), entry.c_str(), flags | O_CLOEXEC, mode); };
  const int fd = (flags & O_CREAT) ? open() : Retried(open);
  if (fd < 0) return Descriptor();
  // O_CREAT does not say whether the file is new. AddOnce leaves a name that is already listed
  // alone, with the kind it was listed with.
  if (flags & O_CREAT) Listed(entry);
  return Descriptor(fd, std::move(entry));
}

Descriptor OpenBelow(const Descriptor& directory, std::string_view name, int flags, mode_t mode) {
  // The descriptor is named "directory/entry", which is what the fault hook sees for later calls
  // on it. The cached listing is not touched, as it holds the game directory's entries and not
  // those of a directory below.
  std::string entry = NameOf(name);
  if (Failing(SystemCall::Open, directory.name + "/" + entry, OpenInterrupt(flags))) return {};
  ++counts.opens;
  const auto open = [&] { return ::openat(directory.fd, entry.c_str(), flags | O_CLOEXEC, mode); };
  const int fd = (flags & O_CREAT) ? open() : Retried(open);
  return fd < 0 ? Descriptor() : Descriptor(fd, directory.name + "/" + entry);
}

bool ReadLinkOf(const Descriptor& link, std::string& text) {
  if (Failing(SystemCall::Read, link.name, OnInterrupt::Retry)) return false;
  ++counts.reads;
  std::array<char, 4096> buffer{};
  // With an empty path readlinkat reads the link the descriptor itself stands for, so the link
  // must have been opened as such, with O_PATH and O_NOFOLLOW.
  const ssize_t n = ::readlinkat(link.fd, "", buffer.data(), buffer.size());
  if (n < 0) return false;
  // readlinkat cuts a long text without saying so. A full buffer may therefore be a cut one and is
  // refused; the longest text accepted is 4095 bytes.
  if (static_cast<std::size_t>(n) == buffer.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  text.assign(buffer.data(), static_cast<std::size_t>(n));
  return true;
}

bool ReadUpTo(const Descriptor& file, std::vector<std::uint8_t>& out, std::size_t maxBytes) {
  // Straight into out, a piece at a time, where a piece read elsewhere
  // first would be copied again: a walk of a league reads ten thousand.
  constexpr std::size_t kPiece = 65536;
  // Appends to whatever out already holds. For maxBytes 100000 the pieces asked for are 65536 and
  // then 34464; a short read only makes the next request start further on, and the end of the file
  // ends the loop with success.
  for (std::size_t got = 0; got < maxBytes;) {
    if (Failing(SystemCall::Read, file.name, OnInterrupt::Retry)) return false;
    ++counts.reads;
    const std::size_t want = std::min(kPiece, maxBytes - got);
    const std::size_t at = out.size();
    out.resize(at + want);
    const ssize_t n = Retried([&] { return ::read(file.fd, out.data() + at, want); });
    // Cuts the room back to the bytes that came. A failed read gives -1, taken as 0 here, so out
    // returns to its size before this piece while earlier pieces stay.
    out.resize(at + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // A piece asked for beyond what the file held is not kept as room.
  if (out.capacity() - out.size() >= kPiece / 2) out.shrink_to_fit();
  return true;
}

bool ReadAt(const Descriptor& file, std::uint64_t offset, std::size_t size,
            std::vector<std::uint8_t>& out) {
  out.assign(size, 0);
  std::size_t got = 0;
  while (got < size) {
    if (Failing(SystemCall::Read, file.name, OnInterrupt::Retry)) return false;
    ++counts.reads;
    const ssize_t n = Retried([&] {
      return ::pread(file.fd, out.data() + got, size - got, static_cast<off_t>(offset + got));
    });
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Reaching the end of the file is success with a shorter out: asking for 10 bytes at offset 95
  // of a 100-byte file gives 5. Callers that need all the bytes must compare the size.
  out.resize(got);
  return true;
}

bool ReadOnceAt(const Descriptor& file, std::uint64_t offset, std::size_t size,
                std::vector<std::uint8_t>& out) {
  out.assign(size, 0);
  if (Failing(SystemCall::Read, file.name, OnInterrupt::Retry)) return false;
  ++counts.reads;
  // One pread and no loop: a short count becomes the size of out, and is not made up by a second
  // read that might see the file after another process has written to it.
  const ssize_t n =
      Retried([&] { return ::pread(file.fd, out.data(), size, static_cast<off_t>(offset)); });
  if (n < 0) return false;
  out.resize(static_cast<std::size_t>(n));
  return true;
}

bool WriteAll(const Descriptor& file, std::span<const std::uint8_t> bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    if (Failing(SystemCall::Write, file.name, OnInterrupt::Retry)) return false;
    ++counts.writes;
    const std::size_t piece = Piece(bytes.size() - done);
    // An EINTR from write means no byte was taken, so the retry cannot write a piece twice. If a
    // later piece fails, the earlier ones stay in the file, and the caller learns only that the
    // whole was not written.
    const ssize_t n = Retried([&] { return ::write(file.fd, bytes.data() + done, piece); });
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAllAt(const Descriptor& file, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  for (std::size_t done = 0; done < bytes.size();) {
    if (Failing(SystemCall::Write, file.name, OnInterrupt::Retry)) return false;
    ++counts.writes;
    const std::size_t piece = Piece(bytes.size() - done);
    const ssize_t n = Retried([&] {
      // The offset moves with done, and the descriptor's own position is neither used nor changed.
      // On a file opened with O_APPEND, Linux would append and ignore the offset.
      return ::pwrite(file.fd, bytes.data() + done, piece, static_cast<off_t>(offset + done));
    });
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool Truncate(const Descriptor& file, std::uint64_t length) {
  if (Failing(SystemCall::Truncate, file.name, OnInterrupt::Retry)) return false;
  ++counts.truncates;
  return Retried([&] { return ::ftruncate(file.fd, static_cast<off_t>(length)); }) == 0;
}

bool Flush(const Descriptor& file) {
  if (Failing(SystemCall::Flush, file.name, OnInterrupt::Retry)) return false;
  ++counts.flushes;
  return Retried([&] { return ::fsync(file.fd); }) == 0;
}

bool Close(Descriptor& file) {
  // The number is given up before close is called, so neither a second Close nor the destructor
  // can close it again, when it may already belong to another file. Unlike the destructor, this
  // reports the result of close, where a delayed write error can show; an empty Descriptor gives
  // false.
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
  if (Failing(SystemCall::Flush, ".", OnInterrupt::Retry)) return false;
  ++counts.flushes;
  // Syncing the directory is what makes new, renamed and removed names last through a crash. A
  // file system that cannot sync a directory, or is read-only, answers with one of these three
  // errors, which pass as success; any other, such as EIO, is a failure.
  return Retried([&] { return ::fsync(directory->fd); }) == 0 || errno == EINVAL ||
         errno == ENOTSUP || errno == EROFS;
}

bool StatOf(const Descriptor& file, struct stat& st) {
  if (Failing(SystemCall::Stat, file.name)) return false;
  ++counts.stats;
  return ::fstat(file.fd, &st) == 0;
}

bool SetGroupAndMode(const Descriptor& file, gid_t group, mode_t mode) {
  if (Failing(SystemCall::ChangeAttributes, file.name)) return false;
  // The owner -1 leaves the user as it is. The mode is set after the group because a change of
  // group may clear the set-user and set-group bits. If the second call fails, the new group
  // stays.
  return ::fchown(file.fd, static_cast<uid_t>(-1), group) == 0 && ::fchmod(file.fd, mode) == 0;
}

bool StatAt(std::string_view name, struct stat& st, bool followLink) {
  const std::string entry = NameOf(name);
  if (Failing(SystemCall::Stat, entry)) return false;
  ++counts.stats;
  return ::fstatat(GameDirectoryFd(), entry.c_str(), &st, followLink ? 0 : AT_SYMLINK_NOFOLLOW) ==
         0;
}

namespace {

// statx relative to the directory (or, with an empty name, of dirfd itself).
bool StatxWithFlags(int dirfd, const std::string& entry, int flags, struct stat& st,
                    bool& immutable, bool& appendOnly) {
  if (Failing(SystemCall::Stat, entry)) return false;
  ++counts.stats;
  struct statx x {};
  const char* path = flags & AT_EMPTY_PATH ? "" : entry.c_str();
  if (::statx(dirfd, path, flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &x) != 0) return false;
  // Only the fields below are filled from statx; the rest, the times and block counts among them,
  // read as 0 and must not be relied on.
  st = {};
  st.st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
  st.st_ino = x.stx_ino;
  st.st_mode = x.stx_mode;
  st.st_nlink = x.stx_nlink;
  st.st_uid = x.stx_uid;
  st.st_gid = x.stx_gid;
  st.st_size = static_cast<off_t>(x.stx_size);
  // The mask says which attributes the file system reports at all. False thus means "not set or
  // not known", not a promise that the file can be changed.
  immutable = (x.stx_attributes_mask & STATX_ATTR_IMMUTABLE) && (x.stx_attributes & STATX_ATTR_IMMUTABLE);
  appendOnly = (x.stx_attributes_mask & STATX_ATTR_APPEND) && (x.stx_attributes & STATX_ATTR_APPEND);
  return true;
}

}  // namespace

bool StatWithFlagsAt(std::string_view name, struct stat& st, bool& immutable, bool& appendOnly) {
  return StatxWithFlags(GameDirectoryFd(), NameOf(name), 0, st, immutable, appendOnly);
}

bool StatWithFlagsOf(const Descriptor& file, struct stat& st, bool& immutable, bool& appendOnly) {
  return StatxWithFlags(file.fd, file.name, AT_EMPTY_PATH, st, immutable, appendOnly);
}

bool AccessAt(std::string_view name, int mode) {
  const std::string entry = NameOf(name);
  if (Failing(SystemCall::Stat, entry)) return false;
  ++counts.stats;
  // AT_EACCESS judges by the effective ids, where faccessat would by default take the real ones. A
  // symbolic link is judged itself and not followed.
  return ::faccessat(GameDirectoryFd(), entry.c_str(), mode, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

bool Lock(const Descriptor& file, int operation) {
  if (Failing(SystemCall::Lock, file.name, OnInterrupt::Retry)) return false;
  ++counts.locks;
  return Retried([&] { return ::flock(file.fd, operation); }) == 0;
}

FileLock::FileLock(const Descriptor& f, int operation) : file(f) { Lock(file, operation); }

FileLock::~FileLock() {
  // The unlocking does not ask the hook, so an injected fault cannot leave the lock held.
  ++counts.locks;
  ::flock(file.fd, LOCK_UN);
}

bool UnlinkAt(std::string_view name) {
  const std::string entry = NameOf(name);
  // An interrupted unlink is reported and not repeated: if the first try had worked, the second
  // would fail with ENOENT. The same caution holds for the renames and links below.
  if (Failing(SystemCall::Unlink, entry)) return false;
  ++counts.unlinks;
  if (::unlinkat(GameDirectoryFd(), entry.c_str(), 0) != 0) return false;
  Unlisted(entry);
  return true;
}

bool RenameAt(std::string_view from, std::string_view to, unsigned flags) {
  const std::string source = NameOf(from), target = NameOf(to);
  if (Failing(SystemCall::Rename, BothNames(source, target))) return false;
  ++counts.renames;
  if (::renameat2(GameDirectoryFd(), source.c_str(), GameDirectoryFd(), target.c_str(), flags) != 0)
    return false;
  // After an exchange both names still exist, so the source stays listed.
  if (!(flags & RENAME_EXCHANGE)) Unlisted(source);
  Listed(target);
  return true;
}

bool LinkAt(std::string_view from, std::string_view to) {
  const std::string source = NameOf(from), target = NameOf(to);
  if (Failing(SystemCall::Link, target)) return false;
  ++counts.links;
  // linkat refuses a target that exists with EEXIST, so nothing is replaced. With flags 0 a source
  // that is a symbolic link is linked itself, not the file it leads to.
  if (::linkat(GameDirectoryFd(), source.c_str(), GameDirectoryFd(), target.c_str(), 0) != 0)
    return false;
  Listed(target);
  return true;
}

bool MakeDirectoryAt(std::string_view name, mode_t mode) {
  const std::string entry = NameOf(name);
  if (Failing(SystemCall::MakeDirectory, entry)) return false;
  if (::mkdirat(GameDirectoryFd(), entry.c_str(), mode) != 0) return false;
  Listed(entry);
  return true;
}

namespace {

// The entries of an open directory; fdopendir takes the descriptor.
std::optional<DirectoryListing> ListOpened(Descriptor directory) {
  if (!directory) return std::nullopt;
  ++counts.listings;
  // Once fdopendir succeeds the stream owns the number and closedir closes it, so the Descriptor
  // must let go first. When fdopendir fails nobody owns it, hence the close by hand.
  const int fd = std::exchange(directory.fd, -1);
  DIR* stream = ::fdopendir(fd);
  if (!stream) {
    ::close(fd);
    return std::nullopt;
  }
  DirectoryListing entries;
  while (const dirent* entry = ::readdir(stream)) {
    // The view points into the stream's own entry, which the next readdir may overwrite; Add
    // copies the bytes.
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") entries.Add(name, entry->d_type);
  }
  ::closedir(stream);
  return entries;
}

std::vector<std::string> NamesOf(const DirectoryListing& entries) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const DirectoryEntry entry : entries) names.emplace_back(entry.name);
  return names;
}

// Marks an empty cell of places_; the other values there are indexes into slots_.
constexpr std::uint32_t kNoPlace = UINT32_MAX;

std::size_t HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace

void DirectoryListing::Add(std::string_view name, unsigned char type) {
  // A slot keeps the length in 8 bits, so 255 is the most it can hold, which is also the longest
  // file name Linux allows.
  name = name.substr(0, 255);
  // Names lie end to end in blocks. A name that would not fit whole starts a new block, so none is
  // split and an append stays within the reserved room, leaving the earlier names of the block
  // where they are.
  if (names_.empty() || names_.back().size() + name.size() > kBlockMask + 1) {
    names_.emplace_back();
    names_.back().reserve(kBlockMask + 1);
  }
  std::string& block = names_.back();
  // The position packs the block number above the offset in the block: a name at offset 40 of the
  // third block gets 2 << kBlockBits | 40. It must be taken before the append, while the block's
  // size is still the name's start.
  slots_.push_back({static_cast<std::uint32_t>((names_.size() - 1) << kBlockBits | block.size()),
                    static_cast<std::uint8_t>(name.size()), type});
  block.append(name);
  // The hash table is built at the first AddOnce or Remove, so a listing that is only read through
  // pays nothing for it. Until then names are not checked against each other.
  if (places_.empty()) return;
  // Keeps the table at most half full. With 16 cells the eighth entry still fits, as 16 > 16 is
  // false; the ninth gives 18 > 16 and Index builds a table of 32.
  if (slots_.size() * 2 > places_.size()) {
    Index();
  } else {
    places_[Find(name)] = static_cast<std::uint32_t>(slots_.size() - 1);
  }
}

void DirectoryListing::AddOnce(std::string_view name, unsigned char type) {
  if (places_.empty()) Index();
  if (places_[Find(name)] == kNoPlace) Add(name, type);
}

void DirectoryListing::Remove(std::string_view name) {
  if (places_.empty()) Index();
  std::size_t place = Find(name);
  const std::uint32_t gone = places_[place];
  if (gone == kNoPlace) return;
  // Its place in the table is filled again from the entries after it
  // (open addressing without marks for the removed).
  const std::size_t mask = places_.size() - 1;
  places_[place] = kNoPlace;
  // An entry further on may have been pushed there by the one now gone. If A and B both hash to
  // cell 5, A sits in 5 and B in 6; with 5 merely emptied, a search for B would stop there and
  // miss it. So each entry up to the next empty cell is lifted out and placed anew, which moves B
  // to 5.
  for (std::size_t next = (place + 1) & mask; places_[next] != kNoPlace; next = (next + 1) & mask) {
    const std::uint32_t moving = places_[next];
    places_[next] = kNoPlace;
    places_[Find((*this)[moving].name)] = moving;
  }
  const auto last = static_cast<std::uint32_t>(slots_.size() - 1);
  // The last slot fills the gap, so slots_ stays dense but its order changes: removing slot 2 of 6
  // moves slot 5 to 2, and its cell in the table must then say 2. The removed name's bytes stay in
  // their block.
  if (gone != last) {
    places_[Find((*this)[last].name)] = gone;
    slots_[gone] = slots_[last];
  }
  slots_.pop_back();
}

std::size_t DirectoryListing::Find(std::string_view name) {
  // Gives the cell that holds the name or else the first empty one, where it would go. The table
  // must not be empty, its size must be a power of two for the mask to work, and an empty cell
  // must remain, or a search for an absent name would never end.
  const std::size_t mask = places_.size() - 1;
  for (std::size_t place = HashOf(name) & mask;; place = (place + 1) & mask)
    if (places_[place] == kNoPlace || (*this)[places_[place]].name == name) return place;
}

void DirectoryListing::Index() {
  // Doubling from 16 keeps the size a power of two and leaves more than half the cells empty: 20
  // entries need 42, so the size goes 16, 32, 64.
  std::size_t size = 16;
  while (size < slots_.size() * 2 + 2) size *= 2;
  places_.assign(size, kNoPlace);
  for (std::size_t i = 0; i < slots_.size(); ++i)
    places_[Find((*this)[i].name)] = static_cast<std::uint32_t>(i);
}

// Gives null when the directory cannot be read; a failure is not remembered, so the next call
// tries again. Without a OneListingPerRun the pointer leads into a static listing and is good only
// until the next call. With one, later calls give the same listing, corrected for the run's own
// changes but not for entries other processes make.
const DirectoryListing* ListEntries() {
  static std::optional<DirectoryListing> fresh;  // without OneListingPerRun
  if (runListing.entries) return runListing.entries.get();
  fresh.reset();
  if (Failing(SystemCall::ListDirectory, ".")) return nullptr;
  fresh = ListOpened(OpenAt(".", O_RDONLY | O_DIRECTORY));
  if (!fresh || !runListing.kept) return fresh ? &*fresh : nullptr;
  runListing.entries = std::make_shared<DirectoryListing>(std::move(*fresh));
  fresh.reset();
  return runListing.entries.get();
}

// Holding the pointer keeps the listing alive after the run has let it go. Until then it is the
// same object, so the run's creations and removals still change it, and a removal may move its
// last entry. Null before the first kept listing.
std::shared_ptr<const DirectoryListing> HoldRunListing() { return runListing.entries; }

void LetRunListingGo() { runListing.entries.reset(); }

std::optional<std::vector<std::string>> ListDirectory() {
  const DirectoryListing* entries = ListEntries();
  if (!entries) return std::nullopt;
  return NamesOf(*entries);
}

Descriptor WatchCreations() {
  if (Failing(SystemCall::Open, "(watch)")) return {};
  ++counts.opens;
  // Non-blocking, so that CreatedSince can read until the queue is empty and then get EAGAIN where
  // it would otherwise wait for the next event.
  Descriptor watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC), "(watch)");
  if (!watch) return watch;
  ++counts.stats;
  // The directory itself, by its descriptor, never again by a path.
  const std::string target = GameDirectoryFd() == AT_FDCWD
                                 ? std::string(".")
                                 : "/proc/self/fd/" + std::to_string(GameDirectoryFd());
  // A name moved in is new as much as one created. The first watch of an
  // instance is number 1 (StopWatching's).
  if (::inotify_add_watch(watch.fd, target.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR) != 1)
    return {};
  return watch;
}

void StopWatching(const Descriptor& watch) {
  if (watch) ::inotify_rm_watch(watch.fd, 1);
}

// Empties the queue, so a name is reported to one call and not again to the next, though it may
// appear twice in one answer. Nullopt means that what was created is unknown, which a caller must
// not take for "nothing new".
std::optional<std::vector<std::string>> CreatedSince(const Descriptor& watch) {
  if (!watch || Failing(SystemCall::Read, watch.name, OnInterrupt::Retry)) return std::nullopt;
  std::vector<std::string> names;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ++counts.reads;
    const ssize_t n = Retried([&] { return ::read(watch.fd, buffer, sizeof buffer); });
    if (n < 0) {
      if (errno == EAGAIN) return names;
      return std::nullopt;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // The kernel has dropped events, so the names gathered so far may lack some, and no list is
      // given.
      if (event->mask & IN_Q_OVERFLOW) return std::nullopt;
      // An event about the directory itself, or the IN_IGNORED that follows StopWatching, carries
      // no name and has len 0.
      if (event->len > 0) names.emplace_back(event->name);
      // Records vary in length: a 16-byte header and then len bytes, padding included. A name
      // padded to 16 bytes puts the next record 32 bytes on.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

// Only the outermost object starts and ends the kept listing. One made while another lives notes
// that in inner_ and does nothing at either end, so a function may hold its own without dropping
// its caller's listing.
OneListingPerRun::OneListingPerRun() : inner_(runListing.kept) {
  if (!inner_) runListing = {true, nullptr};
}
OneListingPerRun::~OneListingPerRun() {
  if (!inner_) runListing = {};
}

bool MakeDirectoryBelow(const Descriptor& directory, std::string_view name, mode_t mode) {
  const std::string entry = NameOf(name);
  if (Failing(SystemCall::MakeDirectory, directory.name + "/" + entry)) return false;
  return ::mkdirat(directory.fd, entry.c_str(), mode) == 0;
}

bool UnlinkBelow(const Descriptor& directory, std::string_view name, bool folder) {
  const std::string entry = NameOf(name);
  if (Failing(SystemCall::Unlink, directory.name + "/" + entry)) return false;
  ++counts.unlinks;
  // With folder set the entry must be an empty directory; without it, anything but a directory.
  return ::unlinkat(directory.fd, entry.c_str(), folder ? AT_REMOVEDIR : 0) == 0;
}

bool RenameInto(std::string_view from, const Descriptor& directory, std::string_view to) {
  const std::string source = NameOf(from), target = NameOf(to);
  if (Failing(SystemCall::Rename, BothNames(source, directory.name + "/" + target))) return false;
  ++counts.renames;
  // RENAME_NOREPLACE makes an existing target fail with EEXIST where a plain rename would
  // overwrite it. A rename cannot cross file systems, so the directory must be on the game
  // directory's.
  if (::renameat2(GameDirectoryFd(), source.c_str(), directory.fd, target.c_str(),
                  RENAME_NOREPLACE) != 0)
    return false;
  Unlisted(source);
  return true;
}

bool RenameBelow(const Descriptor& directory, std::string_view from, std::string_view to) {
  const std::string source = NameOf(from), target = NameOf(to);
  if (Failing(SystemCall::Rename,
              BothNames(directory.name + "/" + source, directory.name + "/" + target)))
    return false;
  ++counts.renames;
  return ::renameat2(directory.fd, source.c_str(), directory.fd, target.c_str(),
                     RENAME_NOREPLACE) == 0;
}

bool RenameOutOf(const Descriptor& directory, std::string_view from, std::string_view to) {
  const std::string source = NameOf(from), target = NameOf(to);
  if (Failing(SystemCall::Rename, BothNames(directory.name + "/" + source, target))) return false;
  ++counts.renames;
  // Unlike RenameInto and RenameBelow, this replaces a file that already has the target's name.
  return ::renameat(directory.fd, source.c_str(), GameDirectoryFd(), target.c_str()) == 0;
}

bool ChangeOwner(const Descriptor& file, uid_t owner, gid_t group) {
  if (Failing(SystemCall::ChangeAttributes, file.name)) return false;
  return ::fchown(file.fd, owner, group) == 0;
}

bool ChangeMode(const Descriptor& file, mode_t mode) {
  if (Failing(SystemCall::ChangeAttributes, file.name)) return false;
  return ::fchmod(file.fd, mode) == 0;
}

std::optional<std::vector<std::string>> ListBelow(const Descriptor& directory) {
  if (Failing(SystemCall::ListDirectory, directory.name)) return std::nullopt;
  ++counts.opens;
  const std::optional<DirectoryListing> entries =
      ListOpened(Descriptor(::dup(directory.fd), directory.name));
  if (!entries) return std::nullopt;
  return NamesOf(*entries);
}

bool AttributeFlagsOf(int fd, int& flags) {
  if (Failing(SystemCall::Stat, "(flags)")) return false;
  ++counts.stats;
  return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
}

std::optional<std::string> ReadLinkPath(const std::string& path) {
  if (Failing(SystemCall::Stat, path)) return std::nullopt;
  ++counts.stats;
  char target[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  if (n <= 0) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(n));
}

bool StatPath(const std::string& path, struct stat& st) {
  if (Failing(SystemCall::Stat, path)) return false;
  ++counts.stats;
  return ::stat(path.c_str(), &st) == 0;
}

std::string CurrentDirectoryPath() {
  if (Failing(SystemCall::Stat, ".")) return ".";
  ++counts.stats;
  char path[PATH_MAX];
  // When the path cannot be told, for instance because the directory was removed, "." still names
  // the place for a relative lookup.
  return ::getcwd(path, sizeof path) ? std::string(path) : std::string(".");
}

bool ActAs(uid_t user, gid_t group, const std::vector<gid_t>& groups) {
  if (Failing(SystemCall::Identity, std::to_string(user))) return false;
  // The order matters: once the user id is no longer root's, the process may not change its
  // groups. Setting the real, effective and saved ids together leaves no root id to return to. A
  // failure at a later step does not undo the earlier ones, so after false the identity may be
  // half changed.
  return ::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(group, group, group) == 0 &&
         ::setresuid(user, user, user) == 0;
}

bool FlushFileSystem() {
  if (Failing(SystemCall::Flush, "(file system)", OnInterrupt::Retry)) return false;
  Descriptor current;
  // syncfs needs a real descriptor and does not take AT_FDCWD, so the current directory is opened
  // for it. It flushes the whole file system that holds the directory, not just the game's files.
  if (GameDirectoryFd() == AT_FDCWD) {
    current = OpenAt(".", O_RDONLY | O_DIRECTORY);
    if (!current) return false;
  }
  ++counts.flushes;
  // Flushing twice is flushing once.
  return Retried([&] { return ::syncfs(current ? current.fd : GameDirectoryFd()); }) == 0;
}

namespace {
// Descriptors left to the run itself (the directory, its lock, the
// journals, the backup's folder and its copies, the terminal).
constexpr std::size_t kOwnDescriptors = 256;
}  // namespace

MoreOpenFiles::MoreOpenFiles(std::size_t wanted) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  before_ = limit.rlim_cur;
  const rlim_t needed = static_cast<rlim_t>(wanted + kOwnDescriptors);
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
    struct rlimit raised = limit;
    // An ordinary user may raise the soft limit up to the hard one, so the request is capped there
    // and may fall short of what was wanted.
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
      raised_ = true;
      limit = raised;
    }
  }
  const std::uint64_t most = limit.rlim_cur == RLIM_INFINITY ? needed : limit.rlim_cur;
  // What is left after the run's own share. For 1000 wanted, needed is 1256: a soft limit of 1024
  // under a hard one of 4096 is raised to 1256 and the room is 1000, while under a hard limit of
  // 1024 the room is 1024 - 256 = 768. A limit of 256 or less gives 0, not a wrapped-around
  // number.
  room_ = most > kOwnDescriptors ? std::min<std::uint64_t>(wanted, most - kOwnDescriptors) : 0;
}

MoreOpenFiles::~MoreOpenFiles() {
  if (!raised_) return;
  struct rlimit limit {};
  // The limits are read again so that the hard limit in force now is kept and just the soft one is
  // put back. Files already open above the lowered limit stay open; it binds new ones.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = static_cast<rlim_t>(before_);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}
