#include "reset_cost.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "admin/game_reset.h"
#include "bench_team.h"
#include "console/scripted_console.h"
#include "core/config.h"
#include "core/program_state.h"
#include "core/team_file.h"

namespace {

constexpr int kPlayers = 12;
constexpr std::size_t kMaxTeamBytes = kMaxSquad * kTeamRecordSize;
constexpr std::size_t kNeverDeleteOffset = 1189;

std::string TeamName(int i, const char* extension) {
  char name[16];
  std::snprintf(name, sizeof name, "T%07d.%s", i, extension);
  return name;
}

// The first team is never-delete, so the forced load at the end can take it.
bool Kept(int i) { return i % 2 == 1; }

void MakeGame(const std::filesystem::path& dir, int files) {
  const std::vector<std::uint8_t> kept = BuildTeam(kPlayers, "Kept Club", 'Y', "");
  const std::vector<std::uint8_t> gone = BuildTeam(kPlayers, "Gone Club", 'N', "");
  for (int i = 1; i <= files; ++i) {
    std::vector<std::uint8_t> bytes = Kept(i) ? kept : gone;
    TeamRecord first;
    std::memcpy(RecordBytes(first), bytes.data(), kTeamRecordSize);
    first.MessageFile = TeamName(i, "MSG");
    std::memcpy(bytes.data(), RecordBytes(first), kTeamRecordSize);
    WriteWholeFile(dir / TeamName(i, "DAT"), bytes);
  }
  // Setting up must not be flushed in the middle of a timed run.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double TimeSystemReset() {
  ResetProgramState();
  TeamFileName = TeamName(1, "DAT");
  ScriptedConsole script;
  script.Key('Y').Key(' ').Line(TeamName(1, "DAT"));
  const auto start = std::chrono::steady_clock::now();
  ResetWholeGame();
  const auto end = std::chrono::steady_clock::now();
  if (!script.Finished()) throw std::runtime_error("the reset did not take the whole script");
  return Seconds(end - start);
}

// --- The plain loop: the reset's file operations written out directly. ---

void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

bool Exists(const char* name) {
  struct stat st {};
  return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> ListTeamFiles() {
  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  if (!dir) Fail("opendir");
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".DAT") == 0)
      names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::size_t ReadTeam(const std::string& name, std::array<std::uint8_t, kMaxTeamBytes>& bytes) {
  const int fd = ::open(name.c_str(), O_RDWR);
  if (fd < 0) Fail("open " + name);
  const ssize_t n = ::read(fd, bytes.data(), bytes.size());
  ::close(fd);
  if (n < 0) Fail("read " + name);
  return static_cast<std::size_t>(n);
}

// The kept team's figures cleared: each record keeps its team size, names,
// style, bowling type, role, season, club and BBS block; record 1 loses
// its manager and BBS texts.
void ClearKeptTeam(std::uint8_t* bytes, int records) {
  for (int i = 0; i < records; ++i) {
    TeamRecord old;
    std::memcpy(RecordBytes(old), bytes + static_cast<std::size_t>(i) * kTeamRecordSize,
                kTeamRecordSize);
    TeamRecord r{};
    r.SquadSize = old.SquadSize;
    r.PlayerName = old.PlayerName;
    r.Style = old.Style;
    r.BowlingType = old.BowlingType;
    r.BattingRole = old.BattingRole;
    r.Season = old.Season;
    r.ClubName = old.ClubName;
    r.HighScoreNotOut = r.TeamBestBatMark = r.TeamFlag = r.PartnerMark = ' ';
    constexpr std::size_t kBbsBlock = offsetof(TeamRecord, Manager);
    std::memcpy(RecordBytes(r) + kBbsBlock, RecordBytes(old) + kBbsBlock,
                kTeamRecordSize - kBbsBlock);
    if (i == 0) {
      r.Manager = "[Vacant]";
      r.BbsTextA = "[Empty]";
      r.BbsTextB = "[Empty]";
      r.LastPlayed = 0;
    }
    std::memcpy(bytes + static_cast<std::size_t>(i) * kTeamRecordSize, RecordBytes(r),
                kTeamRecordSize);
  }
}

void DeleteMessageFile(const std::uint8_t* firstRecord) {
  TeamRecord first;
  std::memcpy(RecordBytes(first), firstRecord, kTeamRecordSize);
  const std::string message = first.MessageFile.String();
  if (Exists(message.c_str()) && ::unlink(message.c_str()) != 0) Fail("unlink " + message);
}

void SyncDirectory(bool sync) {
  const int dir = ::open(".", O_RDONLY | O_DIRECTORY);
  if (dir < 0) Fail("open .");
  if (sync) ::fsync(dir);
  ::close(dir);
}

// As a save in place under a journal does it: the journal written and
// flushed with the directory, the file written and flushed, the journal
// removed and the directory flushed.
void WriteBack(const std::string& name, const std::uint8_t* bytes, std::size_t size, bool sync) {
  const std::string journal = "." + name + ".journal";
  const int jfd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (jfd < 0) Fail("create " + journal);
  if (::write(jfd, bytes, size) != static_cast<ssize_t>(size)) Fail("write " + journal);
  if (sync && ::fsync(jfd) != 0) Fail("fsync " + journal);
  SyncDirectory(sync);
  const int fd = ::open(name.c_str(), O_RDWR);
  if (fd < 0) Fail("open " + name);
  if (::pwrite(fd, bytes, size, 0) != static_cast<ssize_t>(size)) Fail("write " + name);
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) Fail("truncate " + name);
  if (sync && ::fsync(fd) != 0) Fail("fsync " + name);
  ::close(fd);
  ::close(jfd);
  if (::unlink(journal.c_str()) != 0) Fail("unlink " + journal);
  SyncDirectory(sync);
}

double TimePlainLoop(bool sync) {
  const auto start = std::chrono::steady_clock::now();
  for (const char* name : {"CHAMP.PVL", "RESIGN.PVL", "WORLD.MSG", "RECORD.PVL"})
    if (Exists(name) && ::unlink(name) != 0) Fail("unlink");
  (void)Exists("SYSTEM.PVL");
  std::array<std::uint8_t, kMaxTeamBytes> bytes{};
  for (const std::string& name : ListTeamFiles()) {
    const std::size_t size = ReadTeam(name, bytes);
    if (size < kTeamRecordSize) continue;
    if (bytes[kNeverDeleteOffset] != 'Y') {
      if (::unlink(name.c_str()) != 0) Fail("unlink " + name);
      DeleteMessageFile(bytes.data());
      continue;
    }
    DeleteMessageFile(bytes.data());
    const int records = std::min<int>(kPlayers, static_cast<int>(size / kTeamRecordSize));
    ClearKeptTeam(bytes.data(), records);
    WriteBack(name, bytes.data(), static_cast<std::size_t>(records) * kTeamRecordSize, sync);
  }
  // The forced load at the end reads the team it names.
  ReadTeam(TeamName(1, "DAT"), bytes);
  return Seconds(std::chrono::steady_clock::now() - start);
}

// Both must leave the same game behind, or the comparison means nothing.
void CheckOutcome(const std::filesystem::path& dir, int files) {
  int left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "CONFIG.PVL") continue;  // the reset's day 0
    const int number = std::atoi(name.c_str() + 1);
    if (name.size() != 12 || !Kept(number) || entry.file_size() != kPlayers * kTeamRecordSize)
      throw std::runtime_error("unexpected file after a reset: " + name);
    ++left;
  }
  if (left != (files + 1) / 2) throw std::runtime_error("wrong number of teams kept");
}

template <typename F>
double TimeInFreshGame(const std::filesystem::path& parent, int files, F&& run) {
  ScratchDir dir(parent, "reset");
  MakeGame(dir.path, files);
  double seconds = 0;
  {
    InDirectory in(dir.path);
    seconds = run();
  }
  CheckOutcome(dir.path, files);
  return seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

std::vector<ResetFigure> MeasureResetCost(const std::filesystem::path& parent,
                                          const std::vector<int>& sizes) {
  std::vector<ResetFigure> figures;
  for (const int files : sizes) {
    ResetFigure f;
    f.files = files;
    f.runs = files >= 10000 ? 1 : files >= 1000 ? 5 : 7;
    std::vector<double> reset, plain, unsynced;
    // Interleaved, so a slow spell of the disk hits all three alike.
    for (int run = 0; run < f.runs; ++run) {
      reset.push_back(TimeInFreshGame(parent, files, TimeSystemReset));
      plain.push_back(TimeInFreshGame(parent, files, [] { return TimePlainLoop(true); }));
      unsynced.push_back(TimeInFreshGame(parent, files, [] { return TimePlainLoop(false); }));
    }
    f.resetSeconds = Median(reset);
    f.plainSeconds = Median(plain);
    f.unsyncedSeconds = Median(unsynced);
    figures.push_back(f);
  }
  return figures;
}
