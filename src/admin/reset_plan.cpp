#include "admin/reset_plan.h"

#include <algorithm>
#include <map>

#include "admin/championship_file.h"
#include "core/config.h"
#include "core/dos_files.h"
#include "core/dos_text.h"
#include "core/file_rules.h"
#include "core/runtime_error.h"
#include "core/team_file.h"

namespace {

constexpr const char* kGameStateFiles[] = {"CHAMP.PVL", "RESIGN.PVL", "WORLD.MSG", "RECORD.PVL"};

// The message files present as the reset begins, by upper-cased name. One
// directory read answers every team's lookup; a lookup per team of a name
// that is absent would read the whole directory each time.
using MessageFiles = std::map<std::string, std::vector<std::string>>;

MessageFiles ListMessageFiles() {
  MessageFiles files;
  for (const ListedFile& file : FindDosFiles("MSG"))
    files[file.displayName].push_back(file.realName);
  return files;
}

// The real name the stored one reaches, as every lookup finds it (the exact
// spelling first, else the first by name), taken out of the list so that no
// file is planned for deletion twice.
std::optional<std::string> TakeMessageFile(MessageFiles& files, std::string_view name) {
  const auto found = files.find(UpperAscii(name));
  if (found == files.end()) return std::nullopt;
  std::vector<std::string>& spellings = found->second;
  auto real = std::find(spellings.begin(), spellings.end(), name);
  if (real == spellings.end()) real = spellings.begin();
  std::string taken = *real;
  spellings.erase(real);
  if (spellings.empty()) files.erase(found);
  return taken;
}

void PlanTeam(const ListedFile& file, MessageFiles& messageFiles,
              std::vector<ResetAction>& actions) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadFileBytes(file.realName, kTeamRecordSize);
  } catch (const RuntimeError&) {
    actions.push_back({ResetActionKind::UnreadableFile, file.realName, {}});
    return;
  }
  if (!HoldsTeam(bytes)) {
    actions.push_back({ResetActionKind::SkipNonTeam, file.realName, {}});
    return;
  }
  TeamRecord first{};
  std::copy(bytes.begin(), bytes.begin() + kTeamRecordSize, RecordBytes(first));
  std::optional<std::string> message;
  if (IsDeletableMessageFile(first.MessageFile.View()))
    message = TakeMessageFile(messageFiles, first.MessageFile.View());
  // A deleted team goes before its message file, a kept one after it, in
  // the order the game's reset has always taken them.
  const bool kept = first.NeverDelete == 'Y';
  if (!kept) actions.push_back({ResetActionKind::DeleteTeam, file.realName, {}});
  if (message) actions.push_back({ResetActionKind::DeleteMessageFile, *message, {}});
  if (kept) actions.push_back({ResetActionKind::ResetTeam, file.realName, {}});
}

std::optional<std::int16_t> ChampionshipLengthOnDisk() {
  try {
    const std::optional<ChampionshipFile> file =
        ParseChampionshipFile(ReadTextFile(kChampionshipFileName));
    if (file) return file->ChampionshipLength;
  } catch (const RuntimeError&) {
  }
  return std::nullopt;
}

// A kept team loses its manager and every figure; its players keep their
// names, styles, bowling types and roles.
void ClearKeptTeam() {
  Squad[1].Manager = "[Vacant]";
  Squad[1].BbsTextA = "[Empty]";
  Squad[1].BbsTextB = "[Empty]";
  Squad[1].LastPlayed = 0;
  // Element 1 even with no slots: it holds the team's own figures.
  for (int i = 1; i <= std::max(SquadCount, 1); ++i) {
    const TeamRecord before = Squad[i];
    BlankPlayerRecord(i);
    Squad[i].PlayerName = before.PlayerName;
    Squad[i].Style = before.Style;
    Squad[i].BowlingType = before.BowlingType;
    Squad[i].BattingRole = before.BattingRole;
  }
}

void ResetKeptTeam(const std::string& realName) {
  TeamFileName = realName;
  LoadTeam();
  if (!TeamLoaded()) return;  // changed into something else since the plan
  ClearKeptTeam();
  SaveLoadedTeam();
}

std::optional<ResetCause> WhyNotDeletable(const std::string& name) {
  if (IsReadOnlyFile(name)) return ResetCause{UpperAscii(name) + " is read-only", kErrorAccessDenied};
  if (!DirectoryIsWritable())
    return ResetCause{UpperAscii(name) + " cannot be deleted", kErrorAccessDenied};
  return std::nullopt;
}

std::optional<ResetCause> WhyNotRewritable(const std::string& name) {
  if (BelongsToAnotherUser(name))
    return ResetCause{UpperAscii(name) + " belongs to another user", kErrorAccessDenied};
  if (!CanOpenForUpdate(name)) return ResetCause{UpperAscii(name) + " is read-only", kErrorAccessDenied};
  return std::nullopt;
}

std::optional<ResetCause> WhyNot(const ResetAction& action) {
  switch (action.kind) {
    case ResetActionKind::DeleteStateFile:
    case ResetActionKind::DeleteTeam:
    case ResetActionKind::DeleteMessageFile: return WhyNotDeletable(action.name);
    case ResetActionKind::ResetTeam: return WhyNotRewritable(action.name);
    case ResetActionKind::RewriteChampionship:
      if (!action.championshipLength)
        return ResetCause{action.name + " does not hold two whole numbers", kErrorInvalidNumber};
      return WhyNotRewritable(action.name);
    case ResetActionKind::UnreadableFile:
      return ResetCause{UpperAscii(action.name) + " cannot be read", kErrorAccessDenied};
    case ResetActionKind::SkipNonTeam: break;
  }
  return std::nullopt;
}

}  // namespace

ResetPlan PlanReset() {
  ResetPlan plan;
  if (!CanReadDirectory()) {
    plan.directoryRead = false;
    return plan;
  }
  MessageFiles messageFiles = ListMessageFiles();
  for (const char* name : kGameStateFiles) {
    const std::optional<std::string> real = FindDosFile(name);
    if (!real) continue;
    plan.actions.push_back({ResetActionKind::DeleteStateFile, *real, {}});
    TakeMessageFile(messageFiles, *real);  // WORLD.MSG is gone before any team's turn
  }
  if (FileExists(kChampionshipFileName))
    plan.actions.push_back(
        {ResetActionKind::RewriteChampionship, kChampionshipFileName, ChampionshipLengthOnDisk()});
  // Listed before any is changed, so a rewritten team is not met twice.
  for (const ListedFile& team : FindTeamFiles()) PlanTeam(team, messageFiles, plan.actions);
  return plan;
}

std::vector<ResetCause> ResetPlanCauses(const ResetPlan& plan) {
  if (!plan.directoryRead) return {{"The directory cannot be read", kErrorAccessDenied}};
  std::vector<ResetCause> causes;
  for (const ResetAction& action : plan.actions)
    if (std::optional<ResetCause> cause = WhyNot(action)) causes.push_back(std::move(*cause));
  return causes;
}

std::vector<std::string> CheckResetPlan(const ResetPlan& plan) {
  std::vector<std::string> lines;
  for (ResetCause& cause : ResetPlanCauses(plan)) lines.push_back(std::move(cause.line));
  return lines;
}

void CarryOutReset(const ResetPlan& plan, const std::function<void(const ResetAction&)>& done) {
  BbsConfig.CurrentDay = 0;
  for (const ResetAction& action : plan.actions) {
    switch (action.kind) {
      case ResetActionKind::DeleteStateFile:
      case ResetActionKind::DeleteTeam:
      case ResetActionKind::DeleteMessageFile: DeleteOrFail(action.name); break;
      case ResetActionKind::RewriteChampionship:
        // A running championship starts again with its full length.
        WriteChampionshipFile(action.championshipLength.value_or(0));
        break;
      case ResetActionKind::ResetTeam: ResetKeptTeam(action.name); break;
      case ResetActionKind::SkipNonTeam:
      case ResetActionKind::UnreadableFile: break;
    }
    if (done) done(action);
  }
}

std::vector<std::string> LeftAlone(const ResetPlan& plan) {
  std::vector<std::string> names;
  for (const ResetAction& action : plan.actions)
    if (action.kind == ResetActionKind::SkipNonTeam) names.push_back(UpperAscii(action.name));
  return names;
}

void DeleteOrFail(std::string_view name) {
  if (!DeleteDosFile(name)) throw RuntimeError(kErrorAccessDenied, "delete " + std::string(name));
}

bool IsDeletableMessageFile(std::string_view name) {
  if (!IsValidDosName(name)) return false;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  return UpperAscii(name.substr(dot + 1)) == "MSG";
}
