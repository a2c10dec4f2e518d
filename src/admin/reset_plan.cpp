#include "admin/reset_plan.h"

#include <fcntl.h>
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

PlannedFile Planned(const std::string& name, const struct stat& st) {
  return {name, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          st.st_mode, st.st_uid, st.st_nlink, std::nullopt,
          {static_cast<std::uint64_t>(st.st_size), st.st_uid, st.st_gid, st.st_mode}};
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

// The message files present as the reset begins, by upper-cased name. One
// directory read answers every team's lookup; a lookup per team of a name
// that is absent would read the whole directory each time.
using MessageFiles = std::map<std::string, std::vector<GameEntry>>;

MessageFiles ListMessageFiles() {
  MessageFiles files;
  for (GameEntry& file : ListGameEntries("MSG")) files[file.displayName].push_back(std::move(file));
  return files;
}

// The file the stored name reaches, as every lookup finds it (the exact
// spelling first, else the first by name), taken out of the list so that no
// file is planned for deletion twice.
std::optional<PlannedFile> TakeMessageFile(MessageFiles& files, std::string_view name) {
  const auto found = files.find(UpperAscii(name));
  if (found == files.end()) return std::nullopt;
  std::vector<GameEntry>& spellings = found->second;
  auto real = std::find_if(spellings.begin(), spellings.end(),
                           [&](const GameEntry& e) { return e.realName == name; });
  if (real == spellings.end()) real = spellings.begin();
  PlannedFile taken = Planned(*real);
  spellings.erase(real);
  if (spellings.empty()) files.erase(found);
  return taken;
}

void PlanTeam(GameEntry& file, MessageFiles& messageFiles, std::vector<ResetAction>& actions) {
  std::vector<std::uint8_t> bytes;
  bool whole = false;  // every byte of the file, as it is on disk
  try {
    // As the real run will find it: through a save's pending journal.
    if (file.journalPending) {
      if (!StatListedEntry(file)) return;  // gone since the listing
      bytes = ReadThroughJournal(file.realName);
    } else if (std::optional<std::vector<std::uint8_t>> read =
                   ReadListedFile(file, kMaxSquad * kTeamRecordSize)) {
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
  if (!kept && whole) planned.found.checksum = ChecksumOf(bytes);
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
    if ((file.mode & 0222) == 0) return ResetCause{shown + " is read-only", kErrorAccessDenied};
    if (std::optional<ResetCause> cause = FlagCause(file)) return cause;
    const uid_t me = ::geteuid();
    if (!directory.deletes ||
        (directory.sticky && me != 0 && me != file.owner && me != directory.owner))
      return ResetCause{shown + " cannot be deleted", kErrorAccessDenied};
    return std::nullopt;
  }

  // Where the hard-link rule will not write the file (rare: more than one
  // link), asked of the rule itself.
  static std::optional<ResetCause> WhyNotRewritable(const PlannedFile& file) {
    if (file.links > 1 && BelongsToAnotherUser(file.name))
      return ResetCause{UpperAscii(file.name) + " belongs to another user", kErrorAccessDenied};
    if ((file.mode & 0222) == 0 || !AccessAt(file.name, R_OK | W_OK))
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

ResetStep Step(ResetStepKind kind, const PlannedFile& file, std::string text = {}) {
  return {kind, file.name, file.device, file.inode, std::move(text), file.found};
}

std::string ChampionshipText(std::int16_t length) {
  // Counted from day 0 (16-bit arithmetic, as the game counts days).
  const auto endDay = static_cast<std::int16_t>(static_cast<std::uint16_t>(length));
  return std::to_string(length) + "\r\n" + std::to_string(endDay) + "\r\n";
}

// The steps in their order, and which action (and part of it) each is.
struct IntentOf {
  ResetIntent intent;
  std::vector<std::pair<std::size_t, bool>> actionOfStep;  // index, message file
};

IntentOf BuildIntent(const ResetPlan& plan, const ResetOptions& options) {
  IntentOf built;
  if (options.backup) built.intent.backupFolder = BackupFolderName();
  built.intent.keep = options.keep;
  auto add = [&](ResetStep step, std::size_t action, bool message) {
    built.intent.steps.push_back(std::move(step));
    built.actionOfStep.emplace_back(action, message);
  };
  for (std::size_t i = 0; i < plan.actions.size(); ++i) {
    const ResetAction& action = plan.actions[i];
    switch (action.kind) {
      case ResetActionKind::DeleteStateFile:
      case ResetActionKind::DeleteTeam: add(Step(ResetStepKind::Delete, action.file), i, false); break;
      case ResetActionKind::ResetTeam: add(Step(ResetStepKind::ClearTeam, action.file), i, false); break;
      case ResetActionKind::RewriteChampionship:
        add(Step(ResetStepKind::WriteText, action.file,
                 ChampionshipText(action.championshipLength.value_or(0))),
            i, false);
        break;
      case ResetActionKind::SkipNonTeam:
      case ResetActionKind::UnreadableFile: continue;
    }
    if (action.messageFile) add(Step(ResetStepKind::Delete, *action.messageFile), i, true);
  }
  if (!plan.configText.empty())
    add(Step(ResetStepKind::WriteText, plan.config, plan.configText), plan.actions.size(), false);
  return built;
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
  MessageFiles messageFiles = ListMessageFiles();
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
  for (GameEntry& team : ListGameEntries("DAT", false)) PlanTeam(team, messageFiles, plan.actions);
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
  const IntentOf built = BuildIntent(plan, options);
  BeginReset(built.intent);
  // The actions without a step (a file left alone) are told in their place.
  std::size_t told = 0;
  const auto tellUpTo = [&](std::size_t end) {
    for (; told < end && told < plan.actions.size(); ++told)
      if (done && plan.actions[told].kind == ResetActionKind::SkipNonTeam)
        done(plan.actions[told], false);
  };
  CarryOutResetSteps(built.intent, files.notes, [&](std::size_t step, ResetStepOutcome outcome) {
    const auto [action, message] = built.actionOfStep[step];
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
