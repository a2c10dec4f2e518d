/*
 * Builds squads of invented players in memory as the bytes of a team file, and gives the
 * benchmarks a temporary place to use them. BuildTeam fills records from a fixed table and packs
 * them into bytes that WriteWholeFile can put on disk. ScratchDir and InDirectory tie a directory
 * and the working directory to a scope; nest the second inside the first, so the process has left
 * the directory before it is removed.
 */
#include "bench_team.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/record/derived_figures.h"
#include "core/team/team_file.h"

namespace {

struct BenchPlayer {
  std::string_view name;
  std::uint8_t style;
  std::string_view role;
};

// Three openers, three top order, five middle order, five tail enders, eight
// who bowl and two keepers: any first twelve still pass the squad check.
constexpr BenchPlayer kPlayers[kMaxSquad] = {
    {"Alfred Ashcombe", 1, "Opener"},   {"Bertie Blackwell", 1, "Opener"},
    {"Cedric Crowhurst", 4, "Top"},     {"Dudley Danesfield", 1, "Top"},
    {"Edmund Eastleigh", 3, "Mid"},     {"Frederick Fairbrook", 4, "Mid"},
    {"Godfrey Greenhalgh", 4, "Mid"},   {"Horace Hollingworth", 1, "Mid"},
    {"Ignatius Ingleby", 2, "Tail"},    {"Jasper Jellicoe", 2, "Tail"},
    {"Kenelm Kingswood", 2, "Tail"},    {"Lancelot Lowther", 1, "Opener"},
    {"Mortimer Merriweather", 2, "Top"}, {"Neville Northcote", 3, "Mid"},
    {"Oswald Overbury", 4, "Tail"},     {"Percival Pennington", 2, "Tail"},
};

}  // namespace

std::vector<std::uint8_t> BuildTeam(int players, std::string_view club, char neverDelete,
                                    std::string_view messageFile) {
  SquadArray Squad{};
  // Squad counts from 1 and kPlayers from 0, hence the i - 1 below. All slots are filled, whatever
  // `players` says.
  for (int i = 1; i <= kMaxSquad; ++i) {
    BlankPlayerRecord(Squad[i]);
    const BenchPlayer& p = kPlayers[i - 1];
    TeamRecord& r = Squad[i];
    r.PlayerName = p.name;
    r.Style = p.style;
    r.BattingRole = p.role;
    r.GamesPlayed = static_cast<std::int16_t>(10 + i);
    r.AtBats = 9.0 + i;
    r.NotOuts = 2.0;
    r.TotalRuns = 40.0 * i;
    r.StrikeRate = 55.5 + i;
    r.HighScore = 30.0 + 4 * i;
    // Styles 2 and 4 get bowling figures. Player 3 has style 4: Medium, 23 overs, 1 + 3 % 7 = 4
    // wickets, 99 runs.
    if (p.style == 2 || p.style == 4) {
      r.BowlingType = i % 2 ? "Medium" : "Spin";
      r.OversBowled = 20.0 + i;
      r.WicketsTaken = 1.0 + i % 7;
      r.RunsConceded = 90.0 + 3 * i;
    }
    // Must follow the raw figures above, which the derived ones are worked out from.
    RecomputeBatting(Squad[i]);
    RecomputeBowling(Squad[i]);
  }
  TeamRecord& first = Squad[1];
  first.SquadSize = static_cast<std::int16_t>(players);
  first.ClubName = club;
  first.Season = "1996";
  first.Manager = "[Vacant]";
  first.BbsTextA = "[Empty]";
  first.BbsTextB = "[Empty]";
  first.MessageFile = messageFile;
  first.NeverDelete = neverDelete;
  // `players` may not exceed kMaxSquad. Records are packed without gaps, so record 2 starts at
  // byte kTeamRecordSize.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(players) * kTeamRecordSize);
  for (int i = 1; i <= players; ++i)
    std::memcpy(bytes.data() + static_cast<std::size_t>(i - 1) * kTeamRecordSize,
                RecordBytes(Squad[i]), kTeamRecordSize);
  return bytes;
}

void WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

ScratchDir::ScratchDir(const std::filesystem::path& parent, std::string_view tag) {
  std::string pattern = (parent / ("stump-bench-" + std::string(tag) + "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's in place, so `pattern` holds the real path
  // afterwards.
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a directory in " + parent.string());
  path = pattern;
}

ScratchDir::~ScratchDir() {
  // The error code keeps remove_all from throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

InDirectory::InDirectory(const std::filesystem::path& dir)
    : previous(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

InDirectory::~InDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous, ignored);
}
