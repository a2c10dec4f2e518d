/*
 * Times the game's own reset against a hand-written loop of the same file operations, with and
 * without a final flush. Every timed run gets a newly laid game in its own scratch directory,
 * works there through relative names, and is then checked for the files it left. The loop
 * therefore has to follow the real reset: if one changes what it moves, copies or keeps, the other
 * and CheckOutcome must change too. MeasureResetCost repeats the three variants in turn and
 * reports medians.
 */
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
#include "core/team/config.h"
#include "core/files/system_calls.h"
#include "core/team/team_file.h"

namespace {

constexpr int kPlayers = 12;
constexpr std::size_t kMaxTeamBytes = kMaxSquad * kTeamRecordSize;
// Place in the first record of the byte TimePlainLoop compares with 'Y'. It is a literal, so a
// change to the layout of TeamRecord must be carried over here.
constexpr std::size_t kNeverDeleteOffset = 1189;

// Seven digits make every name 12 characters long, such as T0000001.DAT, and sorting by name then
// sorts by number. CheckOutcome relies on both the length and the place of the digits.
std::string TeamName(int i, const char* extension) {
  char name[16];
  std::snprintf(name, sizeof name, "T%07d.%s", i, extension);
  return name;
}

// The first team is never-delete, so the forced load at the end can take it.
bool Kept(int i) { return i % 2 == 1; }

// Builds the two kinds of team once and copies them, changing just the message file's name in
// record 1. Ten teams make twenty files: a DAT and an MSG each.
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
    const std::string message = "the messages of team " + std::to_string(i);
    WriteWholeFile(dir / TeamName(i, "MSG"),
                   std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()));
  }
  // Setting up must not be flushed in the middle of a timed run.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  // A failed open is ignored: the flush steadies the timing and the game is complete without it.
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Needs the game as the working directory, since the team names are relative. The script answers
// the prompts: Y, a space, then the team to load at the end.
double TimeSystemReset(ResetFigure& f) {
  FilesMemory files;
  ScreenState state{files, {}, {}};
  state.team.TeamFileName = TeamName(1, "DAT");
  ScriptedConsole script;
  script.Key('Y').Key(' ').Line(TeamName(1, "DAT"));
  // Cleared just before the clock starts and read just after it stops, so setting up is not
  // counted.
  ResetCallCounts();
  const auto start = std::chrono::steady_clock::now();
  ResetWholeGame(state);
  const auto end = std::chrono::steady_clock::now();
  const SystemCallCounts counts = CallCounts();
  f.flushes = counts.flushes;
  // Each team has two files, hence the 2.0: 40 stats for 10 teams are 2 per file.
  f.statsPerFile = static_cast<double>(counts.stats) / (2.0 * f.files);
  // Leftover input means some prompt was not reached, so the time would not be that of a full
  // reset.
  if (!script.Finished()) throw std::runtime_error("the reset did not take the whole script");
  return Seconds(end - start);
}

// --- The plain loops: the reset's file operations written out directly,
// the backup included (the deleted files moved into a folder, the old bytes
// of the rewritten ones copied there), with one flush of the file system
// at the end or none. ---

void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// lstat does not follow links, so a symbolic link does not count as a file here.
bool Exists(const char* name) {
  struct stat st {};
  return ::lstat(name, &st) == 0 && S_ISREG(st.st_mode);
}

// The list is complete before the caller moves anything, so the renames cannot disturb readdir.
std::vector<std::string> ListTeamFiles() {
  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  if (!dir) Fail("opendir");
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // The length test comes first: it keeps size() - 4 from wrapping around on short names.
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".DAT") == 0)
      names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Returns the number of bytes read. A short file leaves the previous team's bytes beyond that
// point, so callers must go by the result.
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
    // Starts from zeros and copies back what is kept, so a field not named here is cleared unless
    // it lies in the block below.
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
    // Copies from Manager to the end of the record, so it must come before record 1's texts are
    // replaced. MessageFile has to lie in this block, because MoveMessageFile reads it from the
    // cleared bytes.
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

// A rename moves the entry without copying data, which works because the backup folder is on the
// game's own file system.
void MoveInto(int backup, const std::string& name) {
  if (::renameat(AT_FDCWD, name.c_str(), backup, name.c_str()) != 0) Fail("rename " + name);
}

void MoveMessageFile(int backup, const std::uint8_t* firstRecord) {
  TeamRecord first;
  std::memcpy(RecordBytes(first), firstRecord, kTeamRecordSize);
  const std::string message = first.MessageFile.String();
  if (Exists(message.c_str())) MoveInto(backup, message);
}

void CopyInto(int backup, const std::string& name, const std::uint8_t* bytes, std::size_t size) {
  // O_EXCL makes a name already in the backup an error instead of overwriting it.
  const int fd = ::openat(backup, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0 || ::write(fd, bytes, size) != static_cast<ssize_t>(size)) Fail("copy " + name);
  ::close(fd);
}

void RewriteInPlace(const std::string& name, const std::uint8_t* bytes, std::size_t size) {
  const int fd = ::open(name.c_str(), O_RDWR);
  if (fd < 0) Fail("open " + name);
  if (::pwrite(fd, bytes, size, 0) != static_cast<ssize_t>(size)) Fail("write " + name);
  // Cuts off whatever followed the last whole record.
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) Fail("truncate " + name);
  ::close(fd);
}

double TimePlainLoop(bool flush) {
  const auto start = std::chrono::steady_clock::now();
  // Fails if the folder exists, so each run needs a fresh game.
  if (::mkdir(".plain-backup", 0700) != 0) Fail("mkdir");
  const int backup = ::open(".plain-backup", O_RDONLY | O_DIRECTORY);
  if (backup < 0) Fail("open .plain-backup");
  for (const char* name : {"CHAMP.PVL", "RESIGN.PVL", "WORLD.MSG", "RECORD.PVL"})
    if (Exists(name)) MoveInto(backup, name);
  (void)Exists("SYSTEM.PVL");
  std::array<std::uint8_t, kMaxTeamBytes> bytes{};
  for (const std::string& name : ListTeamFiles()) {
    const std::size_t size = ReadTeam(name, bytes);
    if (size < kTeamRecordSize) continue;
    if (bytes[kNeverDeleteOffset] != 'Y') {
      MoveInto(backup, name);
    } else {
      // Whole records only, at most 12: a file of 12 and a half counts as 12 and loses its tail.
      const int records = std::min<int>(kPlayers, static_cast<int>(size / kTeamRecordSize));
      // The copy must come before ClearKeptTeam, which works in the same buffer.
      CopyInto(backup, name, bytes.data(), size);
      ClearKeptTeam(bytes.data(), records);
      RewriteInPlace(name, bytes.data(), static_cast<std::size_t>(records) * kTeamRecordSize);
    }
    MoveMessageFile(backup, bytes.data());
  }
  // syncfs covers the whole file system behind the descriptor, so the rewritten teams are flushed
  // along with the backup.
  if (flush && ::syncfs(backup) != 0) Fail("syncfs");
  ::close(backup);
  // The forced load at the end reads the team it names.
  ReadTeam(TeamName(1, "DAT"), bytes);
  return Seconds(std::chrono::steady_clock::now() - start);
}

// Both must leave the same game behind, or the comparison means nothing:
// the kept teams cleared in place, everything else and the kept teams' old
// bytes in one backup folder.
void CheckOutcome(const std::filesystem::path& dir, int files) {
  int left = 0;
  int backedUp = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "CONFIG.PVL") continue;  // the reset's day 0
    if (name == ".plain-backup" || name == ".stumpmaint-reset") {
      std::filesystem::path folder = entry.path();
      // The reset puts its backup one level deeper, so the first entry inside is the folder to
      // count.
      if (name == ".stumpmaint-reset") folder = std::filesystem::directory_iterator(folder)->path();
      for (const auto& file : std::filesystem::directory_iterator(folder))
        backedUp += file.path().filename() != ".manifest";  // the reset's own account of them
      continue;
    }
    // Reads the digits after the T. A leftover even team fails Kept, and an odd team's message
    // file fails on its size.
    const int number = std::atoi(name.c_str() + 1);
    if (name.size() != 12 || !Kept(number) || entry.file_size() != kPlayers * kTeamRecordSize)
      throw std::runtime_error("unexpected file after a reset: " + name);
    ++left;
  }
  // For 10 teams, the 5 odd ones stay. The backup holds 5 deleted teams, 5 old copies and 10
  // message files: 20, or 2 * files.
  if (left != (files + 1) / 2) throw std::runtime_error("wrong number of teams kept");
  if (backedUp != 2 * files) throw std::runtime_error("wrong number of files in the backup");
}

template <typename F>
double TimeInFreshGame(const std::filesystem::path& parent, int files, F&& run) {
  ScratchDir dir(parent, "reset");
  MakeGame(dir.path, files);
  double seconds = 0;
  {
    // The inner scope returns to the old directory before CheckOutcome, as dir.path may be
    // relative to it, and before ScratchDir removes the game.
    InDirectory in(dir.path);
    seconds = run();
  }
  CheckOutcome(dir.path, files);
  return seconds;
}

// Needs at least one value. The run counts used here, 1, 5 and 7, are odd, so the result is the
// true middle.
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
      // The lambda holds f by reference and each run overwrites its call counts, so those reported
      // are from the last run.
      reset.push_back(TimeInFreshGame(parent, files, [&f] { return TimeSystemReset(f); }));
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
