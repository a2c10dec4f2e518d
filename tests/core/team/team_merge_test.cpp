/*
 * Checks the three-way merge of team files and the journal write built from the fields a save
 * changed. The merge tests derive our copy and the other program's copy from one base, pass all
 * three as bytes, and compare the merged records and the conflict list with what the case expects.
 * In them, a side that changes an input of a derived figure recomputes the figure itself, because
 * assigning a field updates nothing else. The journal test compares old with fresh bytes, then
 * applies the write to the old ones and reads the records back.
 */
#include "core/team/team_merge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/record/derived_figures.h"
#include "core/record/record_fields.h"
#include "support/game_dir.h"

namespace {

using Records = std::vector<TeamRecord>;

// A value as a Real6 field holds it.
double AsStored(double value) {
  // Storing rounds: 4.9 has no exact binary form, so an expected literal must go through the same
  // rounding before it can equal a stored figure exactly.
  Real6 stored;
  stored = value;
  return stored.Value();
}

Records ThreeSlots() {
  Records records = {MakePlayer("Ann"), MakePlayer("Bea", 2), MakePlayer("Cat", 3)};
  records[0].SquadSize = 3;
  records[0].ClubName = "Barwick";
  for (TeamRecord& r : records) {
    r.AtBats = 4.0;
    r.TotalRuns = 100.0;
    RecomputeBatting(r);
  }
  return records;
}

TEST(TeamMergeTest, KeepsTheOtherProgramsChangesAndOursFieldByField) {
  struct Case {
    const char* what;
    std::function<void(Records& mine, Records& theirs)> change;  // from the same base
    std::size_t count;
    std::function<void(Records& expected)> expect;  // from the base, cut or padded to count
    std::vector<std::string> conflicts;
  };
  const Case cases[] = {
      {"the other program changed fields this run did not",
       [](Records& mine, Records& theirs) {
         // Slot 1 receives a change from both sides in different fields, so taking the whole
         // record from either side would lose the club name or LastPlayed.
         mine[0].ClubName = "Little Barwick";
         theirs[1].GamesPlayed = 9;
         theirs[0].LastPlayed = 40;
       },
       3,
       [](Records& e) {
         e[0].ClubName = "Little Barwick";
         e[1].GamesPlayed = 9;
         e[0].LastPlayed = 40;
       },
       {}},
      {"both changed the same field: ours is written and counts as a conflict",
       [](Records& mine, Records& theirs) {
         // Runs of 500 against 600 and games of 3 against 4 clash, and ours win. The recomputed
         // averages differ too, 125 against 150, but a derived figure is not listed as a conflict.
         mine[2].TotalRuns = 500.0;
         theirs[2].TotalRuns = 600.0;
         mine[2].PlayerName = "Cath";
         theirs[2].PlayerName = "Cath";  // the same value: no conflict
         mine[2].GamesPlayed = 3;
         theirs[2].GamesPlayed = 4;
         RecomputeBatting(mine[2]);
         RecomputeBatting(theirs[2]);
       },
       3,
       [](Records& e) {
         e[2].TotalRuns = 500.0;
         e[2].PlayerName = "Cath";
         e[2].GamesPlayed = 3;
         RecomputeBatting(e[2]);
       },
       {"slot 3 GamesPlayed", "slot 3 TotalRuns"}},
      {"derived figures follow the merged figures of both sides",
       [](Records& mine, Records& theirs) {
         // Our copy works out 100 / (10 - 2) = 12.5 and the other 400 / 4 = 100. The merged inputs
         // give 400 / (10 - 2) = 50, which neither side holds. The economy rate is 100 / 20 = 5.
         mine[1].AtBats = 10.0;
         mine[1].NotOuts = 2.0;
         RecomputeBatting(mine[1]);
         theirs[1].TotalRuns = 400.0;
         theirs[1].OversBowled = 20.0;
         theirs[1].RunsConceded = 100.0;
         RecomputeBatting(theirs[1]);
         RecomputeBowling(theirs[1]);
       },
       3,
       [](Records& e) {
         e[1].AtBats = 10.0;
         e[1].NotOuts = 2.0;
         e[1].TotalRuns = 400.0;
         e[1].OversBowled = 20.0;
         e[1].RunsConceded = 100.0;
         e[1].BattingAverage = 50.0;
         e[1].EconomyRate = 5.0;
       },
       {}},
      {"the file grew: its new record is kept",
       [](Records&, Records& theirs) { theirs.push_back(MakePlayer("Dot")); }, 4,
       [](Records& e) { e[3] = MakePlayer("Dot"); }, {}},
      {"the file shrank: our record is written",
       [](Records& mine, Records& theirs) {
         // Slot 3 is gone from the other file although the base had it; ours is written back
         // without a conflict.
         theirs.pop_back();
         mine[2].Catches = 7;
       },
       3, [](Records& e) { e[2].Catches = 7; }, {}},
      {"this run writes fewer records than the count: the file's follow",
       [](Records& mine, Records& theirs) {
         mine.pop_back();
         theirs[2].Catches = 8;
       },
       3, [](Records& e) { e[2].Catches = 8; }, {}},
      {"both grew: ours where they differ, each a conflict",
       [](Records& mine, Records& theirs) {
         // The base has no fourth slot. Eve and Fay differ in name alone, so the equal fields add
         // no conflicts.
         mine.push_back(MakePlayer("Eve"));
         theirs.push_back(MakePlayer("Fay"));
       },
       4, [](Records& e) { e[3] = MakePlayer("Eve"); }, {"slot 4 PlayerName"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Records base = ThreeSlots();
    Records mine = base, theirs = base, expected = base;
    c.change(mine, theirs);
    // This has to come before expect, which writes to e[3] in the cases that grow to four records.
    expected.resize(c.count, TeamRecord{});
    c.expect(expected);
    const TeamMergeResult result =
        MergeTeamFile(RecordsBytes(base), RecordsBytes(mine), RecordsBytes(theirs), c.count);
    ASSERT_TRUE(result.isTeam);
    ASSERT_EQ(result.bytes.size(), c.count * kTeamRecordSize);
    // Whole records are compared as bytes, so even bytes that a field's value ignores have to
    // match.
    for (std::size_t i = 0; i < c.count; ++i)
      EXPECT_EQ(std::memcmp(result.bytes.data() + i * kTeamRecordSize, RecordBytes(expected[i]),
                            kTeamRecordSize),
                0)
          << "slot " << i + 1;
    EXPECT_EQ(result.conflicts, c.conflicts);
  }
}

// A derived figure takes the value of the side whose inputs changed, and is
// worked out afresh only where its inputs come from both: the base's figures
// are all a little off, so a needless recomputation shows.
TEST(TeamMergeTest, DerivedFiguresFollowTheSideWhoseInputsTheyFollow) {
  // The worked-out figures come from 400 / (10 - 2) = 50, 400 * 100 / 80 = 500, 100 / 20 = 5 and
  // 100 / 4 = 25.
  TeamRecord base = MakePlayer("Ann");
  base.SquadSize = 1;
  base.AtBats = 10.0;
  base.NotOuts = 2.0;
  base.TotalRuns = 400.0;
  base.StrikeRate = 80.0;
  base.OversBowled = 20.0;
  base.RunsConceded = 100.0;
  base.WicketsTaken = 4.0;
  base.BattingAverage = 49.0;  // 50 worked out
  base.BallsFaced = 499.0;     // 500
  base.EconomyRate = 4.9;      // 5
  base.BowlingAverage = 24.9;  // 25
  struct Figures {
    double battingAverage, ballsFaced, economyRate, bowlingAverage;
  };
  const struct {
    const char* what;
    std::function<void(TeamRecord& mine, TeamRecord& theirs)> change;
    Figures expected;
  } cases[] = {
      {"neither changed an input",
       [](TeamRecord& mine, TeamRecord& theirs) {
         mine.Catches = 3;
         theirs.GamesPlayed = 9;
       },
       {49.0, 499.0, 4.9, 24.9}},
      {"ours changed the batting, theirs the bowling",
       [](TeamRecord& mine, TeamRecord& theirs) {
         // Ours supplies 480 / (10 - 2) = 60 and 480 * 100 / 80 = 600. The other side supplies 100
         // / 25 = 4, although ours holds a recomputed 5. Neither side changed the inputs of the
         // bowling average, but both recomputed it to 25, which replaces the base's 24.9.
         mine.TotalRuns = 480.0;
         RecomputeBatting(mine);
         RecomputeBowling(mine);  // an editor puts every figure right
         theirs.OversBowled = 25.0;
         RecomputeBowling(theirs);
       },
       {60.0, 600.0, 4.0, 25.0}},
      {"both changed inputs of the batting average",
       [](TeamRecord& mine, TeamRecord& theirs) {
         // Ours has 400 / (12 - 2) = 40 and theirs 500 / (10 - 2) = 62.5; the merged inputs give
         // 500 / (12 - 2) = 50. Of the inputs of balls faced, theirs alone changed one, so its 500
         // * 100 / 80 = 625 is taken.
         mine.AtBats = 12.0;
         RecomputeBatting(mine);
         theirs.TotalRuns = 500.0;
         RecomputeBatting(theirs);
       },
       {50.0, 625.0, 4.9, 24.9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TeamRecord mine = base, theirs = base;
    c.change(mine, theirs);
    const TeamMergeResult result =
        MergeTeamFile(RecordsBytes({base}), RecordsBytes({mine}), RecordsBytes({theirs}), 1);
    ASSERT_TRUE(result.isTeam);
    TeamRecord merged;
    std::memcpy(RecordBytes(merged), result.bytes.data(), kTeamRecordSize);
    EXPECT_EQ(merged.BattingAverage.Value(), AsStored(c.expected.battingAverage));
    EXPECT_EQ(merged.BallsFaced.Value(), AsStored(c.expected.ballsFaced));
    EXPECT_EQ(merged.EconomyRate.Value(), AsStored(c.expected.economyRate));
    EXPECT_EQ(merged.BowlingAverage.Value(), AsStored(c.expected.bowlingAverage));
    EXPECT_TRUE(result.conflicts.empty());
  }
}

// The table of derived figures names exactly the fields the record marks
// derived, and only fields it has.
TEST(TeamMergeTest, EveryDerivedFieldHasItsInputsNamed) {
  std::size_t derived = 0;
  for (const RecordField& f : RecordFields()) derived += f.derived ? 1 : 0;
  EXPECT_EQ(DerivedFigures().size(), derived);
  for (const DerivedFigure& d : DerivedFigures()) {
    const RecordField* f = FindRecordField(d.name);
    ASSERT_NE(f, nullptr) << d.name;
    EXPECT_TRUE(f->derived) << d.name;
    // An empty name marks an unused place among the inputs and is skipped.
    for (std::string_view input : d.inputs)
      if (!input.empty()) {
        EXPECT_NE(FindRecordField(input), nullptr) << input;
      }
  }
}

TEST(TeamMergeTest, FileThatBecameNoTeamIsRefused) {
  const Bytes base = RecordsBytes(ThreeSlots());
  Records tooLarge = ThreeSlots(), negative = ThreeSlots();
  tooLarge[0].SquadSize = 17;
  negative[0].SquadSize = -1;
  // These are no bytes at all, one byte less than a 1190-byte record, and squad sizes one beyond
  // either end of 0 to 16.
  const Bytes noTeams[] = {{}, Bytes(base.begin(), base.begin() + 1189), RecordsBytes(tooLarge),
                           RecordsBytes(negative)};
  for (const Bytes& theirs : noTeams) {
    const TeamMergeResult result = MergeTeamFile(base, base, theirs, 3);
    EXPECT_FALSE(result.isTeam) << theirs.size() << " bytes";
    EXPECT_TRUE(result.bytes.empty());
  }
  Records empty = ThreeSlots();
  empty[0].SquadSize = 0;
  EXPECT_TRUE(MergeTeamFile(base, base, RecordsBytes(empty), 3).isTeam);
}

}  // namespace

namespace {

struct Span {
  std::size_t offset, size;
  bool operator==(const Span&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and prints a failing span as, for example,
// [1190+6].
void PrintTo(const Span& s, std::ostream* os) { *os << "[" << s.offset << "+" << s.size << "]"; }

// Records count from 0 here, and the name must be one the record has, since the lookup's result is
// dereferenced at once.
std::size_t At(std::size_t record, const char* field) {
  return record * kTeamRecordSize + FindRecordField(field)->offset;
}
std::size_t SizeOf(const char* field) { return FindRecordField(field)->size; }

TEST(FieldChangesTest, WholeFieldsTheSaveChangedAndNoOther) {
  struct Case {
    const char* what;
    std::function<void(Records& fresh)> change;
    std::size_t oldRecords;  // of the three
    std::vector<Span> extents;
  };
  const Case cases[] = {
      {"nothing changed", [](Records&) {}, 3, {}},
      {"one byte of a real: all 6 bytes",
       [](Records& r) { r[1].TotalRuns.bytes[3] ^= 1; }, 3, {{At(1, "TotalRuns"), 6}}},
      {"a shorter text: its length byte and its whole field",
       [](Records& r) { r[0].PlayerName = "An"; }, 3,
       {{At(0, "PlayerName"), SizeOf("PlayerName")}}},
      {"bytes past a text's length only: no change", [](Records& r) { r[0].Manager.bytes[50] = 7; },
       3, {}},
      {"a zero real's other bytes only: no change",
       [](Records& r) { r[2].HighScore.bytes = {0, 9, 9, 9, 9, 9}; }, 3, {}},
      {"side by side fields share an extent",
       [](Records& r) {
         // Catches and Stumpings take 2 bytes each and touch, so they become one extent of 4
         // bytes; Hundreds does not touch them and gets its own.
         r[0].Catches = 5;
         r[0].Stumpings = 6;
         r[0].Hundreds = 1;
       },
       3, {{At(0, "Catches"), 4}, {At(0, "Hundreds"), 2}}},
      {"a record the file lacks: written whole", [](Records&) {}, 2,
       {{2 * kTeamRecordSize, kTeamRecordSize}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Records records = ThreeSlots();
    // The zero case needs a stored zero to start from: with a first byte of 0 the real is zero
    // whatever its other bytes hold.
    records[2].HighScore = 0.0;
    const Bytes old = RecordsBytes(records);
    c.change(records);
    const Bytes fresh = RecordsBytes(records);
    // The old bytes are cut to oldRecords. With 2 of them, the third record is written although
    // its content is the same in both versions.
    const JournalWrite w = FieldChangesBetween(
        "A.DAT", std::span(old).first(c.oldRecords * kTeamRecordSize), fresh);
    std::vector<Span> spans;
    for (const JournalExtent& e : w.extents) spans.push_back({e.offset, e.bytes.size()});
    EXPECT_EQ(spans, c.extents);
    EXPECT_EQ(w.newLength, fresh.size());
    // The result is compared by value, since bytes that no value depends on, as in the Manager
    // case, stay out of the write and may still differ.
    const Bytes after = AfterWrite(std::span(old).first(c.oldRecords * kTeamRecordSize), w);
    EXPECT_EQ(RecordsIn(after).size(), 3u);
    for (const RecordField& f : RecordFields())
      for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(SameFieldValue(f, FieldBytes(RecordsIn(after)[i], f),
                                   FieldBytes(records[i], f)))
            << f.name;
  }
}

}  // namespace
