// The complete reset without its screens: what it will do, whether all of it
// can be done, and doing it as one transaction (core/reset/reset_journal.h).
// Planning and checking change nothing, so a reset that cannot finish never
// starts; the plan reads what the reset will act on (through pending
// journals) and works on values, never on the loaded team.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/reset/reset_journal.h"
#include "core/team/files_memory.h"

enum class ResetActionKind : std::uint8_t {
  DeleteStateFile,      // CHAMP.PVL, RESIGN.PVL, WORLD.MSG, RECORD.PVL
  RewriteChampionship,  // SYSTEM.PVL: its length again, ending that many days from day 0
  DeleteTeam,
  ResetTeam,       // a never-delete team, cleared and written back
  SkipNonTeam,     // a *.DAT file that is no team: left alone
  UnreadableFile,  // a *.DAT file that could not be read, so nothing can be decided
};

// A file as the plan found it: the device and inode its step is for.
struct PlannedFile {
  std::string name;  // as it stands in the directory
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint32_t links = 1;         // more than it holds counts as its most
  std::optional<FileFlags> flags;  // as listed; empty: asked of the file
  FoundFile found{};                // its mode and owner for the check; the manifest's
  int held = -1;  // a kept team's place in the plan's held files, open for writing
};

// The kept teams' descriptors from the plan's reads, each open for reading
// and writing (so the kernel has granted both), kept for the backup's copy
// and the step: as many as the limit of open files allows, the rest
// opened again by name. Each is lent to a step as a Descriptor while it
// runs, and closed with the plan unless a step closed it.
struct HeldFiles {
  explicit HeldFiles(std::size_t wanted) : room(wanted) {}
  ~HeldFiles();
  HeldFiles(const HeldFiles&) = delete;
  HeldFiles& operator=(const HeldFiles&) = delete;
  MoreOpenFiles room;  // first made, last gone: the files close before it
  std::vector<int> files;
};

struct ResetAction {
  ResetActionKind kind;
  PlannedFile file;
  // RewriteChampionship: empty where SYSTEM.PVL does not read as two numbers.
  std::optional<std::int16_t> championshipLength;
  // DeleteTeam, ResetTeam: the team's message file, deleted right after it.
  std::optional<PlannedFile> messageFile;
};

// A team's file or its message file in 16 bytes, for a league of
// thousands: the name a place in the run's listing, the device, owner and
// group those of the plan's first team (else the whole in the plan's
// wide files), the flags as bits.
struct PlannedEntry {
  std::uint32_t nameAt = 0;
  std::uint32_t inode = 0;  // wide: its place in the plan's wide files
  std::uint32_t size = 0;
  std::uint16_t mode = 0;
  std::uint8_t nameSize = 0;
  std::uint8_t bits = 0;
};
struct PlannedTeam {
  PlannedEntry file;
  PlannedEntry message;  // only where hasMessage
  ResetActionKind kind = ResetActionKind::SkipNonTeam;
  bool hasMessage = false;
};
// Of a file unlike the plan's first team, or too large for 32 bits.
struct WideFile {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

struct ResetPlan {
  bool directoryRead = true;
  // In the order they are to be carried out: the state files, SYSTEM.PVL,
  // then each *.DAT file by name (teams, after actions).
  std::vector<ResetAction> actions;
  std::vector<PlannedTeam> teams;
  // Then CONFIG.PVL's CurrentDay 0: its new text (empty while it is missing,
  // as before the first run that may write creates it).
  PlannedFile config;
  std::string configText;
  std::shared_ptr<HeldFiles> held;
  // What the teams' entries leave out: the listing their names are in,
  // what they share, the wide ones, and the checksums of the deleted teams
  // read whole, in the teams' order.
  std::shared_ptr<const DirectoryListing> names;
  bool shared = false;  // device, owner and group taken
  std::uint64_t device = 0;
  uid_t owner = 0;
  gid_t group = 0;
  std::vector<WideFile> wide;
  std::vector<std::uint64_t> checksums;
};

// How many actions the plan holds, and one as the report tells it: its
// kind, names and figures (not its checksum nor its held file).
std::size_t ActionCount(const ResetPlan& plan);
ResetAction ToldAction(const ResetPlan& plan, std::size_t i);

struct ResetOptions {
  bool backup = true;
  int keep = kDefaultBackupsKept;
};

// Reads the directory and the files the reset acts on; changes nothing. A
// CONFIG.PVL whose number fields are no numbers is run-time error 106, as
// for every run that reads it.
ResetPlan PlanReset();

// A reason the plan cannot be carried out in full, with the run-time error
// its step would end in: 5, or 106 for a SYSTEM.PVL that holds no numbers.
struct ResetCause {
  std::string line;  // "A.DAT is read-only"
  int runtimeError;
};
// The kernel is asked as the acting user: permission, the sticky bit of the
// directory, and the immutable and append-only flags where the file system
// has them; with a backup, the backup folder's place too.
std::vector<ResetCause> ResetPlanCauses(const ResetPlan& plan, const ResetOptions& options = {});

// The causes' lines; none when the plan can be carried out.
std::vector<std::string> CheckResetPlan(const ResetPlan& plan, const ResetOptions& options = {});

// The figures of the summary line.
struct ResetCounts {
  int teamsDeleted = 0;
  int teamsKept = 0;
  int messageFilesDeleted = 0;
  std::optional<std::int16_t> championshipLength;  // SYSTEM.PVL's, where it holds one
};
ResetCounts CountReset(const ResetPlan& plan);

// Carries out the checked plan as one transaction. done hears of each
// action once it is done (messageFile: the action's message file), not of
// one skipped because its file was replaced meanwhile. A backup that cannot
// be made is ResetNotBegun, with nothing changed; a failure after that is
// the run-time error report, and the next run finishes the reset.
using ResetDone = std::function<void(const ResetAction& action, bool messageFile)>;
// config's CurrentDay becomes 0 with CONFIG.PVL's; its other values stay
// pending for the quit. A step skipped is said in the files' notes.
void CarryOutReset(const ResetPlan& plan, BbsConfigValues& config, FilesMemory& files,
                   const ResetOptions& options = {}, const ResetDone& done = {});

// The names, upper case, of the *.DAT files the plan leaves alone.
std::vector<std::string> LeftAlone(const ResetPlan& plan);

// Whether a team's MessageFile value may be deleted: a plain DOS name in the
// current directory with the extension MSG, so that no typed or stored value
// can reach a team file, the settings or a path.
bool IsDeletableMessageFile(std::string_view name);
