// Every system call the utility makes on the game directory and its files,
// and the few it makes by path (the walk to the directory, the identity it
// takes), in one place, as SQLite's os_unix.c routes its calls through one
// table: a rule added here holds for every caller, the fault seam
// (core/files/fault_points.h) can fail any call with any errno, and a test
// can count them. (The terminal's own reads and writes are the console's.)
//
// Names are entries of the game directory, never paths: every call is made
// relative to the directory's descriptor (UseGameDirectory), or to the
// current directory until one is set. A call returns false (or an empty
// Descriptor) with errno set, as the kernel would; the callers decide which
// run-time error a failure is.
//
// EINTR is retried only where a retry is safe, because the interrupted
// call took no effect or taking it twice is taking it once: read, write,
// open of an existing file (not one that creates), ftruncate to a length,
// fsync, syncfs and flock. unlink, rename, link, mkdir, fchown, fchmod and
// the identity change are not retried: the first call may have taken
// effect, so EINTR is the caller's failure.
//
// Stable for tests: SystemCallCounts, CallCounts, ResetCallCounts and the
// SystemCall kinds of the fault seam.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The one owner of a descriptor: closes it when it goes, moves, never
// copies. It keeps the name it was opened by, for the fault seam and for
// the error a failed call becomes. Closing errors are not reported: every
// write that matters has been checked and flushed before.
struct Descriptor {
  Descriptor() = default;
  Descriptor(int fd, std::string name);
  Descriptor(Descriptor&& other) noexcept;
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();

  explicit operator bool() const { return fd >= 0; }
  int fd = -1;
  std::string name;
};

// How many calls of each kind the layer has made since the last reset
// (calls failed by the fault seam are not made and not counted).
struct SystemCallCounts {
  std::uint64_t opens = 0;
  std::uint64_t reads = 0;
  std::uint64_t writes = 0;
  std::uint64_t flushes = 0;  // fsync, fdatasync, syncfs, sync_file_range
  std::uint64_t stats = 0;    // fstat, fstatat, faccessat
  std::uint64_t truncates = 0;
  std::uint64_t locks = 0;
  std::uint64_t unlinks = 0;
  std::uint64_t renames = 0;
  std::uint64_t links = 0;
  std::uint64_t listings = 0;
};
SystemCallCounts CallCounts();
void ResetCallCounts();

// A file by its path, relative to the current directory (a file the sysop
// names, outside the game directory).
Descriptor OpenPath(const std::string& path, int flags, mode_t mode = 0666);

// The game directory: opened once by path, then the base of every name and
// the current directory (false, nothing changed, when fchdir fails).
Descriptor OpenDirectoryPath(const std::string& path);
bool UseGameDirectory(Descriptor directory);  // an empty one: the current directory again
int GameDirectoryFd();                        // AT_FDCWD until one is used

// openat(game directory, name, flags | O_CLOEXEC, mode).
Descriptor OpenAt(std::string_view name, int flags, mode_t mode = 0666);
// openat relative to another directory (the walk down a path, the reset's
// backup folder).
Descriptor OpenBelow(const Descriptor& directory, std::string_view name, int flags,
                     mode_t mode = 0600);

// The text of the symbolic link a descriptor opened with O_PATH|O_NOFOLLOW
// stands for (readlinkat with an empty name: the link read is the one
// whose owner was checked, whatever is renamed over it meanwhile).
bool ReadLinkOf(const Descriptor& link, std::string& text);

// Appends what the file holds from its position on, up to maxBytes in all.
bool ReadUpTo(const Descriptor& file, std::vector<std::uint8_t>& out, std::size_t maxBytes);
// The bytes at [offset, offset + size), fewer where the file ends first.
bool ReadAt(const Descriptor& file, std::uint64_t offset, std::size_t size,
            std::vector<std::uint8_t>& out);
// One pread of at most size bytes: a regular file gives fewer only where
// it ends, so a file asked for with a byte to spare is read whole in one
// call, with no read past its end.
bool ReadOnceAt(const Descriptor& file, std::uint64_t offset, std::size_t size,
                std::vector<std::uint8_t>& out);
// Every byte, at the position or at the offset.
bool WriteAll(const Descriptor& file, std::span<const std::uint8_t> bytes);
bool WriteAllAt(const Descriptor& file, std::span<const std::uint8_t> bytes, std::uint64_t offset);
bool Truncate(const Descriptor& file, std::uint64_t length);
bool Flush(const Descriptor& file);  // fsync
// Closes at once and says whether the close succeeded (some file systems
// report a failed write only there); the descriptor is empty after.
bool Close(Descriptor& file);
// fsync of the game directory's entries. A file system that cannot sync a
// directory is no failure of ours.
bool FlushDirectory();

bool StatOf(const Descriptor& file, struct stat& st);
// fchown of the group alone (when it differs), then fchmod.
bool SetGroupAndMode(const Descriptor& file, gid_t group, mode_t mode);
// fstatat; a link is followed only when asked.
bool StatAt(std::string_view name, struct stat& st, bool followLink = false);
// fstatat by statx, a link never followed, with the file's immutable and
// append-only attributes (false where the file system keeps none): one
// call where a walk of thousands of files would otherwise open each.
bool StatWithFlagsAt(std::string_view name, struct stat& st, bool& immutable, bool& appendOnly);
// The same of an open file (statx of its descriptor).
bool StatWithFlagsOf(const Descriptor& file, struct stat& st, bool& immutable, bool& appendOnly);
// faccessat with AT_EACCESS: the kernel's answer for the acting user.
bool AccessAt(std::string_view name, int mode);

// flock; operation as flock's (LOCK_SH, LOCK_EX, | LOCK_NB, LOCK_UN).
bool Lock(const Descriptor& file, int operation);
// An flock held while it lives. Where the file system has none, the work
// goes on without it.
struct FileLock {
  FileLock(const Descriptor& file, int operation);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  const Descriptor& file;
};

// unlinkat, renameat2 (flags as renameat2's, e.g. RENAME_NOREPLACE),
// linkat (a link is never followed), mkdirat.
bool UnlinkAt(std::string_view name);
bool RenameAt(std::string_view from, std::string_view to, unsigned flags = 0);
bool LinkAt(std::string_view from, std::string_view to);
bool MakeDirectoryAt(std::string_view name, mode_t mode);

// An entry of the game directory as its listing gives it: the name, and
// the kind where the file system tells it (dirent's d_type: DT_REG,
// DT_DIR, DT_LNK, ...; DT_UNKNOWN where it does not, and for an entry the
// run made itself), so that a walk of thousands of files needs no stat of
// each. The name is the listing's own text: good while the listing is.
struct DirectoryEntry {
  std::string_view name;
  unsigned char type = 0;  // DT_UNKNOWN
};

// A directory's entries with every name in one text, a few bytes besides
// each: a listing of tens of thousands of files costs little more than its
// names. The run's own creations and removals are found by a table of
// their places, made at the first of them.
class DirectoryListing {
 public:
  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  DirectoryEntry operator[](std::size_t i) const {
    const Slot& slot = slots_[i];
    return {std::string_view(names_[slot.at >> kBlockBits]).substr(slot.at & kBlockMask, slot.size),
            slot.type};
  }
  struct Iterator {
    const DirectoryListing* listing;
    std::size_t i;
    DirectoryEntry operator*() const { return (*listing)[i]; }
    Iterator& operator++() {
      ++i;
      return *this;
    }
    bool operator==(const Iterator& other) const { return i == other.i; }
  };
  // Where an entry's name stands in the listing's one text: it stays there
  // whatever is added or removed since, for as long as the listing lives.
  struct NamePlace {
    std::uint32_t at = 0;
    std::uint8_t size = 0;
  };
  NamePlace PlaceOf(std::size_t i) const { return {slots_[i].at, slots_[i].size}; }
  std::string_view NameAt(NamePlace place) const {
    return std::string_view(names_[place.at >> kBlockBits]).substr(place.at & kBlockMask, place.size);
  }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, slots_.size()}; }

  void Add(std::string_view name, unsigned char type);
  // Added unless the name is listed already.
  void AddOnce(std::string_view name, unsigned char type);
  // The last entry takes the place of the one gone.
  void Remove(std::string_view name);

 private:
  struct Slot {
    std::uint32_t at;   // block, then the place in it
    std::uint8_t size;  // a Linux name is at most 255 bytes
    unsigned char type;
  };
  std::size_t Find(std::string_view name);  // the place in places_, or where it would go
  void Index();
  // Blocks that never move, where one text doubling would hold the old
  // and the new at once.
  static constexpr unsigned kBlockBits = 16;
  static constexpr std::uint32_t kBlockMask = (1u << kBlockBits) - 1;
  std::vector<std::string> names_;
  std::deque<Slot> slots_;
  std::vector<std::uint32_t> places_;  // open addressing, of slot numbers; empty until a change
};
// The game directory's entries but "." and "..", in the order the
// directory gives them (after the run's own removals, in no set order);
// null when it cannot be read. The listing stays
// until the next one (the run's own, under OneListingPerRun).
const DirectoryListing* ListEntries();
// Their names alone.
std::optional<std::vector<std::string>> ListDirectory();
// The run's listing (under OneListingPerRun), kept for whoever holds
// places of its names beyond the run's own; null when there is none.
std::shared_ptr<const DirectoryListing> HoldRunListing();
// Lets the run's listing go before the run changes thousands of its
// entries, which it would otherwise follow one by one (and index to do
// so): a lookup after them reads the directory again.
void LetRunListingGo();

// Names made in the game directory from now on, told by the kernel
// (inotify): for a reader of many files that trusts its listing for the
// journals there are, and must know of one made after it. An empty watch
// where the kernel gives none.
Descriptor WatchCreations();
// The names made since the last look, without waiting; nullopt when the
// kernel lost count (its queue overflowed) or the watch cannot be read.
std::optional<std::vector<std::string>> CreatedSince(const Descriptor& watch);
// The watch ended, its descriptor still open: a watch removed is freed by
// the kernel in the background, where closing one still in place waits for
// that (some milliseconds, at the end of every run). For a reader done with
// its looks, as long before the close as it can.
void StopWatching(const Descriptor& watch);

// While one lives, the game directory is read at most once: a one-shot
// command's lookups all use that listing, which the run's own creations,
// removals and renames keep true (what another program does meanwhile is
// seen by the next run, as it would be a moment later anyway). The screens,
// which run for hours beside the game, hold none and read it afresh, but
// for one operation that holds its own (the reset's plan); one made while
// another lives changes nothing.
struct OneListingPerRun {
  OneListingPerRun();
  ~OneListingPerRun();
  OneListingPerRun(const OneListingPerRun&) = delete;
  OneListingPerRun& operator=(const OneListingPerRun&) = delete;

 private:
  bool inner_ = false;
};

// For the complete reset's backup folder, relative to its descriptor: a
// folder made, an entry (or an empty folder) removed, a game directory
// entry moved in (never over one there), its entries listed.
bool MakeDirectoryBelow(const Descriptor& directory, std::string_view name, mode_t mode);
bool UnlinkBelow(const Descriptor& directory, std::string_view name, bool folder = false);
bool RenameInto(std::string_view from, const Descriptor& directory, std::string_view to);
// One entry of the folder renamed within it, never over one there.
bool RenameBelow(const Descriptor& directory, std::string_view from, std::string_view to);
// An entry of the folder moved into the game directory, over what has the
// name there (a link is replaced, never followed).
bool RenameOutOf(const Descriptor& directory, std::string_view from, std::string_view to);
// fchown (-1 leaves one as it is) and fchmod of an open file.
bool ChangeOwner(const Descriptor& file, uid_t owner, gid_t group);
bool ChangeMode(const Descriptor& file, mode_t mode);
std::optional<std::vector<std::string>> ListBelow(const Descriptor& directory);
// The kernel's attribute flags of an open file (FS_IOC_GETFLAGS: immutable,
// append-only); false where the file system keeps none.
bool AttributeFlagsOf(int fd, int& flags);

// Outside the game directory, by path: the target of a link (the kernel's
// name of a descriptor under /proc), a stat (the shell's $PWD, to compare
// with the current directory), the current directory's path (for what the
// run says of it).
std::optional<std::string> ReadLinkPath(const std::string& path);
bool StatPath(const std::string& path, struct stat& st);
std::string CurrentDirectoryPath();

// The run's supplementary groups, group and user, given up for these in
// that order (once the user is given up, so is the right to set groups).
bool ActAs(uid_t user, gid_t group, const std::vector<gid_t>& groups);

// syncfs: everything on the game directory's file system made durable at
// once (the fault seam names it "(file system)").
bool FlushFileSystem();

// Room for `wanted` more descriptors while it lives: the soft limit of open
// files raised towards the hard one (a process call, not one on the game
// directory), put back when it goes. room() says how many of them fit,
// leaving the run's own a margin.
class MoreOpenFiles {
 public:
  explicit MoreOpenFiles(std::size_t wanted);
  ~MoreOpenFiles();
  MoreOpenFiles(const MoreOpenFiles&) = delete;
  MoreOpenFiles& operator=(const MoreOpenFiles&) = delete;
  std::size_t room() const { return room_; }

 private:
  std::uint64_t before_ = 0;
  bool raised_ = false;
  std::size_t room_ = 0;
};
