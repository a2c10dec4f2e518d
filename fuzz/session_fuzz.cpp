// A whole run of random keys and lines over a game directory of a few team
// files, a non-team .DAT, a read-only team, a directory and a link named like
// team files. Running out of keys ends a run, and a run-time error report is
// an allowed ending; anything else that escapes is a crash. Nothing outside
// the game directory may change, nor the read-only team, and no temporary
// file may be left behind. Whatever the run wrote must read back: team files
// of whole records with a squad size, style and batting role in range, and
// settings files without error 106.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "admin/championship_file.h"
#include "console/console.h"
#include "console/scripted_console.h"
#include "core/team/config.h"
#include "core/files/runtime_error.h"
#include "core/record/derived_figures.h"
#include "core/team/team_file.h"
#include "fuzz_support.h"
#include "shell/main_menu.h"

namespace fs = std::filesystem;

namespace {

fs::path outsideDir;  // holds the game directory and the bait beside it
fs::path gameDir;
Bytes alphaTeam, betaTeam, lockedTeam;
std::map<std::string, std::string> outsideBefore;

constexpr const char* kStartFiles[] = {"ALPHA.DAT", "BETA.DAT", "NOTEAM.DAT"};

// A team as a creating screen leaves it, with figures in every slot.
Bytes MakeTeam(int slots, int records, std::string_view club, char neverDelete) {
  SquadArray Squad{};
  const char* styles = "1234";
  const char* roles[] = {"Opener", "Top", "Mid", "Tail"};
  for (int i = 1; i <= records; ++i) {
    BlankPlayerRecord(Squad[i]);
    TeamRecord& r = Squad[i];
    r.PlayerName = i == 5 ? std::string(kEmptySlotName) : "Player " + std::to_string(i);
    r.Style = static_cast<std::uint8_t>(styles[i % 4] - '0');
    r.BattingRole = roles[i % 4];
    r.BowlingType = i % 2 ? "Spin" : "Fast";
    r.GamesPlayed = static_cast<std::int16_t>(10 * i);
    r.AtBats = 12.0 * i;
    r.NotOuts = i % 3;
    r.TotalRuns = 97.0 * i;
    r.StrikeRate = 60.0 + i;
    r.OversBowled = 3.3 * i;
    r.WicketsTaken = i % 5;
    r.RunsConceded = 21.0 * i;
    r.HighScore = 40.0 + i;
    r.HighScoreNotOut = r.NotOuts > 0 ? '*' : ' ';
    RecomputeBatting(Squad[i]);
    RecomputeBowling(Squad[i]);
  }
  TeamRecord& team = Squad[1];
  team.SquadSize = static_cast<std::int16_t>(slots);
  team.ClubName = club;
  team.Season = "1998";
  team.Manager = "[Vacant]";
  team.MessageFile = std::string(club.substr(0, 4)) + ".MSG";
  team.NeverDelete = neverDelete;
  Bytes bytes;
  for (int i = 1; i <= records; ++i)
    bytes.insert(bytes.end(), RecordBytes(Squad[i]), RecordBytes(Squad[i]) + kTeamRecordSize);
  return bytes;
}

void WriteText(const fs::path& path, std::string_view text) {
  WriteFileBytes(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void LayGameDirectory() {
  EmptyDirectory(gameDir);
  WriteFileBytes(gameDir / "ALPHA.DAT", alphaTeam);
  WriteFileBytes(gameDir / "beta.dat", betaTeam);
  WriteText(gameDir / "NOTEAM.DAT", "not a team at all");
  WriteFileBytes(gameDir / "LOCKED.DAT", lockedTeam);
  ::chmod((gameDir / "LOCKED.DAT").c_str(), 0444);
  fs::create_directory(gameDir / "DIR.DAT");
  fs::create_symlink("../OUTSIDE.DAT", gameDir / "LINK.DAT");
  WriteText(gameDir / "CONFIG.PVL", "Fuzz BBS\r\n3\r\n14\r\n200\r\n 1.5000000000E+00\r\n");
  WriteText(gameDir / "SYSTEM.PVL", "10\r\n210\r\n");
  WriteText(gameDir / "CHAMP.PVL", "game state");
  WriteText(gameDir / "ALPH.MSG", "messages");
}

bool IsDatName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".DAT";
}

// Every input path range-checks what it stores in these fields.
void CheckWrittenTeam(const Bytes& bytes) {
  Require(bytes.size() % kTeamRecordSize == 0, "a team file holds whole records");
  if (bytes.empty()) return;  // a creation that ran out of keys before its first record
  std::vector<TeamRecord> records(bytes.size() / kTeamRecordSize);
  for (std::size_t i = 0; i < records.size(); ++i)
    std::memcpy(RecordBytes(records[i]), bytes.data() + i * kTeamRecordSize, kTeamRecordSize);
  const int squadSize = records[0].SquadSize;
  Require(squadSize >= 1 && squadSize <= kMaxSquad, "a written team has a squad size of 1 to 16");
  for (int i = 0; i < squadSize && i < static_cast<int>(records.size()); ++i) {
    const TeamRecord& r = records[static_cast<std::size_t>(i)];
    Require(r.Style >= 1 && r.Style <= 4, "a stored style is 1 to 4");
    const std::string_view role = r.BattingRole.View();
    Require(role == "Opener" || role == "Top" || role == "Mid" || role == "Tail",
            "a stored batting role is one of the four");
  }
}

void CheckWhatTheRunWrote(const std::map<std::string, Bytes>& before) {
  for (const fs::directory_entry& entry : fs::directory_iterator(gameDir)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || entry.is_symlink() || !IsDatName(name)) continue;
    const Bytes bytes = ReadFileBytes(entry.path());
    const auto old = before.find(name);
    if (old == before.end() || old->second != bytes) CheckWrittenTeam(bytes);
  }
  try {
    FilesMemory files;
    if (fs::exists(gameDir / kConfigFileName)) LoadConfig(files);
    if (fs::exists(gameDir / kChampionshipFileName)) ReadChampionshipFile();
  } catch (const RuntimeError&) {
    Require(false, "a settings file the run wrote does not read back");
  }
}

std::map<std::string, Bytes> Snapshot(const fs::path& dir) {
  std::map<std::string, Bytes> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    files[name] = entry.is_regular_file() ? ReadFileBytes(entry.path()) : Bytes{'d'};
  }
  return files;
}

// Beside the game directory even a rewrite with the same bytes counts: each
// entry's inode, mode and modification time, and a file's bytes.
std::map<std::string, std::string> OutsideState() {
  std::map<std::string, std::string> state;
  for (const fs::directory_entry& entry : fs::directory_iterator(outsideDir)) {
    struct stat st {};
    Require(::lstat(entry.path().c_str(), &st) == 0, "cannot stat an entry beside the game");
    std::string& s = state[entry.path().filename().string()];
    s = std::to_string(st.st_ino) + " " + std::to_string(st.st_mode) + " ";
    if (entry.path() == gameDir) continue;  // its own entries change all the time
    s += std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " ";
    const Bytes bytes = ReadFileBytes(entry.path());
    s.append(bytes.begin(), bytes.end());
  }
  return state;
}

// Byte 255 and the byte after it stand for a key that is no character.
void QueueKeys(ScriptedConsole& script, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 255 && i + 1 < size)
      script.Key(kKeySpecial + 1 + data[++i] % (kKeyFunction - kKeySpecial));
    else
      script.Key(data[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  outsideDir = MakeScratchDirectory("session");
  gameDir = outsideDir / "game";
  fs::create_directory(gameDir);
  alphaTeam = MakeTeam(16, 16, "Alpha Club", 'N');
  betaTeam = MakeTeam(12, 16, "Beta Club", 'Y');
  lockedTeam = MakeTeam(12, 12, "Locked Club", 'N');
  WriteFileBytes(outsideDir / "OUTSIDE.DAT", MakeTeam(12, 12, "Outside Club", 'N'));
  WriteText(outsideDir / "CONFIG.PVL", "Outside BBS\r\n1\r\n10\r\n0\r\n0\r\n");
  outsideBefore = OutsideState();
  Require(::chdir(gameDir.c_str()) == 0, "cannot enter the game directory");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  LayGameDirectory();
  static const std::map<std::string, Bytes> laid = Snapshot(gameDir);
  const int start = data[0] % 4;
  {
    ScriptedConsole script;
    QueueKeys(script, data + 1, size - 1);
    FilesMemory files;
    ScreenState state{files, {}, {}};
    try {
      if (start == 3) {
        RunUtility(files, state.BbsConfig);
      } else {
        state.BbsConfig = LoadConfig(files);
        state.team.TeamFileName = kStartFiles[start];
        MainMenuLoop(state);
      }
    } catch (const ScriptExhausted&) {
    } catch (const RuntimeError&) {
    }
  }

  Require(fs::current_path() == gameDir, "the run left the game directory");
  Require(OutsideState() == outsideBefore, "a file outside the game directory changed");
  Require(fs::is_symlink(gameDir / "LINK.DAT") &&
              fs::read_symlink(gameDir / "LINK.DAT") == "../OUTSIDE.DAT",
          "the link named like a team file changed");
  Require(fs::is_directory(gameDir / "DIR.DAT"), "the directory named like a team file changed");
  Require(ReadFileBytes(gameDir / "LOCKED.DAT") == lockedTeam,
          "the read-only team file was written");
  for (const fs::directory_entry& entry : fs::directory_iterator(gameDir))
    Require(entry.path().filename().string()[0] != '.', "a temporary file was left behind");
  CheckWhatTheRunWrote(laid);
  return 0;
}
