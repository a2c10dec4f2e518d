#include "admin/reset_plan.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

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

// The file a name leads to (a settings file through its link), as planned.
std::optional<PlannedFile> PlannedByName(std::string_view name) {
  const std::optional<std::string> real = FindDosFile(name);
  struct stat st {};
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

// The file the stored name reaches, as every lookup finds it (the exact
// spelling first, else the first by name still there), marked taken so
// that no file is planned for deletion twice.
std::optional<PlannedFile> TakeMessageFile(MessageFiles& files, std::string_view name) {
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
  const auto take = [&](std::size_t i) -> std::optional<PlannedFile> {
    if (files.taken[i]) return std::nullopt;
    files.taken[i] = true;
    GameEntry entry = files.listed.Entry(i);
    if (!StatListedEntry(entry)) return std::nullopt;
    return Planned(entry);
  };
  for (std::size_t i = first; i < last; ++i)
    if (files.listed.Name(i) == name) {
      if (std::optional<PlannedFile> exact = take(i)) return exact;
      break;
    }
  for (std::size_t i = first; i < last; ++i)
    if (std::optional<PlannedFile> found = take(i)) return found;
  return std::nullopt;
}

void PlanTeam(GameEntry& file, MessageFiles& messageFiles, std::vector<ResetAction>& actions,
              HeldFiles& held) {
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
    actions.push_back({ResetActionKind::UnreadableFile, Planned(file), {}, {}});
    return;
  }
  if (!HoldsTeam(bytes)) {
    actions.push_back({ResetActionKind::SkipNonTeam, Planned(file), {}, {}});
    return;
  }
  const TeamRecord first = RecordAt(bytes, 0);
  std::optional<PlannedFile> message;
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
    held.files.push_back(std::move(open));
  }
  actions.push_back({kept ? ResetActionKind::ResetTeam : ResetActionKind::DeleteTeam,
                     std::move(planned), {}, message});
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
  if (!dir || !StatOf(dir, st)) return rights;
  const FileFlags flags = FlagsOf(dir.fd);
  rights.deletes = !ReadOnlyMode(st) && !flags.immutable && !flags.appendOnly &&
                   AccessAt(".", W_OK | X_OK);
  rights.sticky = (st.st_mode & S_ISVTX) != 0;
  rights.owner = st.st_uid;
  return rights;
}

FileFlags FlagsOfFile(const std::string& name) {
  const Descriptor file = IsSettingsFileName(name)
                              ? OpenOrdinaryFile(name, O_RDONLY)
                              : OpenAt(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  return file ? FlagsOf(file.fd) : FileFlags{};
}

std::optional<ResetCause> FlagCause(const PlannedFile& file) {
  const FileFlags flags = file.flags ? *file.flags : FlagsOfFile(file.name);
  const std::string shown = UpperAscii(file.name);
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
    const std::string& name = action.file.name;
    switch (action.kind) {
      case ResetActionKind::DeleteStateFile:
      case ResetActionKind::DeleteTeam: return WhyNotDeletable(action.file);
      case ResetActionKind::ResetTeam: return WhyNotRewritable(action.file);
      case ResetActionKind::RewriteChampionship:
        if (!action.championshipLength)
          return ResetCause{name + " does not hold two whole numbers", kErrorInvalidNumber};
        return WhyNotRewritable(action.file);
      case ResetActionKind::UnreadableFile:
        return ResetCause{UpperAscii(name) + " cannot be read", kErrorAccessDenied};
      case ResetActionKind::SkipNonTeam: break;
    }
    return std::nullopt;
  }
};

ResetStep Step(ResetStepKind kind, const PlannedFile& file, std::string text = {},
               HeldFiles* held = nullptr) {
  Descriptor* open = held && file.held >= 0 ? &held->files[static_cast<std::size_t>(file.held)]
                                            : nullptr;
  return {kind, file.name, file.device, file.inode, std::move(text), &file.found, open};
}

std::string ChampionshipText(std::int16_t length) {
  // Counted from day 0 (16-bit arithmetic, as the game counts days).
  const auto endDay = static_cast<std::int16_t>(static_cast<std::uint16_t>(length));
  return std::to_string(length) + "\r\n" + std::to_string(endDay) + "\r\n";
}

// Each step in its order, made as it comes, with the action (and the part
// of it) it is of.
template <typename Visit>
void WalkSteps(const ResetPlan& plan, Visit visit) {
  for (std::size_t i = 0; i < plan.actions.size(); ++i) {
    const ResetAction& action = plan.actions[i];
    switch (action.kind) {
      case ResetActionKind::DeleteStateFile:
      case ResetActionKind::DeleteTeam: visit(Step(ResetStepKind::Delete, action.file), i, false); break;
      case ResetActionKind::ResetTeam:
        visit(Step(ResetStepKind::ClearTeam, action.file, {}, plan.held.get()), i, false);
        break;
      case ResetActionKind::RewriteChampionship:
        visit(Step(ResetStepKind::WriteText, action.file,
                   ChampionshipText(action.championshipLength.value_or(0))),
              i, false);
        break;
      case ResetActionKind::SkipNonTeam:
      case ResetActionKind::UnreadableFile: continue;
    }
    if (action.messageFile) visit(Step(ResetStepKind::Delete, *action.messageFile), i, true);
  }
  if (!plan.configText.empty())
    visit(Step(ResetStepKind::WriteText, plan.config, plan.configText), plan.actions.size(), false);
}

}  // namespace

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
  if (const DirectoryListing* listing = ListEntries())
    plan.actions.reserve(listing->size() + std::size(kGameStateFiles) + 1);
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
  plan.held->files.reserve(plan.held->room.room());
  for (std::size_t i = 0; i < teams.size(); ++i) {
    GameEntry team = teams.Entry(i);
    PlanTeam(team, messageFiles, plan.actions, *plan.held);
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
  for (const ResetAction& action : plan.actions) {
    if (std::optional<ResetCause> cause = checker.WhyNot(action)) causes.push_back(std::move(*cause));
    if (action.messageFile)
      if (std::optional<ResetCause> cause = checker.WhyNotDeletable(*action.messageFile))
        causes.push_back(std::move(*cause));
  }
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
  for (ResetCause& cause : ResetPlanCauses(plan, options)) lines.push_back(std::move(cause.line));
  return lines;
}

ResetCounts CountReset(const ResetPlan& plan) {
  ResetCounts counts;
  for (const ResetAction& action : plan.actions) {
    if (action.kind == ResetActionKind::DeleteTeam) ++counts.teamsDeleted;
    if (action.kind == ResetActionKind::ResetTeam) ++counts.teamsKept;
    if (action.kind == ResetActionKind::RewriteChampionship)
      counts.championshipLength = action.championshipLength;
    if (action.messageFile) ++counts.messageFilesDeleted;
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
  BeginWalkedReset(intent, steps);
  // The actions without a step (a file left alone) are told in their place.
  std::size_t told = 0;
  const auto tellUpTo = [&](std::size_t end) {
    for (; told < end && told < plan.actions.size(); ++told)
      if (done && plan.actions[told].kind == ResetActionKind::SkipNonTeam)
        done(plan.actions[told], false);
  };
  CarryOutWalkedResetSteps(intent, steps, files.notes, [&](std::size_t, ResetStepOutcome outcome) {
    tellUpTo(action);
    if (!message) told = std::max(told, action + 1);
    if (done && outcome != ResetStepOutcome::Skipped && action < plan.actions.size())
      done(plan.actions[action], message);
  });
  tellUpTo(plan.actions.size());
  config.CurrentDay = 0;
  if (!plan.configText.empty()) AdoptWrittenConfig(config, files, plan.configText);
}

std::vector<std::string> LeftAlone(const ResetPlan& plan) {
  std::vector<std::string> names;
  for (const ResetAction& action : plan.actions)
    if (action.kind == ResetActionKind::SkipNonTeam) names.push_back(UpperAscii(action.file.name));
  return names;
}

bool IsDeletableMessageFile(std::string_view name) {
  if (!IsValidDosName(name)) return false;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  return UpperAscii(name.substr(dot + 1)) == "MSG";
}
