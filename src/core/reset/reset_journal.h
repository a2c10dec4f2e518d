// The complete reset as one transaction. Its whole plan is written first to
// one hidden journal, made durable together with the backup of what it
// removes by one flush of the file system; from then on the reset is
// decided: the steps are carried out without a flush each, everything is
// flushed at once, and the journal goes. A run cut short leaves the journal,
// and the next run that may write finishes the reset before anything else.
// Every step can be done again without harm, and each names the file it is
// for by device and inode: a file replaced since is skipped, never touched.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/run_notes.h"
#include "core/files/system_calls.h"

inline constexpr std::string_view kResetJournalName = ".stumpmaint-reset.journal";
// Holds one folder per reset, named for its UTC time: what it deleted
// (moved there) and the old bytes of what it rewrote.
inline constexpr std::string_view kBackupRootName = ".stumpmaint-reset";
inline constexpr int kDefaultBackupsKept = 4;
// The most a reset's journal holds: a step per team and message file of the
// directory and the two settings texts. Each step takes at most 37 bytes
// but for the two texts (64 KiB each), so 1,000,000 steps fit in 64 MiB; a
// longer journal is none of ours and is never read.
inline constexpr std::size_t kMostResetSteps = 1'000'000;
inline constexpr std::uint64_t kMostResetJournalBytes = 64u << 20;

enum class ResetStepKind : std::uint8_t {
  Delete = 1,     // moved into the backup folder, or unlinked without one
  ClearTeam = 2,  // a never-delete team cleared as the reset clears it
  WriteText = 3,  // SYSTEM.PVL's or CONFIG.PVL's new text
};

// A file as the plan found it, for the backup's manifest.
struct FoundFile {
  std::uint64_t size = 0;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;  // type and permission bits
  // Of the bytes the plan read whole (a team it deletes): the backup need
  // not read the file again.
  bool checksummed = false;
  std::uint64_t checksum = 0;
};

struct ResetStep {
  ResetStepKind kind = ResetStepKind::Delete;
  std::string name;  // real name in the game directory
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::string text;  // WriteText
  const FoundFile* found = nullptr;  // not journalled; none: looked at anew
  // Not journalled: the plan's own descriptor of the file (a kept team,
  // open for reading and writing), which the backup copies and the step
  // writes once the name is seen to lead to it still, then closes.
  Descriptor* held = nullptr;
};

struct ResetIntent {
  std::string backupFolder;  // inside kBackupRootName; empty: no backup
  std::vector<ResetStep> steps;
  int keep = kDefaultBackupsKept;  // the newest backups the finished reset leaves
  // The folder is made under StagingFolderName(backupFolder) and takes its
  // own name once every step is done; a journal of the first format made
  // it under its own name at once.
  bool staged = true;
};

// ".partial-2026-12-28T04-00-00Z": never taken for a backup, never counted.
std::string StagingFolderName(const std::string& backupFolder);

// What the plan keeps of a stat: the fields its check and steps use, in
// a third of the room.
struct ListedStat {
  std::uint64_t st_dev = 0, st_ino = 0, st_size = 0;
  std::uint32_t st_mode = 0, st_uid = 0, st_gid = 0;
  std::uint32_t st_nlink = 0;  // more than it holds counts as its most
  ListedStat& operator=(const struct stat& st);
};
// An entry of the game directory with a DOS name and the extension (any
// case) from the run's one listing, a link never followed, stated when it
// is used (StatListedEntry, or the read of one: ReadListedFile).
struct GameEntry {
  std::string realName;
  ListedStat st{};
  bool immutable = false;
  bool appendOnly = false;
  bool journalPending = false;  // a save's journal for it was listed too
  bool statted = true;          // false: listed as an ordinary file, st not yet filled
};

// Those entries, sorted as the team listing sorts, a few bytes each while
// the run's listing stands (under OneListingPerRun): each made a GameEntry,
// not stated, when it is wanted, for a walk of thousands that would
// otherwise hold them all at once. An entry whose kind the listing does
// not tell is taken only when a stat finds an ordinary file.
class ListedGameFiles {
 public:
  explicit ListedGameFiles(std::string_view extension);
  std::size_t size() const { return places_.size(); }
  std::string_view Name(std::size_t i) const { return (*listing_)[places_[i].place].name; }
  // Where the name stands in the listing's text, for one kept past the walk.
  DirectoryListing::NamePlace NamePlaceOf(std::size_t i) const {
    return listing_->PlaceOf(places_[i].place);
  }
  GameEntry Entry(std::size_t i) const;

 private:
  struct Place {  // four bytes: a listing holds fewer than 2^31 entries
    std::uint32_t place : 31;  // in the listing
    std::uint32_t journal : 1;
  };
  const DirectoryListing* listing_ = nullptr;
  std::vector<Place> places_;
};
// The order of the listing: names compared in upper case, <0, 0 or >0.
int CompareUpper(std::string_view a, std::string_view b);
// Fills in st and the flags of an entry not stated yet; false when it is
// gone or no ordinary file any more.
bool StatListedEntry(GameEntry& entry);

// The listed file's first bytes (at most maxBytes, in one read), read only
// while it is still the file listed, its st and flags filled in from the
// open file; empty otherwise. For a file with no pending journal: one open
// and one stat, where a read through the journal would look for one.
// With `open`, the file is opened for reading and writing where the kernel
// lets the acting user (else for reading, and `open` stays empty), and the
// descriptor is handed over still holding its shared flock.
std::optional<std::vector<std::uint8_t>> ReadListedFile(GameEntry& entry, std::size_t maxBytes,
                                                        Descriptor* open = nullptr);

// The immutable and append-only flags of an open file, where the file
// system keeps them (the directory's, and a file reached by its name).
struct FileFlags {
  bool immutable = false;
  bool appendOnly = false;
};
FileFlags FlagsOf(int fd);

std::vector<std::uint8_t> EncodeResetIntent(const ResetIntent& intent);

// Every step of an intent, walked in its order as often as asked: a reset
// of thousands of files makes each step as it comes to it, where a list of
// them all would hold every one at once.
using ResetStepVisit = std::function<void(const ResetStep& step)>;
using ResetStepWalk = std::function<void(const ResetStepVisit& visit)>;
ResetStepWalk StepsOf(const ResetIntent& intent);
std::optional<ResetIntent> DecodeResetIntent(std::span<const std::uint8_t> bytes);

// What the reset makes of a kept team's bytes (at most 16 records read):
// record 1 loses its manager and BBS texts, every record of 1..SquadSize
// (record 1 at least) its figures; the records past those are cut off.
// Empty when the bytes hold no team.
std::optional<std::vector<std::uint8_t>> ClearedTeamBytes(std::span<const std::uint8_t> bytes);

// Why the backup root cannot take a reset's folder, or empty: it must be a
// folder (not a link) of the acting user that nobody else may write.
std::optional<std::string> BackupRootProblem();

// Why a reset cannot begin beside the journal there: one that is not ours
// (a link, another's, not of our format, longer than ours may be) is left
// alone, and a reset's own could not be made in its place.
std::optional<std::string> ResetJournalProblem();

// The folder's name for this moment: "2026-12-28T04-00-00Z".
std::string BackupFolderName();

// A reset that could not begin: nothing in the game directory changed.
struct ResetNotBegun {
  std::string line;  // "the backup could not be made: No space left on device"
  int runtimeError;
};

// What the backup and the restore read or copy of a file at a time: its
// memory stays bounded whatever the file.
inline constexpr std::size_t kCopyPiece = 64 * 1024;
// What the journal and the manifest gather before a write: a few writes
// more for a league of thousands, where a copy's piece would hold two.
inline constexpr std::size_t kTextPiece = 16 * 1024;

// Makes the backup under its staging name (copies, in pieces, of the files
// that WriteText and ClearTeam rewrite; the folder for the deleted ones; the
// manifest last) and the journal, then one flush. A file to copy larger
// than kLargestBackedUpFile stops it. On any failure everything it made is
// removed: ResetNotBegun, or whatever else was thrown.
void BeginReset(const ResetIntent& intent);
// The same of the intent's folder and keep with its steps walked (the
// intent's own list is not looked at): the backup's manifest and the
// journal are written a piece at a time as the steps come.
void BeginWalkedReset(const ResetIntent& intent, const ResetStepWalk& steps);

// A step's outcome as the run tells it.
enum class ResetStepOutcome { Done, AlreadyDone, Skipped };
using ResetStepReport = std::function<void(std::size_t index, ResetStepOutcome outcome)>;

// Carries out every step (each skipped one named in notes), the
// backup folder named, then the flush, the journal removed, the directory
// flushed, and the backups past the intent's newest `keep` pruned. A step
// that fails is its run-time error, and the journal stays for the next
// run. Returns the steps that were not done already.
std::size_t CarryOutResetSteps(const ResetIntent& intent, RunNotes& notes,
                               const ResetStepReport& report = {});
// The same with the steps walked: report hears of each step before the
// walk goes on to the next.
std::size_t CarryOutWalkedResetSteps(const ResetIntent& intent, const ResetStepWalk& steps,
                                     RunNotes& notes, const ResetStepReport& report = {});

// For a run that may write, before anything else: finishes a reset cut
// short, returning how many of its steps were left; empty when none was
// pending. A journal of ours that is torn (the reset never began) is
// removed; one that is not ours is left alone and named in notes.
// With none pending, a staging folder a reset cut short before it was
// decided is removed and named.
std::optional<std::size_t> FinishInterruptedReset(RunNotes& notes);

// The backup root's folders with a backup's name, oldest first.
std::vector<std::string> BackupFolders();

// The backup root, made when asked and missing, and a folder in it: each
// only when it is a folder of the acting user that nobody else may write,
// never through a link; else empty, errno set.
Descriptor OpenBackupRoot(bool create);
Descriptor OpenBackupFolder(const Descriptor& root, const std::string& folder, bool create,
                            bool fresh = false);
// Removes every entry of a folder in the root and the folder, never
// following a link.
void RemoveBackupFolder(const Descriptor& root, const std::string& folder);
// "2026-12-28T04-00-00Z", or with "-2", "-3" ...: nothing that could lead
// out of the backup root.
bool IsBackupFolderName(std::string_view name);
// "stumpmaint: " and the line, for the caller to say.
void AddResetNote(RunNotes& notes, const std::string& line);

// "stumpmaint: finished an interrupted reset (N steps were left)"
std::string FinishedResetNote(std::size_t left);

// For the commands that only read: the pending reset's outcome, as the
// files will be once a writing run has finished it. Read once per run and
// said once in the run's notes; a run that may write stops asking once its
// own recovery has run (FinishInterruptedReset stops the view).
struct PendingResetView {
  std::vector<ResetStep> steps;
};
const PendingResetView* PendingReset();
void StopPendingResetView();
// What a read of the named file (real name) gives once the pending reset is
// finished: nothing for a file it deletes, else the bytes as it leaves them.
std::optional<std::vector<std::uint8_t>> AsPendingResetLeaves(const std::string& name,
                                                              std::vector<std::uint8_t> bytes);
bool PendingResetDeletes(std::string_view name);
// Shows the reads and the listing of the journal's layer the files as the
// pending reset leaves them (SetPendingView): for every run, which finishes
// the reset only once it may write. Each call starts afresh, the pending
// reset not yet read nor said; notes must outlive the view.
void UsePendingResetView(RunNotes& notes);
