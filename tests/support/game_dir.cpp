/*
 * Gives a test a private directory under the system's temporary path and supplies the helpers that
 * fill and read team files in it. SetUp changes the process's current directory, so the helpers
 * can take bare file names, and TearDown goes back before it deletes. Both also reset the
 * process-wide hooks, so nothing set by one test reaches the next. Team files pass through two
 * layers: records become bytes in RecordsBytes and return through RecordsIn, while WriteBytes and
 * ReadBytes do the file work.
 */
#include "game_dir.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "core/team/config.h"
#include "core/text/dos_text.h"
#include "core/files/fault_points.h"
#include "core/reset/reset_journal.h"
#include "core/files/settled_text.h"
#include "core/files/system_calls.h"
#include "core/team/team_file.h"

void GameDirTest::SetUp() {
  previousDir = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "stumpshire-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer, and dir
  // can take the pattern only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir = pattern;
  std::filesystem::current_path(dir);
  // A test that entered a game directory (a command line, say) leaves no
  // descriptor of its own directory, removed since, to the next.
  UseGameDirectory({});
  SetFaultHook({});
  // A short settings text is waited on in pauses that cost no real time.
  SetSettlePause([](std::chrono::milliseconds) {});
  StartNewRun();
}

void GameDirTest::StartNewRun() {
  // Assigned in place, never rebuilt: state refers to files, and the fixture's Squad, SquadCount
  // and other names are references into state.
  files = {};
  state.BbsConfig = {};
  state.team = {};
  UsePendingResetView(files.notes);
}

void GameDirTest::TearDown() {
  StopPendingResetView();
  UseGameDirectory({});
  SetFaultHook({});
  SetSettlePause({});
  std::filesystem::current_path(previousDir);
  std::error_code ignored;
  // A test may have taken away the owner's rights to the directory, without which its entries
  // could not be removed. The error codes keep a failed clean-up from throwing.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(dir, ignored);
}

// A file that can't be opened reads as empty, just like an empty one.
Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string_view text = BytesAsText(bytes);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

TeamRecord MakePlayer(std::string_view name, std::uint8_t style, std::string_view role) {
  TeamRecord r{};
  r.PlayerName = name;
  r.Style = style;
  r.BattingRole = role;
  r.HighScoreNotOut = ' ';
  r.TeamBestBatMark = ' ';
  r.TeamFlag = ' ';
  r.PartnerMark = ' ';
  return r;
}

std::vector<TeamRecord> BalancedSquad() {
  const struct {
    std::uint8_t style;
    const char* role;
  } slots[] = {{1, "Opener"}, {1, "Opener"}, {1, "Top"}, {3, "Top"},  {1, "Mid"}, {1, "Mid"},
               {4, "Mid"},    {4, "Mid"},    {2, "Tail"}, {2, "Tail"}, {2, "Tail"}};
  std::vector<TeamRecord> squad;
  for (const auto& s : slots)
    squad.push_back(MakePlayer("Player " + std::to_string(squad.size() + 1), s.style, s.role));
  return squad;
}

Bytes RecordsBytes(const std::vector<TeamRecord>& records) {
  Bytes bytes;
  for (const TeamRecord& r : records) AppendRecord(bytes, r);
  return bytes;
}

std::vector<TeamRecord> RecordsIn(const Bytes& bytes) {
  std::vector<TeamRecord> records;
  // The division drops a partial record at the end.
  for (std::size_t i = 0; i < bytes.size() / kTeamRecordSize; ++i) records.push_back(RecordAt(bytes, i));
  return records;
}

void WriteRecords(const std::filesystem::path& path, const std::vector<TeamRecord>& records) {
  WriteBytes(path, RecordsBytes(records));
}

void WriteTeamFile(const std::filesystem::path& path, std::vector<TeamRecord> records,
                   std::string_view clubName, int squadSize) {
  if (!records.empty()) {
    // With 11 records, squadSize 0 stores 11 and squadSize 5 stores 5. An empty list has no record
    // 1 to fill and gives an empty file.
    records[0].SquadSize = static_cast<std::int16_t>(squadSize ? squadSize : records.size());
    records[0].ClubName = clubName;
  }
  WriteRecords(path, records);
}

void WriteHeaderOnlyTeam(const std::filesystem::path& path, std::vector<TeamRecord> records,
                         std::string_view clubName) {
  WriteTeamFile(path, records, clubName);
  Bytes bytes = ReadBytes(path);
  // WriteTeamFile takes 0 to mean the record count, so a stored 0 has to be patched in afterwards.
  // With no records, at() throws.
  bytes.at(2) = 0;  // SquadSize, little-endian
  bytes.at(3) = 0;
  WriteBytes(path, bytes);
}

std::vector<TeamRecord> ReadTeamFile(const std::filesystem::path& path) {
  return RecordsIn(ReadBytes(path));
}
