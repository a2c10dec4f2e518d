#include "core/reset/reset_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <utility>

#include "core/reset/backup_manifest.h"
#include "core/text/byte_codec.h"
#include "core/files/dos_names.h"
#include "core/text/dos_text.h"
#include "core/files/file_rules.h"
#include "core/journal/journal.h"
#include "core/files/runtime_error.h"
#include "core/files/system_calls.h"
#include "core/team/team_file.h"

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'S', 'T', 'U', 'M', 'P', 'R', 'S', 'T'};
// 2 adds the keep count and the staged backup folder; 1 is still finished.
constexpr std::uint32_t kVersion = 2;
constexpr std::string_view kStagingPrefix = ".partial-";

const std::string kJournal(kResetJournalName);
const std::string kBackupRoot(kBackupRootName);

std::string Reason(int error) { return std::strerror(error); }

// What a run has learnt of the pending reset: read at the first look,
// said once.
struct PendingResetState {
  bool loaded = false;
  bool said = false;
  std::optional<PendingResetView> view;
  RunNotes* notes = nullptr;
};
// The view the run installed; none once its recovery has run. Made anew by
// each installation, so nothing one run learnt reaches the next.
std::shared_ptr<PendingResetState> pendingState;

void Note(RunNotes& notes, const std::string& line) { notes.Add("stumpmaint: " + line); }

bool Identifies(const ResetStep& step, const struct stat& st) {
  return static_cast<std::uint64_t>(st.st_dev) == step.device &&
         static_cast<std::uint64_t>(st.st_ino) == step.inode;
}

bool OwnPrivateFolder(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

// The folder just opened, if it is one of ours that nobody else may write;
// else empty, errno set.
Descriptor OwnPrivateFolderOrNone(Descriptor dir) {
  struct stat st {};
  if (!dir || !StatOf(dir, st)) return {};
  if (!OwnPrivateFolder(st)) {
    errno = EACCES;
    return {};
  }
  return dir;
}

}  // namespace

// The backup root, made when missing; empty (errno set) when it is no
// folder of ours.
Descriptor OpenBackupRoot(bool create) {
  if (create && !MakeDirectoryAt(kBackupRoot, 0700) && errno != EEXIST) return {};
  return OwnPrivateFolderOrNone(OpenAt(kBackupRoot, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
}

// fresh: made now, never one that was there.
Descriptor OpenBackupFolder(const Descriptor& root, const std::string& folder, bool create,
                            bool fresh) {
  if (create && !MakeDirectoryBelow(root, folder, 0700) && (fresh || errno != EEXIST)) return {};
  return OwnPrivateFolderOrNone(OpenBelow(root, folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
}

// Removes every entry of a backup folder and the folder, never following
// a link (an entry is unlinked, whatever it is).
void RemoveBackupFolder(const Descriptor& root, const std::string& folder) {
  const Descriptor dir = OpenBelow(root, folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (!dir) return;
  if (const std::optional<std::vector<std::string>> names = ListBelow(dir))
    for (const std::string& name : *names) UnlinkBelow(dir, name);
  UnlinkBelow(root, folder, true);
}

// "2026-12-28T04-00-00Z", with "-2", "-3" ... where a second reset of the
// same second needs its own.
// Nothing else: the name comes back from a journal, and must never walk
// out of the backup root.
bool IsBackupFolderName(std::string_view name) {
  if (name.size() < 20 || name[4] != '-' || name[10] != 'T' || name[19] != 'Z') return false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!std::all_of(name.begin(), name.begin() + 4, digit)) return false;
  if (!std::all_of(name.begin(), name.begin() + 19,
                   [&](char c) { return digit(c) || c == '-' || c == 'T'; }))
    return false;
  const std::string_view suffix = name.substr(20);
  return suffix.empty() || (suffix.size() >= 2 && suffix[0] == '-' &&
                            std::all_of(suffix.begin() + 1, suffix.end(), digit));
}

void AddResetNote(RunNotes& notes, const std::string& line) { Note(notes, line); }

namespace {

// Oldest first; a folder's suffix sorts it after the plain name of its second.
std::vector<std::string> BackupFoldersBelow(const Descriptor& root) {
  std::vector<std::string> folders;
  std::optional<std::vector<std::string>> names = ListBelow(root);
  if (!names) return folders;
  for (std::string& name : *names)
    if (IsBackupFolderName(name)) folders.push_back(std::move(name));
  std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() && a.compare(0, 20, b, 0, 20) == 0 ? a.size() < b.size() : a < b;
  });
  return folders;
}

// A folder without a manifest (an older release's) is a backup as much as
// one with: only the name counts.
void PruneBackups(const Descriptor& root, int keep) {
  const std::vector<std::string> folders = BackupFoldersBelow(root);
  const std::size_t kept = static_cast<std::size_t>(std::max(keep, 1));
  for (std::size_t i = 0; i + kept < folders.size(); ++i) RemoveBackupFolder(root, folders[i]);
}

// Staging folders a reset left before it was decided: never a backup.
void RemoveStagingFolders(RunNotes& notes) {
  const Descriptor root = OpenBackupRoot(false);
  if (!root) return;
  const std::optional<std::vector<std::string>> names = ListBelow(root);
  if (!names) return;
  for (const std::string& name : *names) {
    if (!name.starts_with(kStagingPrefix) ||
        !IsBackupFolderName(std::string_view(name).substr(kStagingPrefix.size())))
      continue;
    RemoveBackupFolder(root, name);
    Note(notes, "removed " + kBackupRoot + "/" + name + ", a backup a reset cut short before it began");
  }
}

[[noreturn]] void NotBegun(const std::string& line, int error) { throw ResetNotBegun{line, error}; }

[[noreturn]] void BackupFailed() {
  NotBegun("the backup could not be made: " + Reason(errno), kErrorWriteFailed);
}

[[noreturn]] void TooLarge(const std::string& name) {
  NotBegun("the backup could not be made: " + name + " is larger than " +
               std::to_string(kLargestBackedUpFile >> 20) + " MiB, which no game file is",
           kErrorWriteFailed);
}

// The file as the plan found it (one stat fewer for each of thousands),
// else as it is now; false when it is gone.
bool Describe(const ResetStep& step, ManifestEntry& entry, mode_t& type) {
  FoundFile found;
  if (step.found) {
    found = *step.found;
  } else {
    struct stat st {};
    if (!StatAt(step.name, st,
                IsSettingsFileName(step.name) && step.kind != ResetStepKind::Delete)) {
      if (errno == ENOENT) return false;
      BackupFailed();
    }
    found = {static_cast<std::uint64_t>(st.st_size), st.st_uid, st.st_gid, st.st_mode};
  }
  entry.name = step.name;
  entry.size = found.size;
  entry.owner = found.owner;
  entry.group = found.group;
  entry.mode = found.mode & 07777;
  type = found.mode & S_IFMT;
  return true;
}

// Reads the file in pieces, each written on to `to` where there is one;
// the first `keepBytes` are kept in `head`. Returns the checksum. A file
// of the size it was listed with takes one piece and no read past it.
std::uint64_t ReadInPieces(const Descriptor& from, const Descriptor* to, std::size_t keepBytes,
                           std::vector<std::uint8_t>& head, std::uint64_t listedSize) {
  Checksummer checksum;
  std::vector<std::uint8_t> piece;
  for (std::uint64_t offset = 0;; offset += piece.size()) {
    const std::size_t wanted =
        offset <= listedSize
            ? static_cast<std::size_t>(std::min<std::uint64_t>(kCopyPiece, listedSize - offset + 1))
            : kCopyPiece;
    if (!ReadOnceAt(from, offset, wanted, piece)) BackupFailed();
    if (piece.empty()) return checksum.Sum();
    checksum.Add(piece);
    if (head.size() < keepBytes)
      head.insert(head.end(), piece.begin(),
                  piece.begin() +
                      static_cast<std::ptrdiff_t>(std::min(piece.size(), keepBytes - head.size())));
    if (to && !WriteAllAt(*to, piece, offset)) BackupFailed();
    if (offset + piece.size() > kLargestBackedUpFile) TooLarge(from.name);
    if (piece.size() < wanted) return checksum.Sum();  // its end
  }
}

// What the manifest says of a file the reset moves into the folder, read
// as it is now: a link is the link itself.
std::optional<ManifestEntry> DescribeDeleted(const ResetStep& step) {
  ManifestEntry entry;
  mode_t type = 0;
  if (!Describe(step, entry, type))
    return std::nullopt;  // gone since the plan: its step is skipped
  entry.link = type == S_IFLNK;
  if (type != S_IFREG || entry.size > kLargestBackedUpFile) return entry;  // moved unread
  if (step.found && step.found->checksummed) {  // read whole by the plan
    entry.checksum = step.found->checksum;
    return entry;
  }
  const Descriptor from = OpenAt(step.name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!from) {
    if (errno == ENOENT) return std::nullopt;
    BackupFailed();
  }
  std::vector<std::uint8_t> none;
  entry.checksum = ReadInPieces(from, nullptr, 0, none, entry.size);
  return entry;
}

// The copy of a file the reset rewrites, made in pieces before anything
// changes; its entry holds the checksum of what the step will leave.
std::optional<ManifestEntry> CopyIntoBackup(const ResetStep& step, const Descriptor& folder) {
  // The plan's own descriptor is the very file it planned for.
  const Descriptor opened = step.held ? Descriptor() : OpenOrdinaryFile(step.name, O_RDONLY);
  const Descriptor& from = step.held ? *step.held : opened;
  if (!from) {
    if (errno == ENOENT) return std::nullopt;  // gone since the plan: its step is skipped
    BackupFailed();
  }
  ManifestEntry entry;
  mode_t type = 0;
  if (!Describe(step, entry, type)) return std::nullopt;
  // The pieces stop at the bound too, should it have grown since.
  if (entry.size > kLargestBackedUpFile) TooLarge(step.name);
  entry.action = BackupAction::Rewritten;
  const Descriptor to = OpenBelow(folder, step.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (!to) BackupFailed();
  std::vector<std::uint8_t> head;
  entry.checksum = ReadInPieces(from, &to, kMostTeamBytes + 1, head, entry.size);
  if (step.kind == ResetStepKind::WriteText) {
    entry.leftChecksum = ChecksumOf(TextAsBytes(step.text));
  } else if (const std::optional<std::vector<std::uint8_t>> cleared = ClearedTeamBytes(head)) {
    entry.leftChecksum = ChecksumOf(*cleared);
  } else {
    entry.leftChecksum = entry.checksum;  // no team: the step leaves it
  }
  return entry;
}


// The journal, if it is ours: an ordinary file with one link, owned by
// the acting user. Torn: ours, but its checksum fails.
struct JournalOnDisk {
  bool present = false;
  bool ours = false;
  bool torn = false;
  ResetIntent intent;
};

JournalOnDisk ReadResetJournal() {
  JournalOnDisk found;
  const Descriptor fd = OpenAt(kJournal, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!fd) {
    found.present = errno != ENOENT;
    return found;
  }
  found.present = true;
  struct stat st {};
  if (!StatOf(fd, st) || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid())
    return found;
  // Longer than any we write: not ours, and not read.
  if (static_cast<std::uint64_t>(st.st_size) > kMostResetJournalBytes) return found;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  if (!ReadUpTo(fd, bytes, kMostResetJournalBytes + 1) || bytes.size() > kMostResetJournalBytes)
    return found;
  // Cut short while its first bytes were written, it is still ours.
  const std::size_t magic = std::min(bytes.size(), kMagic.size());
  if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(magic), kMagic.begin()))
    return found;
  found.ours = true;
  if (std::optional<ResetIntent> intent = DecodeResetIntent(bytes))
    found.intent = std::move(*intent);
  else
    found.torn = true;
  return found;
}

// --- The steps ---

[[noreturn]] void StepFailed(int code, const std::string& where) { throw RuntimeError(code, where); }

int AccessError(int error) {
  return error == EACCES || error == EPERM || error == EROFS ? kErrorAccessDenied : kErrorWriteFailed;
}

ResetStepOutcome Skip(const ResetStep& step, RunNotes& notes) {
  Note(notes, step.name + " was replaced since the reset was planned; left alone");
  return ResetStepOutcome::Skipped;
}

ResetStepOutcome DeleteStep(const ResetStep& step, const Descriptor* folder, RunNotes& notes) {
  struct stat st {};
  if (!StatAt(step.name, st)) {
    if (errno == ENOENT) return ResetStepOutcome::AlreadyDone;
    StepFailed(kErrorAccessDenied, "delete " + step.name);
  }
  if (!Identifies(step, st)) return Skip(step, notes);
  // A link (a shared settings file's) is itself what goes, never its file.
  const bool moved = folder ? RenameInto(step.name, *folder, step.name) : UnlinkAt(step.name);
  if (!moved) StepFailed(AccessError(errno), "delete " + step.name);
  return ResetStepOutcome::Done;
}

// Opens the file a rewrite is for; empty when it is gone or replaced. The
// check judged this file (its device and inode); a settings file is opened
// under the rules for following its link.
Descriptor OpenForRewrite(const ResetStep& step, bool& replaced) {
  replaced = false;
  Descriptor file = IsSettingsFileName(step.name)
                        ? OpenOrdinaryFile(step.name, O_RDWR)
                        : OpenAt(step.name, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
  struct stat st {};
  if (!file) {
    if (errno == ENOENT || errno == ELOOP) {
      replaced = true;
      return file;
    }
    StepFailed(kErrorAccessDenied, "open " + step.name);
  }
  if (!StatOf(file, st) || !S_ISREG(st.st_mode) || !Identifies(step, st)) {
    replaced = true;
    return {};
  }
  if (ReadOnlyMode(st)) StepFailed(kErrorAccessDenied, "open " + step.name);
  return file;
}

ResetStepOutcome Rewrite(const ResetStep& step, const Descriptor& file,
                         std::span<const std::uint8_t> old, std::span<const std::uint8_t> fresh) {
  if (std::equal(old.begin(), old.end(), fresh.begin(), fresh.end()))
    return ResetStepOutcome::AlreadyDone;
  // Cut only where it was longer: a whole team keeps its length.
  if (!WriteAllAt(file, fresh, 0) || (old.size() > fresh.size() && !Truncate(file, fresh.size())))
    StepFailed(AccessError(errno), "write " + step.name);
  return ResetStepOutcome::Done;
}

// The plan's descriptor, while the name still leads to the file it is of
// (one stat where an open and its stat would be two); else as OpenForRewrite.
const Descriptor* HeldForRewrite(const ResetStep& step, bool& replaced) {
  replaced = false;
  struct stat st {};
  if (!StatAt(step.name, st)) {
    if (errno != ENOENT) StepFailed(kErrorAccessDenied, "open " + step.name);
    replaced = true;
    return nullptr;
  }
  if (!S_ISREG(st.st_mode) || !Identifies(step, st)) {
    replaced = true;
    return nullptr;
  }
  if (ReadOnlyMode(st)) StepFailed(kErrorAccessDenied, "open " + step.name);
  return step.held;
}

ResetStepOutcome ClearTeamStep(const ResetStep& step, RunNotes& notes) {
  // Closed with the step, as a descriptor of its own would be: its
  // exclusive flock goes with it.
  const struct CloseHeld {
    Descriptor* file;
    ~CloseHeld() {
      if (file) Close(*file);
    }
  } closeHeld{step.held};
  bool replaced = false;
  const Descriptor opened = step.held ? Descriptor() : OpenForRewrite(step, replaced);
  const Descriptor* held = step.held ? HeldForRewrite(step, replaced) : nullptr;
  if (replaced) return Skip(step, notes);
  const Descriptor& file = held ? *held : opened;
  Lock(file, LOCK_EX);  // the close releases it: no call to unlock
  std::vector<std::uint8_t> bytes;
  // One byte past the most a team holds shows a longer file to be cut.
  if (!ReadOnceAt(file, 0, kMostTeamBytes + 1, bytes))
    StepFailed(kErrorReadPastEnd, "read " + step.name);
  const std::optional<std::vector<std::uint8_t>> cleared = ClearedTeamBytes(bytes);
  if (!cleared) return Skip(step, notes);  // no team any more
  return Rewrite(step, file, bytes, *cleared);
}

ResetStepOutcome WriteTextStep(const ResetStep& step, RunNotes& notes) {
  bool replaced = false;
  const Descriptor file = OpenForRewrite(step, replaced);
  if (replaced) return Skip(step, notes);
  Lock(file, LOCK_EX);  // the close releases it: no call to unlock
  std::vector<std::uint8_t> bytes;
  if (!ReadOnceAt(file, 0, step.text.size() + 1, bytes))
    StepFailed(kErrorReadPastEnd, "read " + step.name);
  return Rewrite(step, file, bytes, TextAsBytes(step.text));
}

ResetStepOutcome CarryOut(const ResetStep& step, const Descriptor* folder, RunNotes& notes) {
  switch (step.kind) {
    case ResetStepKind::Delete: return DeleteStep(step, folder, notes);
    case ResetStepKind::ClearTeam: return ClearTeamStep(step, notes);
    case ResetStepKind::WriteText: return WriteTextStep(step, notes);
  }
  return ResetStepOutcome::AlreadyDone;
}

// A kept team's own figures and its players' figures go; names, styles,
// bowling types and roles stay.
void ClearRecord(TeamRecord& r, bool first) {
  const TeamRecord before = r;
  BlankPlayerRecord(r);
  r.PlayerName = before.PlayerName;
  r.Style = before.Style;
  r.BowlingType = before.BowlingType;
  r.BattingRole = before.BattingRole;
  if (!first) return;
  r.Manager = "[Vacant]";
  r.BbsTextA = "[Empty]";
  r.BbsTextB = "[Empty]";
  r.LastPlayed = 0;
}

// Said once, by the first read that the pending reset changes the view of.
const ResetStep* PendingStepFor(std::string_view name) {
  const PendingResetView* view = PendingReset();
  if (!view) return nullptr;
  if (!std::exchange(pendingState->said, true) && pendingState->notes)
    Note(*pendingState->notes, "a reset was cut short and is pending (the next run that may write finishes it); "
         "files are shown as it will leave them");
  for (const ResetStep& step : view->steps)
    if (step.name == name) return &step;
  return nullptr;
}

}  // namespace

ListedGameFiles::ListedGameFiles(std::string_view extension) : listing_(ListEntries()) {
  if (!listing_) return;
  const std::string wanted = UpperAscii(extension);
  std::set<std::string_view> journals;
  for (const DirectoryEntry entry : *listing_)
    if (entry.name.starts_with('.')) journals.insert(entry.name);
  for (std::size_t i = 0; i < listing_->size(); ++i) {
    const DirectoryEntry entry = (*listing_)[i];
    const std::string_view real = entry.name;
    if (!IsValidDosName(real) || real.size() <= wanted.size() + 1) continue;
    const std::size_t dot = real.size() - wanted.size() - 1;
    if (real[dot] != '.' || UpperAscii(real.substr(dot + 1)) != wanted) continue;
    if (entry.type != DT_REG && entry.type != DT_UNKNOWN) continue;  // a link is never followed
    // Where the listing does not tell, only an ordinary file is taken.
    GameEntry unknown{std::string(real), {}, false, false, false, false};
    if (entry.type == DT_UNKNOWN && !StatListedEntry(unknown)) continue;
    if (places_.empty()) places_.reserve(listing_->size());  // touched only as far as used
    places_.push_back({static_cast<std::uint32_t>(i), journals.contains(JournalName(real))});
  }
  std::sort(places_.begin(), places_.end(), [this](const Place& a, const Place& b) {
    const std::string_view x = (*listing_)[a.place].name, y = (*listing_)[b.place].name;
    const int upper = CompareUpper(x, y);
    return upper != 0 ? upper < 0 : x < y;
  });
}

GameEntry ListedGameFiles::Entry(std::size_t i) const {
  return {std::string(Name(i)), {}, false, false, places_[i].journal != 0, false};
}

int CompareUpper(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const auto x = static_cast<unsigned char>(UpperAscii(a[i]));
    const auto y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

ListedStat& ListedStat::operator=(const struct stat& st) {
  st_dev = static_cast<std::uint64_t>(st.st_dev);
  st_ino = static_cast<std::uint64_t>(st.st_ino);
  st_size = static_cast<std::uint64_t>(st.st_size);
  st_mode = st.st_mode;
  st_uid = st.st_uid;
  st_gid = st.st_gid;
  st_nlink = static_cast<std::uint32_t>(std::min<nlink_t>(st.st_nlink, UINT32_MAX));
  return *this;
}

bool StatListedEntry(GameEntry& entry) {
  if (!entry.statted) {
    struct stat st {};
    entry.statted = StatWithFlagsAt(entry.realName, st, entry.immutable, entry.appendOnly) &&
                    S_ISREG(st.st_mode);
    if (entry.statted) entry.st = st;
  }
  return entry.statted;
}

std::optional<std::vector<std::uint8_t>> ReadListedFile(GameEntry& entry, std::size_t maxBytes,
                                                        Descriptor* open) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK;
  Descriptor file = open ? OpenAt(entry.realName, O_RDWR | kFlags) : Descriptor();
  // Read-only to us, immutable, append-only, on a read-only mount: read it.
  const bool writable = static_cast<bool>(file);
  if (!file && (!open || errno != ENOENT)) file = OpenAt(entry.realName, O_RDONLY | kFlags);
  struct stat st {};
  bool immutable = false, appendOnly = false;
  if (!file || !StatWithFlagsOf(file, st, immutable, appendOnly) || !S_ISREG(st.st_mode) ||
      (entry.statted && (st.st_dev != entry.st.st_dev || st.st_ino != entry.st.st_ino)))
    return std::nullopt;
  entry.st = st;
  entry.immutable = immutable;
  entry.appendOnly = appendOnly;
  entry.statted = true;
  Lock(file, LOCK_SH);  // the close releases it: no call to unlock
  std::vector<std::uint8_t> bytes;
  if (!ReadOnceAt(file, 0, maxBytes, bytes)) return std::nullopt;
  if (open && writable) *open = std::move(file);
  return bytes;
}

FileFlags FlagsOf(int fd) {
  int flags = 0;
  if (!AttributeFlagsOf(fd, flags)) return {};
  return {(flags & FS_IMMUTABLE_FL) != 0, (flags & FS_APPEND_FL) != 0};
}

namespace {

// The journal's bytes handed to `out` a piece at a time, the checksum of
// all before it last: EncodeResetIntent's bytes without holding them.
template <typename Out>
void EncodeInPieces(const ResetIntent& intent, const ResetStepWalk& steps, std::size_t count,
                    Out out) {
  std::vector<std::uint8_t> piece(kMagic.begin(), kMagic.end());
  std::uint64_t sum = Fnv1a64({});
  const auto hand = [&] {
    sum = Fnv1a64(piece, sum);
    out(std::span<const std::uint8_t>(piece));
    piece.clear();
  };
  PutU32(piece, kVersion);
  PutText(piece, intent.backupFolder);
  PutU32(piece, static_cast<std::uint32_t>(intent.keep));
  PutU32(piece, static_cast<std::uint32_t>(count));
  steps([&](const ResetStep& step) {
    piece.push_back(static_cast<std::uint8_t>(step.kind));
    PutText(piece, step.name);
    PutU64(piece, step.device);
    PutU64(piece, step.inode);
    PutText(piece, step.text);
    if (piece.size() >= kTextPiece) hand();
  });
  sum = Fnv1a64(piece, sum);
  PutU64(piece, sum);
  out(std::span<const std::uint8_t>(piece));
}

// How many steps, and how long their journal is.
std::pair<std::size_t, std::uint64_t> JournalSize(const ResetIntent& intent,
                                                  const ResetStepWalk& steps) {
  std::size_t count = 0;
  std::uint64_t bytes = kMagic.size() + 4 + 4 + intent.backupFolder.size() + 4 + 4 + 8;
  steps([&](const ResetStep& step) {
    ++count;
    bytes += 1 + 4 + step.name.size() + 8 + 8 + 4 + step.text.size();
  });
  return {count, bytes};
}

}  // namespace

ResetStepWalk StepsOf(const ResetIntent& intent) {
  return [&intent](const ResetStepVisit& visit) {
    for (const ResetStep& step : intent.steps) visit(step);
  };
}

std::vector<std::uint8_t> EncodeResetIntent(const ResetIntent& intent) {
  std::vector<std::uint8_t> out;
  EncodeInPieces(intent, StepsOf(intent), intent.steps.size(),
                 [&out](std::span<const std::uint8_t> piece) {
                   out.insert(out.end(), piece.begin(), piece.end());
                 });
  return out;
}

std::optional<ResetIntent> DecodeResetIntent(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kMagic.size() + 8 || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
    return std::nullopt;
  const auto body = bytes.first(bytes.size() - 8);
  ByteReader sum{bytes.last(8)};
  if (sum.Number(8) != Fnv1a64(body)) return std::nullopt;
  ByteReader in{body, kMagic.size()};
  const std::uint64_t version = in.Number(4);
  if (version != 1 && version != kVersion) return std::nullopt;
  ResetIntent intent;
  intent.backupFolder = in.Text();
  if (!intent.backupFolder.empty() && !IsBackupFolderName(intent.backupFolder)) return std::nullopt;
  intent.staged = version == kVersion;
  if (intent.staged) {
    const std::uint64_t keep = in.Number(4);
    if (keep < 1 || keep > 1000) return std::nullopt;
    intent.keep = static_cast<int>(keep);
  }
  const std::uint64_t count = in.Number(4);
  if (count > kMostResetSteps) return std::nullopt;
  for (std::uint64_t i = 0; in.ok && i < count; ++i) {
    ResetStep step;
    const auto kind = in.Number(1);
    if (kind < 1 || kind > 3) return std::nullopt;
    step.kind = static_cast<ResetStepKind>(kind);
    step.name = in.Text();
    step.device = in.Number(8);
    step.inode = in.Number(8);
    step.text = in.Text();
    // A step only ever names an entry of the game directory.
    if (!in.ok || !IsValidDosName(step.name)) return std::nullopt;
    intent.steps.push_back(std::move(step));
  }
  if (!in.ok || in.pos != body.size()) return std::nullopt;
  return intent;
}

std::optional<std::vector<std::uint8_t>> ClearedTeamBytes(std::span<const std::uint8_t> bytes) {
  SquadArray squad{};
  const int size = LoadTeamInto(squad, bytes.first(std::min(bytes.size(), kMostTeamBytes)));
  if (size < 0) return std::nullopt;
  // Record 1 even with no slots: it holds the team's own figures.
  const int count = std::max(size, 1);
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(count) * kTeamRecordSize);
  for (int i = 1; i <= count; ++i) {
    ClearRecord(squad[i], i == 1);
    AppendRecord(out, squad[i]);
  }
  return out;
}

std::optional<std::string> BackupRootProblem() {
  struct stat st {};
  if (!StatAt(kBackupRoot, st)) {
    if (errno == ENOENT) return std::nullopt;
    return kBackupRoot + " cannot be read";
  }
  if (!OwnPrivateFolder(st))
    return kBackupRoot + " is not a private folder of this user (a link, a file or another's)";
  return std::nullopt;
}

std::optional<std::string> ResetJournalProblem() {
  const JournalOnDisk journal = ReadResetJournal();
  if (!journal.present || journal.ours) return std::nullopt;
  return kJournal + " is not this utility's: move it away to reset";
}

std::string BackupFolderName() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%SZ", &utc);
  std::string name = stamp;
  const Descriptor root = OpenAt(kBackupRoot, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (!root) return name;
  const auto taken = [&](const std::string& folder) {
    return static_cast<bool>(OpenBelow(root, folder, O_RDONLY | O_NOFOLLOW | O_PATH)) ||
           static_cast<bool>(
               OpenBelow(root, StagingFolderName(folder), O_RDONLY | O_NOFOLLOW | O_PATH));
  };
  for (int n = 2; taken(name); ++n) name = std::string(stamp) + "-" + std::to_string(n);
  return name;
}

std::string StagingFolderName(const std::string& backupFolder) {
  return std::string(kStagingPrefix) + backupFolder;
}

std::vector<std::string> BackupFolders() {
  const Descriptor root = OpenBackupRoot(false);
  return root ? BackupFoldersBelow(root) : std::vector<std::string>{};
}

namespace {

// The backup under its staging name, the manifest last: written as its
// entries come, in pieces, and ended once every file is in.
void MakeBackup(const ResetStepWalk& steps, const Descriptor& folder) {
  Descriptor to;
  std::uint64_t at = 0;
  ManifestText manifest;
  const auto write = [&] {
    if (!to) to = OpenBelow(folder, kManifestName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    const std::string text = manifest.Take();
    if (!to || !WriteAllAt(to, TextAsBytes(text), at)) BackupFailed();
    at += text.size();
  };
  steps([&](const ResetStep& step) {
    const std::optional<ManifestEntry> entry =
        step.kind == ResetStepKind::Delete ? DescribeDeleted(step) : CopyIntoBackup(step, folder);
    if (entry) manifest.Add(*entry);
    if (manifest.Waiting() >= kTextPiece) write();
  });
  manifest.End();
  write();
}

void WriteJournal(const ResetIntent& intent, const ResetStepWalk& steps) {
  const auto [count, size] = JournalSize(intent, steps);
  const auto undo = [](const std::string& line, int error) { NotBegun(line, error); };
  if (count > kMostResetSteps || size > kMostResetJournalBytes)
    undo("its journal would be longer than a reset's may be", kErrorWriteFailed);
  {
    const Descriptor journal = OpenAt(kJournal, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (!journal) undo("the reset's journal could not be made: " + Reason(errno), AccessError(errno));
    std::uint64_t at = 0;
    EncodeInPieces(intent, steps, count, [&](std::span<const std::uint8_t> piece) {
      if (!WriteAllAt(journal, piece, at)) {
        const int error = errno;
        UnlinkAt(kJournal);
        undo("the reset's journal could not be written: " + Reason(error), kErrorWriteFailed);
      }
      at += piece.size();
    });
  }
  // The journal and the backup durable at once: the reset is decided.
  if (!FlushFileSystem()) {
    const int error = errno;
    UnlinkAt(kJournal);
    undo("the reset's journal could not be flushed: " + Reason(error), kErrorWriteFailed);
  }
}

}  // namespace

void BeginReset(const ResetIntent& intent) { BeginWalkedReset(intent, StepsOf(intent)); }

void BeginWalkedReset(const ResetIntent& intent, const ResetStepWalk& steps) {
  Descriptor root;
  Descriptor folder;
  const std::string staging = StagingFolderName(intent.backupFolder);
  // Whatever stops it, nothing it began is left.
  const auto removeBackup = [&] {
    if (folder) RemoveBackupFolder(root, staging);
    if (root)
      UnlinkBelow(OpenAt(".", O_RDONLY | O_DIRECTORY), kBackupRoot, true);  // only when empty
  };
  try {
    if (!intent.backupFolder.empty()) {
      root = OpenBackupRoot(true);
      if (!root) BackupFailed();
      folder = OpenBackupFolder(root, staging, true, true);
      if (!folder) BackupFailed();
      MakeBackup(steps, folder);
    }
    WriteJournal(intent, steps);
  } catch (...) {
    removeBackup();
    throw;
  }
}

std::size_t CarryOutResetSteps(const ResetIntent& intent, RunNotes& notes,
                               const ResetStepReport& report) {
  return CarryOutWalkedResetSteps(intent, StepsOf(intent), notes, report);
}

std::size_t CarryOutWalkedResetSteps(const ResetIntent& intent, const ResetStepWalk& steps,
                                     RunNotes& notes, const ResetStepReport& report) {
  Descriptor root;
  Descriptor folder;
  bool staged = false;
  const std::string where = kBackupRoot + "/" + intent.backupFolder;
  if (!intent.backupFolder.empty()) {
    root = OpenBackupRoot(true);
    if (!root) StepFailed(kErrorAccessDenied, "open " + where);
    if (intent.staged) {
      folder = OpenBackupFolder(root, StagingFolderName(intent.backupFolder), false);
      staged = static_cast<bool>(folder);
      if (!folder && errno != ENOENT) StepFailed(kErrorAccessDenied, "open " + where);
    }
    // Named already (every step was done), or made under its name at once.
    if (!folder) folder = OpenBackupFolder(root, intent.backupFolder, !intent.staged);
    if (!folder) StepFailed(kErrorAccessDenied, "open " + where);
  }
  std::size_t left = 0;
  std::size_t i = 0;
  steps([&](const ResetStep& step) {
    const ResetStepOutcome outcome = CarryOut(step, folder ? &folder : nullptr, notes);
    if (outcome != ResetStepOutcome::AlreadyDone) ++left;
    if (report) report(i, outcome);
    ++i;
  });
  // Whole now: it takes its own name.
  if (staged && !RenameBelow(root, StagingFolderName(intent.backupFolder), intent.backupFolder))
    StepFailed(AccessError(errno), "rename " + where);
  if (!FlushFileSystem()) StepFailed(kErrorWriteFailed, "write " + kJournal);
  if (!UnlinkAt(kJournal)) StepFailed(kErrorWriteFailed, "delete " + kJournal);
  FlushDirectory();
  if (root) PruneBackups(root, intent.keep);
  return left;
}

std::optional<std::size_t> FinishInterruptedReset(RunNotes& notes) {
  StopPendingResetView();
  const JournalOnDisk journal = ReadResetJournal();
  if (!journal.present) {
    RemoveStagingFolders(notes);
    return std::nullopt;
  }
  if (!journal.ours) {
    Note(notes, kJournal + " is not this utility's own; left alone");
    return std::nullopt;
  }
  if (journal.torn) {
    // Torn before its flush: the reset it began to write never started.
    UnlinkAt(kJournal);
    FlushDirectory();
    RemoveStagingFolders(notes);
    return std::nullopt;
  }
  try {
    return CarryOutResetSteps(journal.intent, notes);
  } catch (const RuntimeError& error) {
    Note(notes, "an interrupted reset could not be finished (" + error.location + "); it stays pending");
    throw;
  }
}

std::string FinishedResetNote(std::size_t left) {
  return "stumpmaint: finished an interrupted reset (" + std::to_string(left) + " steps were left)";
}

const PendingResetView* PendingReset() {
  if (!pendingState) return nullptr;
  PendingResetState& state = *pendingState;
  if (!state.loaded) {
    state.loaded = true;
    JournalOnDisk journal = ReadResetJournal();
    if (journal.present && journal.ours && !journal.torn) {
      state.view = PendingResetView{std::move(journal.intent.steps)};
    }
  }
  return state.view ? &*state.view : nullptr;
}

void StopPendingResetView() {
  pendingState.reset();
  SetPendingView({});
}

bool PendingResetDeletes(std::string_view name) {
  const ResetStep* step = PendingStepFor(name);
  return step && step->kind == ResetStepKind::Delete;
}

std::optional<std::vector<std::uint8_t>> AsPendingResetLeaves(const std::string& name,
                                                              std::vector<std::uint8_t> bytes) {
  const ResetStep* step = PendingStepFor(name);
  if (!step) return bytes;
  switch (step->kind) {
    case ResetStepKind::Delete: return std::nullopt;
    case ResetStepKind::ClearTeam: {
      std::optional<std::vector<std::uint8_t>> cleared = ClearedTeamBytes(bytes);
      return cleared ? std::move(cleared) : std::optional(std::move(bytes));
    }
    case ResetStepKind::WriteText: return std::vector<std::uint8_t>(step->text.begin(), step->text.end());
  }
  return bytes;
}

void UsePendingResetView(RunNotes& notes) {
  pendingState = std::make_shared<PendingResetState>();
  pendingState->notes = &notes;
  SetPendingView({PendingResetDeletes, AsPendingResetLeaves});
}
