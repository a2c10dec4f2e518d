#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <map>

#include "admin/board_settings.h"
#include "admin/game_reset.h"
#include "admin/reset_plan.h"
#include "core/team/config.h"
#include "core/files/fault_points.h"
#include "core/reset/reset_journal.h"
#include "core/files/runtime_error.h"
#include "core/team/team_file.h"
#include "faults/fault_fixture.h"
#include "support/game_dir.h"
#include "support/screen_checks.h"

namespace fs = std::filesystem;

namespace {

// A record whose every byte carries something, so any field the reset
// should not touch shows up when it changes.
TeamRecord BusyRecord(int seed, std::string_view name, std::uint8_t style) {
  TeamRecord r;
  std::uint8_t* bytes = RecordBytes(r);
  // The filler runs from 0x40 to 0x7B, so it can be mistaken neither for the 0 of a cleared number
  // or text nor for the blank (0x20) of a cleared mark. With seed 1, byte 0 is 0x41 and byte 1 is
  // 0x48. It has to come before the named fields below, which it would otherwise overwrite.
  for (std::size_t i = 0; i < kTeamRecordSize; ++i)
    bytes[i] = static_cast<std::uint8_t>(0x40 + (i * 7 + static_cast<std::size_t>(seed)) % 60);
  r.PlayerName = name;
  r.Style = style;
  r.BowlingType = "Medium";
  r.BattingRole = "Mid";
  r.GamesLeftToday = 3;
  r.LastPlayed = 9;
  r.Manager = "SOMEBODY";
  r.NeverDelete = 'N';
  return r;
}

// Needs a count of at least 1, because element 0 is written without a check. The never-delete mark
// and the message file name go into that first record alone; the others keep the 'N' and the
// filler from BusyRecord. Styles cycle through 1 to 4: player 1 gets 2, player 3 gets 4, player 4
// gets 1.
std::vector<TeamRecord> BusyTeam(int count, char neverDelete, std::string_view messageFile) {
  std::vector<TeamRecord> team;
  for (int i = 1; i <= count; ++i)
    team.push_back(
        BusyRecord(i, "Player " + std::to_string(i), static_cast<std::uint8_t>(1 + i % 4)));
  team[0].NeverDelete = neverDelete;
  team[0].MessageFile = messageFile;
  return team;
}

// A byte range within a record. Comparing ranges rather than members also catches changed bytes
// behind the end of a short text.
struct Field {
  std::size_t offset;
  std::size_t size;
};

// What the reset keeps in every element, and what only element 1 loses.
constexpr Field kKeptEverywhere[] = {
    {2, 2},       // SquadSize
    {4, 26},      // PlayerName
    {30, 1},      // Style
    {31, 11},     // BowlingType
    {634, 31},    // Season
    {665, 31},    // ClubName
    {1038, 11},   // BattingRole
    {1112, 2},    // GamesLeftToday
    {1176, 13},   // MessageFile
    {1189, 1},    // NeverDelete
};
// Elements from 2 on must keep these ranges byte for byte. Element 1 gets fixed values there
// instead, which ExpectReset reads through the named members.
constexpr Field kBbsOfElementOne[] = {{1049, 61}, {1110, 2}, {1114, 31}, {1145, 31}};
// The tables from here on hold offsets without sizes: for texts, reals and marks ExpectReset looks
// at the one byte at the offset, for integers at that byte and the next.
constexpr std::size_t kTexts[] = {42, 113, 156, 193, 265, 308, 379, 410, 454, 485,
                                  711, 748, 853, 924, 963, 994};
constexpr std::size_t kReals[] = {144, 150, 187, 296, 302, 441, 448, 556, 562, 568, 574,
                                  580, 586, 592, 598, 604, 610, 616, 622, 628, 699, 742,
                                  819, 825, 833, 839, 845};
constexpr std::size_t kIntegers[] = {0, 697, 705, 707, 709, 831, 851, 955, 957, 959, 961,
                                     1026, 1028, 1030, 1032, 1034, 1036};
constexpr std::size_t kMarks[] = {264, 447, 696, 1025};

bool Same(const TeamRecord& a, const TeamRecord& b, Field f) {
  return std::memcmp(RecordBytes(a) + f.offset, RecordBytes(b) + f.offset, f.size) == 0;
}

// The element number counts from 1, so callers pass their vector index plus 1. It selects between
// the placeholders expected in the first record and the untouched ranges expected in the rest.
void ExpectReset(const TeamRecord& before, const TeamRecord& after, int element) {
  SCOPED_TRACE("element " + std::to_string(element));
  const std::uint8_t* bytes = RecordBytes(after);
  for (Field f : kKeptEverywhere) EXPECT_TRUE(Same(before, after, f)) << "offset " << f.offset;
  for (std::size_t at : kTexts) EXPECT_EQ(bytes[at], 0) << "text at " << at;
  for (std::size_t at : kReals) EXPECT_EQ(bytes[at], 0) << "real at " << at;
  // Both bytes are needed: a leftover 256 is stored with a zero low byte and would pass if just
  // the first were read.
  for (std::size_t at : kIntegers)
    EXPECT_TRUE(bytes[at] == 0 && bytes[at + 1] == 0) << "integer at " << at;
  for (std::size_t at : kMarks) EXPECT_EQ(bytes[at], ' ') << "mark at " << at;
  if (element == 1) {
    EXPECT_EQ(after.Manager.View(), "[Vacant]");
    EXPECT_EQ(after.BbsTextA.View(), "[Empty]");
    EXPECT_EQ(after.BbsTextB.View(), "[Empty]");
    EXPECT_EQ(after.LastPlayed, 0);
  } else {
    for (Field f : kBbsOfElementOne) EXPECT_TRUE(Same(before, after, f)) << "offset " << f.offset;
  }
}

// The game directory sits one level down, so a message file name that
// climbs out of it still lands inside the test's own directory.
class GameReset : public GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    fs::create_directory("game");
    fs::current_path("game");
  }
  void TearDown() override {
    SetFaultHook({});
    fs::permissions(dir / "game", fs::perms::owner_all, fs::perm_options::add);
    GameDirTest::TearDown();
  }
  // R, Y, the completion key wait, the forced load of `load`, then Q.
  void RunReset(std::string_view load) {
    script.Keys("RY").Key(' ').Line(load).Key('Q');
    ASSERT_EQ(RunUntilScriptEnds([&] { EditBoardSettings(state); }), ScriptRun::Finished)
        << ScreenDump(CurrentScreen());
  }
};

TEST_F(GameReset, AnyAnswerButYChangesNothing) {
  WriteTeamFile("A.DAT", BusyTeam(12, 'N', "A.MSG"));
  WriteText("A.MSG", "hello");
  WriteText("RECORD.PVL", "r");
  WriteText("SYSTEM.PVL", "30\r\n67\r\n");
  BbsConfig.CurrentDay = 40;
  const Bytes team = ReadBytes("A.DAT");
  for (int answer : {int{'N'}, int{'x'}, int{'Z'}, int{kKeyEnter}}) {
    ScriptedConsole keys;
    keys.Key('R').Key(answer).Key('Q');
    ASSERT_EQ(RunUntilScriptEnds([&] { EditBoardSettings(state); }), ScriptRun::Finished);
  }
  EXPECT_EQ(ReadBytes("A.DAT"), team);
  EXPECT_TRUE(fs::exists("A.MSG"));
  EXPECT_TRUE(fs::exists("RECORD.PVL"));
  EXPECT_EQ(ReadText("SYSTEM.PVL"), "30\r\n67\r\n");
  EXPECT_EQ(BbsConfig.CurrentDay, 40);
}

// Team C shows that a lower-case 'y' is no never-delete mark. The file b.msg shows that the name
// B.MSG in the record is matched without regard to case, and that a kept team loses its messages
// too.
TEST_F(GameReset, DeletesOrdinaryTeamsAndClearsNeverDeleteOnes) {
  WriteTeamFile("A.DAT", BusyTeam(12, 'N', "A.MSG"), "Deleted XI");
  WriteTeamFile("B.DAT", BusyTeam(12, 'Y', "B.MSG"), "Kept XI");
  WriteTeamFile("C.DAT", BusyTeam(12, 'y', "C.MSG"), "Lower Case XI");
  for (const char* f :
       {"A.MSG", "b.msg", "C.MSG", "CHAMP.PVL", "RESIGN.PVL", "WORLD.MSG", "RECORD.PVL"})
    WriteText(f, "x");
  // Taken from disk rather than from BusyTeam, because WriteTeamFile puts in a club name of its
  // own and the comparison covers that range.
  const std::vector<TeamRecord> before = ReadTeamFile("B.DAT");
  BbsConfig.CurrentDay = 77;

  RunReset("B.DAT");

  for (const char* gone : {"A.DAT", "C.DAT", "A.MSG", "b.msg", "C.MSG", "CHAMP.PVL",
                           "RESIGN.PVL", "WORLD.MSG", "RECORD.PVL"})
    EXPECT_FALSE(fs::exists(gone)) << gone;
  EXPECT_EQ(BbsConfig.CurrentDay, 0);
  const std::vector<TeamRecord> after = ReadTeamFile("B.DAT");
  ASSERT_EQ(after.size(), 12u);
  for (int i = 0; i < 12; ++i)
    ExpectReset(before[static_cast<std::size_t>(i)], after[static_cast<std::size_t>(i)], i + 1);
  // The forced load has to replace the loaded team, so both the file name and the squad in memory
  // are checked.
  EXPECT_EQ(TeamFileName, "B.DAT");
  EXPECT_EQ(Squad[1].ClubName.View(), "Kept XI");
}

TEST_F(GameReset, AKeptTeamIsWrittenBackWithItsSquadSize) {
  // Sixteen records are passed with a SquadSize of 12. The file written back must hold exactly 12
  // records, so the size comes from the header and not from the number of players supplied.
  WriteTeamFile("B.DAT", BusyTeam(16, 'Y', "B.MSG"), "Kept XI", 12);
  RunReset("B.DAT");
  EXPECT_EQ(ReadBytes("B.DAT").size(), 12 * kTeamRecordSize);
}

// The reset works on the files' values: the loaded team stays as it was,
// and a kept team shorter than its SquadSize gets none of its players.
TEST_F(GameReset, TheResetLeavesTheLoadedTeamAloneAndLendsItToNoFile) {
  std::vector<TeamRecord> loaded = BusyTeam(16, 'N', "");
  for (TeamRecord& r : loaded) r.PlayerName = "Loaded";
  WriteTeamFile("X.DAT", loaded, "Loaded XI");
  WriteTeamFile("SHORT.DAT", BusyTeam(8, 'Y', ""), "Short XI", 12);
  TeamFileName = "X.DAT";
  LoadTeam(state.team, files);
  const SquadArray before = Squad;
  const int count = SquadCount;

  CarryOutReset(PlanReset(), BbsConfig, files);

  EXPECT_EQ(std::memcmp(&Squad, &before, sizeof Squad), 0);
  EXPECT_EQ(SquadCount, count);
  EXPECT_EQ(TeamFileName, "X.DAT");
  const std::vector<TeamRecord> written = ReadTeamFile("SHORT.DAT");
  ASSERT_EQ(written.size(), 12u);
  for (std::size_t i = 8; i < 12; ++i) EXPECT_NE(written[i].PlayerName.View(), "Loaded") << i;
}

// Teams of no slots: one that may go goes with its message file; a kept one
// is cleared in its one record and written back as exactly that record.
TEST_F(GameReset, HeaderOnlyTeamsAreDeletedOrClearedInRecordOne) {
  // BusyTeam is asked for 3 players, but the file is to carry the first record alone, with a
  // SquadSize of 0. The reset must therefore find the never-delete mark and message name without
  // relying on there being any slots.
  WriteHeaderOnlyTeam("GONE.DAT", BusyTeam(3, 'N', "GONE.MSG"), "Gone XI");
  WriteHeaderOnlyTeam("KEPT.DAT", BusyTeam(3, 'Y', "KEPT.MSG"), "Kept XI");
  WriteText("GONE.MSG", "x");
  WriteText("KEPT.MSG", "x");
  const std::vector<TeamRecord> before = ReadTeamFile("KEPT.DAT");

  RunReset("KEPT.DAT");

  for (const char* gone : {"GONE.DAT", "GONE.MSG", "KEPT.MSG"})
    EXPECT_FALSE(fs::exists(gone)) << gone;
  const std::vector<TeamRecord> after = ReadTeamFile("KEPT.DAT");
  ASSERT_EQ(after.size(), 1u);
  ExpectReset(before[0], after[0], 1);
  EXPECT_EQ(after[0].SquadSize, 0);
}

TEST_F(GameReset, ChampionshipRestartsAndIsNeverCreated) {
  WriteTeamFile("B.DAT", BusyTeam(12, 'Y', "B.MSG"));
  WriteText("SYSTEM.PVL", "30\r\n67\r\n");
  BbsConfig.CurrentDay = 37;
  RunReset("B.DAT");
  EXPECT_EQ(ReadText("SYSTEM.PVL"), "30\r\n30\r\n");

  fs::remove("SYSTEM.PVL");
  WriteText("RECORD.PVL", "only this one");
  ScriptedConsole again;
  again.Keys("RY").Key(' ').Line("B.DAT").Key('Q');
  ASSERT_EQ(RunUntilScriptEnds([&] { EditBoardSettings(state); }), ScriptRun::Finished);
  EXPECT_FALSE(fs::exists("SYSTEM.PVL"));
  EXPECT_FALSE(fs::exists("RECORD.PVL"));
  EXPECT_FALSE(fs::exists("CHAMP.PVL"));
}

TEST_F(GameReset, TheForcedLoadNeedsTheWholeNameAndAcceptsAnyFileThatOpens) {
  WriteTeamFile("B.DAT", BusyTeam(12, 'Y', "B.MSG"), "Kept XI");
  script.Keys("RY").Key(' ').Line("").Line("B").Line("").Line("b.dat").Key('Q');
  ASSERT_EQ(RunUntilScriptEnds([&] { EditBoardSettings(state); }), ScriptRun::Finished);

  const ScreenModel& completion = script.seen.at(2);
  EXPECT_EQ(RowText(completion, 1), "Reset is Complete!");
  EXPECT_EQ(AttrAt(completion, 1, 1), kGreen);
  EXPECT_EQ(RowText(completion, 2), "------------------");
  EXPECT_EQ(RowText(completion, 4),
            "Game has been reset.  The only teams left are the teams set to never");
  EXPECT_EQ(RowText(completion, 8), "You will now be prompted to load in a new team to work upon");
  EXPECT_EQ(RowText(completion, 9), "") << "no file was left alone";

  // The empty entry is read again on the next row without the prompt.
  const ScreenModel& second = script.seen.at(4);
  const int promptRow = 8;  // after title, hyphens, empty, "Valid…", empty, B.DAT, empty
  EXPECT_EQ(RowText(second, promptRow), "Name of File to Load :");
  EXPECT_EQ(RowText(second, promptRow + 1), "");
  EXPECT_EQ(RowText(script.seen.at(5), promptRow + 2),
            "File DOES NOT Exist!!  Press ENTER to reselect");
  EXPECT_EQ(TeamFileName, "b.dat");
  EXPECT_EQ(Squad[1].ClubName.View(), "Kept XI");

  // With no team left, CONFIG.PVL still leads back to the menu.
  fs::remove("B.DAT");
  WriteText("CONFIG.PVL", "Your BBS Name\r\n1\r\n10\r\n5\r\n0\r\n");
  ScriptedConsole empty;
  empty.Keys("RY").Key(' ').Line("CONFIG.PVL").Key('Q');
  ASSERT_EQ(RunUntilScriptEnds([&] { EditBoardSettings(state); }), ScriptRun::Finished);
  EXPECT_EQ(TeamFileName, "CONFIG.PVL");
  EXPECT_FALSE(TeamLoaded(state.team));
  // Written as the settings (the reset's day 0), never as a team.
  EXPECT_EQ(ReadText("CONFIG.PVL"), "Your BBS Name\r\n1\r\n10\r\n0\r\n 0.0000000000E+00\r\n");
}

TEST_F(GameReset, StrayFilesAndUnsafeMessageFileNamesAreLeftAlone) {
  // Teams A and C may be deleted, but the message names they carry may not be followed: one leaves
  // the directory, the other is the settings file. Team B names the file of a kept team. Each
  // refusal concerns the message file alone, so A and C still go and B is still cleared.
  WriteTeamFile("A.DAT", BusyTeam(12, 'N', "../OUTSIDE.MSG"));
  WriteTeamFile("B.DAT", BusyTeam(12, 'Y', "D.DAT"));
  WriteTeamFile("C.DAT", BusyTeam(12, 'N', "CONFIG.PVL"));
  WriteTeamFile("D.DAT", BusyTeam(12, 'Y', "D.MSG"));
  WriteText("CONFIG.PVL", "Your BBS Name\r\n1\r\n10\r\n5\r\n0\r\n");
  WriteText("X.DAT", "");
  auto badSize = BusyTeam(12, 'N', "BAD.MSG");
  // A SquadSize of 40 keeps this from counting as a team file. Its 'N' would otherwise have it
  // deleted, so its unchanged bytes prove it was skipped.
  WriteTeamFile("BAD.DAT", badSize, "Bad", 40);
  fs::create_directory("sub");
  WriteText("sub/OUTSIDE.MSG", "keep");
  WriteText("../OUTSIDE.MSG", "keep");
  const Bytes bad = ReadBytes("BAD.DAT");

  RunReset("D.DAT");

  const ScreenModel& completion = script.seen.at(2);
  EXPECT_EQ(RowText(completion, 9), "Left alone (not team files): BAD.DAT, X.DAT");
  EXPECT_EQ(AttrAt(completion, 1, 9), kWhite);
  EXPECT_FALSE(fs::exists("A.DAT"));
  EXPECT_FALSE(fs::exists("C.DAT"));
  EXPECT_TRUE(fs::exists("../OUTSIDE.MSG"));
  EXPECT_TRUE(fs::exists("D.DAT")) << "B's MessageFile named another team's file";
  EXPECT_TRUE(fs::exists("CONFIG.PVL"));
  EXPECT_TRUE(fs::exists("X.DAT"));
  EXPECT_EQ(ReadBytes("BAD.DAT"), bad);
  EXPECT_EQ(ReadTeamFile("B.DAT").at(0).Manager.View(), "[Vacant]");
}

TEST_F(GameReset, TheNewDayReachesConfigAtQuit) {
  WriteTeamFile("B.DAT", BusyTeam(12, 'Y', "B.MSG"));
  BbsConfig.MaxGamesPerDay = 2;
  BbsConfig.GracePeriod = 10;
  BbsConfig.CurrentDay = 321;
  RunReset("B.DAT");
  BbsConfig = SaveConfig(BbsConfig, files);  // what the quit writes
  EXPECT_EQ(ReadText("CONFIG.PVL"), "Your BBS Name\r\n2\r\n10\r\n0\r\n 0.0000000000E+00\r\n");
}

// Replaces the whole mode instead of removing bits, so write permission is gone for owner, group
// and others alike.
void ReadOnly(const char* name) {
  fs::permissions(name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// One way to make the reset's check fail, with the report it should give.
struct FailedCheck {
  const char* what;
  // Runs after the standard files are laid and before their state is recorded, so its own changes
  // count as the starting point.
  std::function<void()> make;
  // Full report lines, in the order the screen shows them. Message files appear under the name in
  // the team record, which is why b.msg is reported as B.MSG.
  std::vector<std::string> causes;
  int firstError = kErrorAccessDenied;  // the run-time error of the first cause
};

// In the case of the directory that takes no deletions, B.DAT and SYSTEM.PVL are absent from the
// causes: they are rewritten in place, which needs no write permission on the directory.
const FailedCheck kFailedChecks[] = {
    {"read-only state file", [] { ReadOnly("RECORD.PVL"); }, {"RECORD.PVL is read-only"}},
    {"read-only team to delete", [] { ReadOnly("A.DAT"); }, {"A.DAT is read-only"}},
    {"read-only kept team", [] { ReadOnly("B.DAT"); }, {"B.DAT is read-only"}},
    // Any user may write the directory, so the link may reach any file.
    {"kept team hard-linked where others write",
     [] {
       // The second name lies outside the game directory, so the listing of team files stays the
       // same and B.DAT itself is what the check must object to.
       fs::create_hard_link("B.DAT", "../B.LINK");
       fs::permissions(".", fs::perms::all);
     },
     {"B.DAT belongs to another user"}},
    {"read-only message file", [] { ReadOnly("b.msg"); }, {"B.MSG is read-only"}},
    {"read-only championship file", [] { ReadOnly("SYSTEM.PVL"); }, {"SYSTEM.PVL is read-only"}},
    {"championship file without numbers", [] { WriteText("SYSTEM.PVL", "thirty\r\n67\r\n"); },
     {"SYSTEM.PVL does not hold two whole numbers"}, kErrorInvalidNumber},
    {"directory that takes no deletions",
     [] { fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec); },
     {"RECORD.PVL cannot be deleted", "A.DAT cannot be deleted", "A.MSG cannot be deleted",
      "B.MSG cannot be deleted"}},
    {"directory that cannot be read",
     [] { SetFaultHook(FailCall(SystemCall::ListDirectory)); },
     {"The directory cannot be read"}},
    {"several causes, in the reset's order",
     [] {
       // The faults are made in a different order from the one reported, so the order has to come
       // from the plan. RECORD.PVL comes first there, which is why the default firstError holds
       // despite the number error in SYSTEM.PVL.
       ReadOnly("A.MSG");
       WriteText("SYSTEM.PVL", "30 $G\r\n");
       ReadOnly("RECORD.PVL");
     },
     {"RECORD.PVL is read-only", "SYSTEM.PVL does not hold two whole numbers",
      "A.MSG is read-only"}},
};

// Any step that could not be done stops the reset before its first change:
// every file as it was, the day unchanged, and the reasons on screen.
TEST_F(GameReset, AFailedCheckShowsWhyAndChangesNothing) {
  for (const FailedCheck& c : kFailedChecks) {
    SCOPED_TRACE(c.what);
    fs::current_path(dir);
    fs::remove_all("game");
    fs::create_directory("game");
    fs::current_path("game");
    WriteTeamFile("A.DAT", BusyTeam(12, 'N', "A.MSG"));
    WriteTeamFile("B.DAT", BusyTeam(12, 'Y', "B.MSG"));
    WriteText("NOTES.DAT", "not a team");
    ReadOnly("NOTES.DAT");  // left alone, so it stops nothing
    for (const char* f : {"A.MSG", "b.msg", "RECORD.PVL"}) WriteText(f, "x");
    WriteText("SYSTEM.PVL", "30\r\n67\r\n");
    BbsConfig.CurrentDay = 40;
    c.make();
    const auto before = DirectoryState();
    const std::vector<ResetCause> causes = ResetPlanCauses(PlanReset());
    ASSERT_FALSE(causes.empty());
    EXPECT_EQ(causes.front().runtimeError, c.firstError);

    ScriptedConsole keys;
    keys.Keys("RY").Key(' ').Key('Q');
    ASSERT_EQ(RunUntilScriptEnds([&] { EditBoardSettings(state); }), ScriptRun::Finished)
        << ScreenDump(CurrentScreen());
    SetFaultHook({});
    fs::permissions(".", fs::perms::owner_all);

    EXPECT_EQ(DirectoryState(), before);
    EXPECT_EQ(BbsConfig.CurrentDay, 40);
    ASSERT_EQ(keys.seen.size(), 4u);
    const ScreenModel& report = keys.seen[2];
    std::vector<std::string> expected = {"Nothing was reset:", ""};
    expected.insert(expected.end(), c.causes.begin(), c.causes.end());
    expected.insert(expected.end(), {"", "Press ANY key to continue"});
    EXPECT_TRUE(ScreenReads(report, expected));
    const int keyRow = static_cast<int>(expected.size());
    EXPECT_EQ(AttrAt(report, 1, 1), kWhite);
    EXPECT_EQ(AttrAt(report, 1, keyRow), kLightRed);
    EXPECT_EQ(ScreenDump(keys.seen[3]), ScreenDump(keys.seen[0])) << "the settings menu again";
  }
}

// The opening text is 29 columns wide. Three names of 12 with two separators bring it to 69, and
// ", ABCD.DAT" adds 10 for exactly 79. ABCDE.DAT would make 80, so the line ends in ", ..." at 74.
TEST(LeftAloneLine, WholeNamesWithinSeventyNineColumns) {
  const std::string kStart = "Left alone (not team files): ";
  const struct {
    std::vector<std::string> names;
    std::string line;
  } cases[] = {
      {{}, ""},
      {{"NOTES.DAT"}, kStart + "NOTES.DAT"},
      {{"NOTES.DAT", "ODD.DAT"}, kStart + "NOTES.DAT, ODD.DAT"},
      // Exactly 79 columns: all of them, nothing added.
      {{"NOTEAM01.DAT", "NOTEAM02.DAT", "NOTEAM03.DAT", "ABCD.DAT"},
       kStart + "NOTEAM01.DAT, NOTEAM02.DAT, NOTEAM03.DAT, ABCD.DAT"},
      // One column more: the last whole name that leaves room for ", ...".
      {{"NOTEAM01.DAT", "NOTEAM02.DAT", "NOTEAM03.DAT", "ABCDE.DAT"},
       kStart + "NOTEAM01.DAT, NOTEAM02.DAT, NOTEAM03.DAT, ..."},
      {{"NOTEAM01.DAT", "NOTEAM02.DAT", "NOTEAM03.DAT", "NOTEAM04.DAT", "NOTEAM05.DAT"},
       kStart + "NOTEAM01.DAT, NOTEAM02.DAT, NOTEAM03.DAT, ..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LeftAloneLine(c.names), c.line);
    // Checked apart from the text, so an expected line that is itself too long fails as well.
    EXPECT_LE(LeftAloneLine(c.names).size(), 79u);
  }
}

// The name comes from a team file, so a path, another extension, a missing extension, an overlong
// base name or a DOS device name such as CON must all be refused. Upper and lower case are equal
// here.
TEST(MessageFileNames, OnlyPlainMsgNamesMayBeDeleted) {
  EXPECT_TRUE(IsDeletableMessageFile("LIONS.MSG"));
  EXPECT_TRUE(IsDeletableMessageFile("lions.msg"));
  for (const char* name : {"../LIONS.MSG", "sub/A.MSG", "/tmp/A.MSG", "A.DAT", "CONFIG.PVL",
                           "SYSTEM.PVL", "LIONS", "", "VERYLONGNAME.MSG", "CON.MSG", "A.MSGX"})
    EXPECT_FALSE(IsDeletableMessageFile(name)) << name;
}

}  // namespace

namespace {

// The screens hold no listing for the run (they run for hours beside the
// game), yet their reset reads the directory once, whatever the league.
TEST_F(GameReset, TheScreensResetReadsTheDirectoryOnce) {
  for (int i = 1; i <= 6; ++i) {
    const std::string name = "T" + std::to_string(i);
    WriteTeamFile(name + ".DAT", BusyTeam(12, i % 2 ? 'Y' : 'N', name + ".MSG"));
    WriteText(name + ".MSG", "x");
  }
  for (const char* f : {"CHAMP.PVL", "SYSTEM.PVL", "OTHER.MSG"}) WriteText(f, "30\r\n67\r\n");
  // Counted up to the reset's end, its journal gone: the forced load that
  // follows is an operation of its own.
  int listings = 0;
  bool ended = false;
  SetFaultHook([&](SystemCall call, std::string_view name) {
    listings += !ended && call == SystemCall::ListDirectory && name == ".";
    ended = ended || (call == SystemCall::Unlink && name == kResetJournalName);
    return false;
  });
  RunReset("T1.DAT");
  SetFaultHook({});
  EXPECT_TRUE(ended);
  EXPECT_FALSE(fs::exists("T2.DAT"));
  EXPECT_FALSE(fs::exists("T1.MSG"));
  EXPECT_EQ(listings, 1);
}

}  // namespace

namespace {

// The plan keeps each kept team's file open for the backup and the step,
// which write the file the plan read: one the game writes in place
// meanwhile is cleared from what it holds then, one put in its place is
// left alone, as is the planned file under its new name.
TEST_F(GameReset, AKeptTeamIsClearedAsItIsAtItsStepAndNeverOnceReplaced) {
  for (const char* name : {"WRITTEN.DAT", "SWAPPED.DAT"})
    WriteTeamFile(name, BusyTeam(12, 'Y', ""), "Kept XI");
  const ResetPlan plan = PlanReset();
  ASSERT_TRUE(CheckResetPlan(plan).empty());
  std::vector<TeamRecord> written = ReadTeamFile("WRITTEN.DAT");
  written[1].PlayerName = "Signed Late";
  WriteTeamFile("WRITTEN.DAT", written, "Kept XI");  // in place: the same file
  fs::rename("SWAPPED.DAT", "SWAPPED.OLD");
  WriteTeamFile("SWAPPED.DAT", BusyTeam(12, 'Y', ""), "Newcomers");
  const Bytes newcomers = ReadBytes("SWAPPED.DAT");
  const Bytes moved = ReadBytes("SWAPPED.OLD");

  CarryOutReset(plan, BbsConfig, files);

  const std::vector<TeamRecord> cleared = ReadTeamFile("WRITTEN.DAT");
  EXPECT_EQ(cleared[1].PlayerName.View(), "Signed Late");
  EXPECT_EQ(cleared[0].Manager.View(), "[Vacant]");
  EXPECT_EQ(ReadBytes("SWAPPED.DAT"), newcomers);
  EXPECT_EQ(ReadBytes("SWAPPED.OLD"), moved);
  EXPECT_EQ(files.notes.Take(),
            std::vector<std::string>{
                "stumpmaint: SWAPPED.DAT was replaced since the reset was planned; left alone"});
}

// More kept teams than the limit of open files lets the plan hold: it is
// raised for the plan and put back after; past the hard limit the rest are
// opened again by name, and every one is cleared.
TEST_F(GameReset, KeptTeamsPastTheLimitOfOpenFilesAreClearedAsTheRest) {
  constexpr int kTeams = 40;
  for (int i = 1; i <= kTeams; ++i)
    WriteTeamFile("K" + std::to_string(i) + ".DAT", BusyTeam(12, 'Y', ""), "Kept XI");
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  // Under the hard limit the soft one makes room while the plan lives.
  {
    struct rlimit low = before;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    {
      const ResetPlan plan = PlanReset();
      struct rlimit during {};
      ::getrlimit(RLIMIT_NOFILE, &during);
      EXPECT_GT(during.rlim_cur, 64u);
    }
    struct rlimit after {};
    ::getrlimit(RLIMIT_NOFILE, &after);
    EXPECT_EQ(after.rlim_cur, 64u);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  }
  // A hard limit that holds only some of them: in a child, which cannot
  // raise it again.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const struct rlimit tight = {256 + 10, 256 + 10};
    if (::setrlimit(RLIMIT_NOFILE, &tight) != 0) ::_exit(2);
    try {
      CarryOutReset(PlanReset(), BbsConfig, files);
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int i = 1; i <= kTeams; ++i)
    EXPECT_EQ(ReadTeamFile("K" + std::to_string(i) + ".DAT")[0].Manager.View(), "[Vacant]") << i;
}

}  // namespace
