#include "admin/reset_plan.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>

#include "admin/championship_file.h"
#include "core/reset/backup_manifest.h"
#include "core/team/config.h"
#include "core/journal/dos_files.h"
#include "core/text/dos_text.h"
#include "core/files/file_rules.h"
#include "core/journal/journal.h"
#include "core/files/runtime_error.h"
#include "core/files/settled_text.h"
#include "core/files/system_calls.h"
#include "core/team/team_file.h"

namespace {

constexpr const char* kGameStateFiles[] = {"CHAMP.PVL", "RESIGN.PVL", "WORLD.MSG", "RECORD.PVL"};

template <typename Stat>
PlannedFile Planned(const std::string& name, const Stat& st) {
  return {name, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint32_t>(std::min<std::uint64_t>(st.st_nlink, UINT32_MAX)),
          std::nullopt,
          {static_cast<std::uint64_t>(st.st_size), static_cast<uid_t>(st.st_uid),
           static_cast<gid_t>(st.st_gid), static_cast<mode_t>(st.st_mode)}};
}
PlannedFile Planned(const GameEntry& entry) {
  PlannedFile file = Planned(entry.realName, entry.st);
  file.flags = FileFlags{entry.immutable, entry.appendOnly};
  return file;
}

// A planned entry's bits.
enum : std::uint8_t {
  kImmutable = 1,
  kAppendOnly = 2,
  kManyLinks = 4,  // more than one: all the check asks
  kWide = 8,
  kChecksummed = 16,
  kHeld = 32,
};

// A listed file as the plan keeps it; what it cannot say in 32 bits, or
// what differs from the plan's first team, goes to the wide files.
PlannedEntry Compact(ResetPlan& plan, DirectoryListing::NamePlace place, const PlannedFile& file) {
  if (!plan.shared) {
    plan.shared = true;
    plan.device = file.device;
    plan.owner = file.found.owner;
    plan.group = file.found.group;
  }
  PlannedEntry entry;
  entry.nameAt = place.at;
  entry.nameSize = place.size;
  entry.mode = static_cast<std::uint16_t>(file.found.mode);  // type and permissions: 16 bits on Linux
  const FileFlags flags = file.flags.value_or(FileFlags{});
  entry.bits = static_cast<std::uint8_t>((flags.immutable ? kImmutable : 0) |
                                         (flags.appendOnly ? kAppendOnly : 0) |
                                         (file.links > 1 ? kManyLinks : 0) |
                                         (file.found.checksummed ? kChecksummed : 0) |
                                         (file.held >= 0 ? kHeld : 0));
  if (file.device != plan.device || file.inode > UINT32_MAX || file.found.size > UINT32_MAX ||
      file.found.owner != plan.owner || file.found.group != plan.group) {
    entry.bits |= kWide;
    entry.inode = static_cast<std::uint32_t>(plan.wide.size());
    plan.wide.push_back({file.device, file.inode, file.found.size, file.found.owner, file.found.group});
  } else {
    entry.inode = static_cast<std::uint32_t>(file.inode);
    entry.size = static_cast<std::uint32_t>(file.found.size);
  }
  if (file.found.checksummed) plan.checksums.push_back(file.found.checksum);
  return entry;
}

// The entry whole again, but for its checksum and held file, which only a
// walk of the teams in order finds.
PlannedFile Expanded(const ResetPlan& plan, const PlannedEntry& entry) {
  PlannedFile file;
  file.name = std::string(plan.names->NameAt({entry.nameAt, entry.nameSize}));
  file.links = (entry.bits & kManyLinks) ? 2 : 1;
  file.flags = FileFlags{(entry.bits & kImmutable) != 0, (entry.bits & kAppendOnly) != 0};
  file.found.mode = entry.mode;
  if (entry.bits & kWide) {
    const WideFile& wide = plan.wide[entry.inode];
    file.device = wide.device;
    file.inode = wide.inode;
    file.found.size = wide.size;
    file.found.owner = wide.owner;
    file.found.group = wide.group;
  } else {
    file.device = plan.device;
    file.inode = entry.inode;
    file.found.size = entry.size;
    file.found.owner = plan.owner;
    file.found.group = plan.group;
  }
  return file;
}

ResetAction TeamAction(const ResetPlan& plan, const PlannedTeam& team) {
  return {team.kind, Expanded(plan, team.file), {},
          team.hasMessage ? std::optional<PlannedFile>(Expanded(plan, team.message)) : std::nullopt};
}

// Every action whole, in its order, with its place among them.
template <typename Visit>
void ForEachAction(const ResetPlan& plan, Visit visit) {
  for (std::size_t i = 0; i < plan.actions.size(); ++i) visit(plan.actions[i], i);
  std::size_t checksum = 0, held = 0;
  for (std::size_t i = 0; i < plan.teams.size(); ++i) {
    const PlannedTeam& team = plan.teams[i];
    ResetAction action = TeamAction(plan, team);
    if (team.file.bits & kChecksummed) {
      action.file.found.checksummed = true;
      action.file.found.checksum = plan.checksums[checksum++];
    }
    if (team.file.bits & kHeld) action.file.held = static_cast<int>(held++);
    visit(std::as_const(action), plan.actions.size() + i);
  }
}

// The file a name leads to (a settings file through its link), as planned.
std::optional<PlannedFile> PlannedByName(std::string_view name) {
  const std::optional<std::string> real = FindDosFile(name);
  struct stat st {};
  // A name that is absent and a file that cannot be looked at both come back empty, and PlanReset
  // then plans nothing for them.
  if (!real || !StatAt(*real, st, IsSettingsFileName(*real))) return std::nullopt;
  return Planned(*real, st);
}

// The message files present as the reset begins, by name. One directory
// read answers every team's lookup; a lookup per team of a name that is
// absent would read the whole directory each time. Each is stated only
// once a team names it.
struct MessageFiles {
  ListedGameFiles listed{"MSG"};
  std::vector<bool> taken = std::vector<bool>(listed.size());
};

// A message file as planned, and where the listing has its name.
struct PlacedFile {
  PlannedFile file;
  DirectoryListing::NamePlace place;
};

// The file the stored name reaches, as every lookup finds it (the exact
// spelling first, else the first by name still there), marked taken so
// that no file is planned for deletion twice.
std::optional<PlacedFile> TakeMessageFile(MessageFiles& files, std::string_view name) {
  std::size_t first = 0, last = files.listed.size();
  while (first < last) {  // the first of the name in any case
    const std::size_t middle = first + (last - first) / 2;
    if (CompareUpper(files.listed.Name(middle), name) < 0)
      first = middle + 1;
    else
      last = middle;
  }
  last = first;
  while (last < files.listed.size() && CompareUpper(files.listed.Name(last), name) == 0) ++last;
  // Tried once: one gone since the listing is not looked for again.
  const auto take = [&](std::size_t i) -> std::optional<PlacedFile> {
    if (files.taken[i]) return std::nullopt;
    files.taken[i] = true;
    GameEntry entry = files.listed.Entry(i);
    if (!StatListedEntry(entry)) return std::nullopt;
    return PlacedFile{Planned(entry), files.listed.NamePlaceOf(i)};
  };
  for (std::size_t i = first; i < last; ++i)
    if (files.listed.Name(i) == name) {
      if (std::optional<PlacedFile> exact = take(i)) return exact;
      break;
    }
  for (std::size_t i = first; i < last; ++i)
    if (std::optional<PlacedFile> found = take(i)) return found;
  return std::nullopt;
}

void PlanTeam(GameEntry& file, DirectoryListing::NamePlace place, MessageFiles& messageFiles,
              ResetPlan& plan) {
  HeldFiles& held = *plan.held;
  const auto add = [&](ResetActionKind kind, const PlannedFile& planned,
                       const std::optional<PlacedFile>& message) {
    PlannedTeam team{Compact(plan, place, planned), {}, kind, message.has_value()};
    if (message) team.message = Compact(plan, message->place, message->file);
    plan.teams.push_back(team);
  };
  std::vector<std::uint8_t> bytes;
  bool whole = false;  // every byte of the file, as it is on disk
  Descriptor open;     // with its shared flock, while the team may be kept
  try {
    // As the real run will find it: through a save's pending journal.
    if (file.journalPending) {
      if (!StatListedEntry(file)) return;  // gone since the listing
      bytes = ReadThroughJournal(file.realName);
    } else if (std::optional<std::vector<std::uint8_t>> read =
                   ReadListedFile(file, kMaxSquad * kTeamRecordSize,
                                  held.files.size() < held.room.room() ? &open : nullptr)) {
      bytes = std::move(*read);
      whole = bytes.size() == static_cast<std::uint64_t>(file.st.st_size);
    } else {
      throw RuntimeError(kErrorAccessDenied, "open " + file.realName);
    }
  } catch (const RuntimeError&) {
    if (!StatListedEntry(file)) return;  // gone, or no ordinary file any more
    add(ResetActionKind::UnreadableFile, Planned(file), {});
    return;
  }
  if (!HoldsTeam(bytes)) {
    add(ResetActionKind::SkipNonTeam, Planned(file), {});
    return;
  }
  const TeamRecord first = RecordAt(bytes, 0);
  std::optional<PlacedFile> message;
  if (IsDeletableMessageFile(first.MessageFile.View()))
    message = TakeMessageFile(messageFiles, first.MessageFile.View());
  const bool kept = first.NeverDelete == 'Y';
  PlannedFile planned = Planned(file);
  // The backup of a deleted team takes its checksum from this read.
  if (!kept && whole) {
    planned.found.checksummed = true;
    planned.found.checksum = ChecksumOf(bytes);
  }
  // Its lock goes now, as a close would let it go.
  if (kept && open && Lock(open, LOCK_UN)) {
    planned.held = static_cast<int>(held.files.size());
    held.files.push_back(std::exchange(open.fd, -1));
  }
  add(kept ? ResetActionKind::ResetTeam : ResetActionKind::DeleteTeam, planned, message);
}

std::optional<std::int16_t> ChampionshipLengthOnDisk(const std::string& realName) {
  try {
    const std::optional<ChampionshipFile> file = ParseChampionshipFile(ReadSettledText(
        [&realName] { return std::string(BytesAsText(ReadThroughJournal(realName))); },
        IsWholeChampionshipText));
    if (file) return file->ChampionshipLength;
  } catch (const RuntimeError&) {
  }
  return std::nullopt;
}

// --- The check, as the kernel answers for the acting user ---

// What the directory allows of deletions, asked once.
struct DirectoryRights {
  bool deletes = false;  // write and search permission, not read-only, no flag
  bool sticky = false;
  uid_t owner = 0;
};

DirectoryRights AskDirectory() {
  DirectoryRights rights;
  struct stat st {};
  const Descriptor dir = OpenAt(".", O_RDONLY | O_DIRECTORY);
  // A directory that cannot be opened or looked at keeps deletes at false, so every deletion is
  // refused.
  if (!dir || !StatOf(dir, st)) return rights;
  const FileFlags flags = FlagsOf(dir.fd);
  // The mode is tested besides AccessAt because the kernel lets root write where the permission
  // bits forbid it.
  rights.deletes = !ReadOnlyMode(st) && !flags.immutable && !flags.appendOnly &&
                   AccessAt(".", W_OK | X_OK);
  rights.sticky = (st.st_mode & S_ISVTX) != 0;
  rights.owner = st.st_uid;
  return rights;
}

FileFlags FlagsOfFile(const std::string& name) {
  // O_NOFOLLOW refuses a symbolic link and O_NONBLOCK keeps the open from waiting on a FIFO. A
  // file that cannot be opened counts as having no flags, which leaves the verdict to the
  // permission tests.
  const Descriptor file = IsSettingsFileName(name)
                              ? OpenOrdinaryFile(name, O_RDONLY)
                              : OpenAt(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  return file ? FlagsOf(file.fd) : FileFlags{};
}

std::optional<ResetCause> FlagCause(const PlannedFile& file) {
  const FileFlags flags = file.flags ? *file.flags : FlagsOfFile(file.name);
  const std::string shown = UpperAscii(file.name);
  // With both flags set the immutable one is told, so a file gives one cause and not two.
  if (flags.immutable) return ResetCause{shown + " is immutable", kErrorAccessDenied};
  if (flags.appendOnly) return ResetCause{shown + " is append-only", kErrorAccessDenied};
  return std::nullopt;
}

struct Checker {
  DirectoryRights directory = AskDirectory();

  // Read-only (the mark DOS had), a flag, or the directory's refusal; in a
  // sticky directory only the file's owner, the directory's or root deletes.
  std::optional<ResetCause> WhyNotDeletable(const PlannedFile& file) const {
    const std::string shown = UpperAscii(file.name);
    if ((file.found.mode & 0222) == 0) return ResetCause{shown + " is read-only", kErrorAccessDenied};
    if (std::optional<ResetCause> cause = FlagCause(file)) return cause;
    const uid_t me = ::geteuid();
    if (!directory.deletes ||
        (directory.sticky && me != 0 && me != file.found.owner && me != directory.owner))
      return ResetCause{shown + " cannot be deleted", kErrorAccessDenied};
    return std::nullopt;
  }

  // Where the hard-link rule will not write the file (rare: more than one
  // link), asked of the rule itself.
  static std::optional<ResetCause> WhyNotRewritable(const PlannedFile& file) {
    if (file.links > 1 && BelongsToAnotherUser(file.name))
      return ResetCause{UpperAscii(file.name) + " belongs to another user", kErrorAccessDenied};
    // A descriptor open for both is the kernel's yes already.
    if ((file.found.mode & 0222) == 0 || (file.held < 0 && !AccessAt(file.name, R_OK | W_OK)))
      return ResetCause{UpperAscii(file.name) + " is read-only", kErrorAccessDenied};
    return FlagCause(file);
  }

  std::optional<ResetCause> WhyNot(const ResetAction& action) const {
    // Gives at most one cause, for the action's own file. The message file that may hang on the
    // action is tested separately by ResetPlanCauses.
    const std::string& name = action.file.name;
    switch (action.kind) {
      case ResetActionKind::DeleteStateFile:
      case ResetActionKind::DeleteTeam: return WhyNotDeletable(action.file);
      case ResetActionKind::ResetTeam: return WhyNotRewritable(action.file);
      case ResetActionKind::RewriteChampionship:
        // Tested before the permissions, since without a length there is no text to write, however
        // writable the file is.
        if (!action.championshipLength)
          return ResetCause{name + " does not hold two whole numbers", kErrorInvalidNumber};
        return WhyNotRewritable(action.file);
      case ResetActionKind::UnreadableFile:
        return ResetCause{UpperAscii(name) + " cannot be read", kErrorAccessDenied};
      // A file that is left alone needs no permission and so cannot hold up the reset.
      case ResetActionKind::SkipNonTeam: break;
    }
    return std::nullopt;
  }
};

ResetStep Step(ResetStepKind kind, const PlannedFile& file, std::string text = {},
               Descriptor* open = nullptr) {
  return {kind, file.name, file.device, file.inode, std::move(text), &file.found, open};
}

// A held file lent to its step as a descriptor, and taken back after it
// (closed, should the step have closed it).
struct LentFile {
  LentFile(int& held, const std::string& name) : fd(held), file(std::exchange(held, -1), name) {}
  ~LentFile() { fd = std::exchange(file.fd, -1); }
  LentFile(const LentFile&) = delete;
  LentFile& operator=(const LentFile&) = delete;
  int& fd;
  Descriptor file;
};

std::string ChampionshipText(std::int16_t length) {
  // Counted from day 0 (16-bit arithmetic, as the game counts days).
  const auto endDay = static_cast<std::int16_t>(static_cast<std::uint16_t>(length));
  // Length 30 gives two lines of 30: counted from day 0, the championship ends on day 30.
  return std::to_string(length) + "\r\n" + std::to_string(endDay) + "\r\n";
}

// Each step in its order, made as it comes, with the action (and the part
// of it) it is of.
template <typename Visit>
void WalkSteps(const ResetPlan& plan, Visit visit) {
  ForEachAction(plan, [&](const ResetAction& action, std::size_t i) {
    switch (action.kind) {
      case ResetActionKind::DeleteStateFile:
      case ResetActionKind::DeleteTeam: visit(Step(ResetStepKind::Delete, action.file), i, false); break;
      case ResetActionKind::ResetTeam:
        if (plan.held && action.file.held >= 0) {
          LentFile lent(plan.held->files[static_cast<std::size_t>(action.file.held)], action.file.name);
          visit(Step(ResetStepKind::ClearTeam, action.file, {}, &lent.file), i, false);
        } else {
          visit(Step(ResetStepKind::ClearTeam, action.file), i, false);
        }
        break;
      case ResetActionKind::RewriteChampionship:
        visit(Step(ResetStepKind::WriteText, action.file,
                   ChampionshipText(action.championshipLength.value_or(0))),
              i, false);
        break;
      case ResetActionKind::SkipNonTeam:
      case ResetActionKind::UnreadableFile: return;
    }
    if (action.messageFile) visit(Step(ResetStepKind::Delete, *action.messageFile), i, true);
  });
  if (!plan.configText.empty())
    visit(Step(ResetStepKind::WriteText, plan.config, plan.configText), ActionCount(plan), false);
}

ResetActionKind KindAt(const ResetPlan& plan, std::size_t i) {
  return i < plan.actions.size() ? plan.actions[i].kind : plan.teams[i - plan.actions.size()].kind;
}

}  // namespace

HeldFiles::~HeldFiles() {
  for (const int fd : files) {
    const Descriptor closing(fd, {});  // closed as it goes; -1 is none
  }
}

std::size_t ActionCount(const ResetPlan& plan) { return plan.actions.size() + plan.teams.size(); }

ResetAction ToldAction(const ResetPlan& plan, std::size_t i) {
  if (i < plan.actions.size()) return plan.actions[i];
  return TeamAction(plan, plan.teams[i - plan.actions.size()]);
}

ResetPlan PlanReset() {
  // One reading of the directory for every lookup of the plan, also where
  // the screens, which hold none for the run, ask for it.
  const OneListingPerRun oneListing;
  ResetPlan plan;
  if (!CanReadDirectory()) {
    plan.directoryRead = false;
    return plan;
  }
  MessageFiles messageFiles;
  // Room for an action per entry, touched only as far as used: no copy of
  // a doubling.
  if (const DirectoryListing* listing = ListEntries()) plan.teams.reserve(listing->size());
  // The teams' names stay where the listing has them.
  plan.names = HoldRunListing();
  for (const char* name : kGameStateFiles) {
    const std::optional<PlannedFile> file = PlannedByName(name);
    if (!file) continue;
    plan.actions.push_back({ResetActionKind::DeleteStateFile, *file, {}, {}});
    TakeMessageFile(messageFiles, file->name);  // WORLD.MSG is gone before any team's turn
  }
  if (const std::optional<PlannedFile> system = PlannedByName(kChampionshipFileName))
    plan.actions.push_back(
        {ResetActionKind::RewriteChampionship, *system, ChampionshipLengthOnDisk(system->name), {}});
  // Listed before any is changed, so a rewritten team is not met twice.
  const ListedGameFiles teams("DAT");
  plan.held = std::make_shared<HeldFiles>(teams.size());
  plan.checksums.reserve(teams.size());  // touched only as far as used: no copy of a doubling
  plan.held->files.reserve(plan.held->room.room());
  for (std::size_t i = 0; i < teams.size(); ++i) {
    GameEntry team = teams.Entry(i);
    PlanTeam(team, teams.NamePlaceOf(i), messageFiles, plan);
  }
  // Read as the real run reads it: a bad number fails here the same way.
  if (const std::optional<PlannedFile> config = PlannedByName(kConfigFileName)) {
    plan.config = *config;
    plan.configText = ConfigTextWithDay(0);
  }
  return plan;
}

std::vector<ResetCause> ResetPlanCauses(const ResetPlan& plan, const ResetOptions& options) {
  if (!plan.directoryRead) return {{"The directory cannot be read", kErrorAccessDenied}};
  std::vector<ResetCause> causes;
  const Checker checker;
  ForEachAction(plan, [&](const ResetAction& action, std::size_t) {
    if (std::optional<ResetCause> cause = checker.WhyNot(action)) causes.push_back(std::move(*cause));
    if (action.messageFile)
      if (std::optional<ResetCause> cause = checker.WhyNotDeletable(*action.messageFile))
        causes.push_back(std::move(*cause));
  });
  if (!plan.configText.empty())
    if (std::optional<ResetCause> cause = Checker::WhyNotRewritable(plan.config))
      causes.push_back(std::move(*cause));
  if (std::optional<std::string> problem = ResetJournalProblem())
    causes.push_back({*problem, kErrorAccessDenied});
  if (options.backup)
    if (std::optional<std::string> problem = BackupRootProblem())
      causes.push_back({*problem, kErrorAccessDenied});
  return causes;
}

std::vector<std::string> CheckResetPlan(const ResetPlan& plan, const ResetOptions& options) {
  std::vector<std::string> lines;
  // Keeps the wording and drops the run-time error numbers, for callers that just show the causes.
  for (ResetCause& cause : ResetPlanCauses(plan, options)) lines.push_back(std::move(cause.line));
  return lines;
}

ResetCounts CountReset(const ResetPlan& plan) {
  ResetCounts counts;
  for (const ResetAction& action : plan.actions) {
    if (action.kind == ResetActionKind::RewriteChampionship)
      counts.championshipLength = action.championshipLength;
    if (action.messageFile) ++counts.messageFilesDeleted;
  }
  for (const PlannedTeam& team : plan.teams) {
    if (team.kind == ResetActionKind::DeleteTeam) ++counts.teamsDeleted;
    if (team.kind == ResetActionKind::ResetTeam) ++counts.teamsKept;
    if (team.hasMessage) ++counts.messageFilesDeleted;
  }
  return counts;
}

void CarryOutReset(const ResetPlan& plan, BbsConfigValues& config, FilesMemory& files,
                   const ResetOptions& options, const ResetDone& done) {
  // The folder and the keep; the steps are made from the plan each time
  // they are walked, never held all at once.
  ResetIntent intent;
  if (options.backup) intent.backupFolder = BackupFolderName();
  intent.keep = options.keep;
  std::size_t action = 0;  // of the step being visited, which the report is told of
  bool message = false;
  const ResetStepWalk steps = [&](const ResetStepVisit& visit) {
    WalkSteps(plan, [&](const ResetStep& step, std::size_t of, bool messageFile) {
      action = of;
      message = messageFile;
      visit(step);
    });
  };
  // Nothing looks the directory up again while the steps move thousands
  // of its files; the plan keeps its names.
  LetRunListingGo();
  BeginWalkedReset(intent, steps);
  // The actions without a step (a file left alone) are told in their place.
  std::size_t told = 0;
  const auto tellUpTo = [&](std::size_t end) {
    for (; told < end && told < ActionCount(plan); ++told)
      if (done && KindAt(plan, told) == ResetActionKind::SkipNonTeam) done(ToldAction(plan, told), false);
  };
  CarryOutWalkedResetSteps(intent, steps, files.notes, [&](std::size_t, ResetStepOutcome outcome) {
    tellUpTo(action);
    if (!message) told = std::max(told, action + 1);
    if (done && outcome != ResetStepOutcome::Skipped && action < ActionCount(plan))
      done(ToldAction(plan, action), message);
  });
  tellUpTo(ActionCount(plan));
  config.CurrentDay = 0;
  if (!plan.configText.empty()) AdoptWrittenConfig(config, files, plan.configText);
}

std::vector<std::string> LeftAlone(const ResetPlan& plan) {
  std::vector<std::string> names;
  for (const PlannedTeam& team : plan.teams)
    if (team.kind == ResetActionKind::SkipNonTeam)
      names.push_back(UpperAscii(plan.names->NameAt({team.file.nameAt, team.file.nameSize})));
  return names;
}

bool IsDeletableMessageFile(std::string_view name) {
  if (!IsValidDosName(name)) return false;
  // notes.msg passes, while TEAM.DAT has the wrong extension and README has none.
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  return UpperAscii(name.substr(dot + 1)) == "MSG";
}
