/*
 * Checks that ResetTeamRecords clears the right bytes of the right records and leaves the others
 * as they were. Each clearing test saves a team with its figures filled in, reads the file, runs
 * the screen with scripted keys up to q, then reads the file again. One check looks at the cleared
 * fields by offset, while ExpectSameExcept compares the bytes outside the cleared span.
 * Partnerships are cleared in records 1 to 10, the best performances in record 1 alone.
 */
#include "records/reset_team_records.h"

#include <cstddef>
#include <string>

#include "records_fixture.h"

namespace {

// Byte ranges of one record, as the shared file lays them out.
struct Span {
  // The end is excluded, which matters because bowling stops at 410, the very byte where batting
  // starts.
  std::size_t from, to;  // [from, to)
};
// Two 2-byte values, two texts of 31 bytes with their length bytes, and the mark: 4 + 62 + 1 = 67
// bytes, from 959 up to 1026.
constexpr Span kPartnership{959, 1026};
constexpr Span kBestBowling{265, 410};
constexpr Span kBestBatting{410, 556};

// Every figure the screen may clear, and the players' own best figures that
// sit beside them and must survive, filled in every record.
std::vector<TeamRecord> RecordHolders() {
  // Sixteen records, so that six lie beyond the ten the partnership reset reaches.
  std::vector<TeamRecord> team = NumberedPlayers(16);
  for (std::size_t i = 0; i < team.size(); ++i) {
    TeamRecord& r = team[i];
    // Gives each record its own partnership values, 101 and 201 in the first up to 116 and 216 in
    // the last, so records that changed places would show.
    const auto n = static_cast<std::int16_t>(i + 1);
    r.PartnerValueA = static_cast<std::int16_t>(100 + n);
    r.PartnerValueB = static_cast<std::int16_t>(200 + n);
    r.PartnerTextA = "Smith & Jones";
    r.PartnerTextB = "v Lords XI";
    r.PartnerMark = '*';
    r.TeamBestBatTextA = "A. Batter";
    r.TeamBestBatValueA = 187.0;
    r.TeamBestBatMark = '*';
    r.TeamBestBatValueB = 140.0;
    r.TeamBestBatTextB = "v Wanderers";
    r.TeamBestBatTextC = "The Oval";
    r.TeamBestBowlTextA = "B. Bowler";
    r.TeamBestBowlValueA = 7.0;
    r.TeamBestBowlValueB = 23.0;
    r.TeamBestBowlTextB = "Headingley";
    r.TeamBestBowlTextC = "v Ramblers";
    // From here on the fields belong to the player and lie outside the three spans, so
    // ExpectSameExcept reports any change to them.
    r.HighScore = 99.0;
    r.HighScoreNotOut = '*';
    r.HighScoreAgainst = "v Rovers";
    r.BestBowlWickets = 5.0;
    r.BestBowlRuns = 31.0;
    r.BestBowlAgainst = "v Strollers";
  }
  return team;
}

Bytes At(const TeamRecord& r, std::size_t offset, std::size_t n) {
  return Bytes(RecordBytes(r) + offset, RecordBytes(r) + offset + n);
}

// A six-byte real is zero when its exponent byte is 0. The parentheses matter: braces would make a
// list of the two bytes 6 and 0.
const Bytes kZeroReal(6, 0);

// The two versions of a record are the same apart from the spans named.
void ExpectSameExcept(const TeamRecord& before, const TeamRecord& after,
                      std::initializer_list<Span> cleared, int record) {
  // An empty list of spans means the whole record must be unchanged. The ASSERT leaves this
  // function at the first differing byte, so a bad record gives one failure, and the caller goes
  // on to the next.
  for (std::size_t at = 0; at < kTeamRecordSize; ++at) {
    bool inside = false;
    for (const Span& s : cleared) inside = inside || (at >= s.from && at < s.to);
    if (!inside) {
      ASSERT_EQ(RecordBytes(after)[at], RecordBytes(before)[at])
          << "record " << record << ", offset " << at;
    }
  }
}

// For the texts the length byte is enough: with length 0, characters still behind it are no longer
// part of the text.
void ExpectPartnershipCleared(const TeamRecord& r) {
  EXPECT_EQ(At(r, 959, 4), Bytes(4, 0));  // both values
  EXPECT_EQ(RecordBytes(r)[963], 0);      // first text's length
  EXPECT_EQ(RecordBytes(r)[994], 0);      // second text's length
  EXPECT_EQ(RecordBytes(r)[1025], ' ');   // the mark: a blank, not 0
}

class ResetTeamRecordsTest : public RecordsTest {};

TEST_F(ResetTeamRecordsTest, DrawsTheMenuOfThreeClearingsAndWaitsBelowItsEmptyLastRow) {
  LoadFixture(NumberedPlayers(12));
  script.Key('q');
  Run([&] { ResetTeamRecords(state); });
  const ScreenModel& screen = Seen(0);
  const std::vector<std::string> rows = {
      "Partnerships and Performances",
      "-----------------------------",
      "",
      "[R] Reset Record Partnerships For Team",
      "",
      "[1] Reset Highest Individual Batting Statistics for Team",
      "",
      "[2] Reset Best Individual Bowling Performance for Team",
      "",
      "[Q] Quit",
      ""};
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(RowText(screen, static_cast<int>(i + 1)), rows[i]) << ScreenDump(screen);
  // The title is 29 characters long, so column 29 tests the last cell of the title and of its
  // underline.
  EXPECT_EQ(AttrAt(screen, 29, 1), kGreen);
  EXPECT_EQ(AttrAt(screen, 29, 2), kYellow);
  EXPECT_EQ(AttrAt(screen, 1, 10), kWhite);
  EXPECT_EQ(screen.cursorX, 1);
  // The menu's last row, 11, is empty, and the cursor waits on the line after it.
  EXPECT_EQ(screen.cursorY, 12);
}

TEST_F(ResetTeamRecordsTest, PartnershipsClearInTheFirstTenRecordsOnly) {
  LoadFixture(RecordHolders());
  const auto before = ReadTeamFile(kTeamFile);
  // Twice: the second press finds nothing left to clear and says so again.
  script.Key('r').Key(' ').Key('r').Key('x').Key('q');
  // Steps 1 and 3 are the waits after each reset, ended by the blank and by x; step 2 is the menu
  // in between.
  Run([&] { ResetTeamRecords(state); });
  for (std::size_t step : {1u, 3u}) {
    EXPECT_EQ(RowText(Seen(step), 24), "Partnerships Reset");
    EXPECT_EQ(AttrAt(Seen(step), 1, 24), kWhite);
  }
  EXPECT_EQ(RowText(Seen(2), 24), "");  // drawn again after the key wait
  EXPECT_EQ(RowText(Seen(2), 4), "[R] Reset Record Partnerships For Team");

  const auto after = ReadTeamFile(kTeamFile);
  ASSERT_EQ(after.size(), 16u);
  for (int k = 1; k <= 16; ++k) {
    SCOPED_TRACE("record " + std::to_string(k));
    const TeamRecord& was = before[static_cast<std::size_t>(k - 1)];
    const TeamRecord& now = after[static_cast<std::size_t>(k - 1)];
    // k counts records from 1, as the screen's limit of ten does, while the vectors start at 0.
    if (k <= 10) {
      ExpectPartnershipCleared(now);
      ExpectSameExcept(was, now, {kPartnership}, k);
    } else {
      ExpectSameExcept(was, now, {}, k);
    }
  }
}

TEST_F(ResetTeamRecordsTest, BestPerformancesClearInRecordOneOnly) {
  const struct {
    int key;
    std::string message;
    Span span;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*expectCleared)(const TeamRecord&);
  } cases[] = {
      {'1', "Highest Individual Batting Statistics for Team Reset", kBestBatting,
       [](const TeamRecord& r) {
         EXPECT_EQ(RecordBytes(r)[410], 0);  // first text's length
         EXPECT_EQ(At(r, 441, 6), kZeroReal);
         EXPECT_EQ(RecordBytes(r)[447], ' ');
         EXPECT_EQ(At(r, 448, 6), kZeroReal);
         EXPECT_EQ(RecordBytes(r)[454], 0);
         EXPECT_EQ(RecordBytes(r)[485], 0);
       }},
      {'2', "Best Individual Bowling Performance for Team Reset", kBestBowling,
       [](const TeamRecord& r) {
         EXPECT_EQ(RecordBytes(r)[265], 0);
         EXPECT_EQ(At(r, 296, 6), kZeroReal);
         EXPECT_EQ(At(r, 302, 6), kZeroReal);
         EXPECT_EQ(RecordBytes(r)[308], 0);
         EXPECT_EQ(RecordBytes(r)[379], 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Loaded afresh for each case, so the second reset starts from a full record and not from what
    // the first one left.
    LoadFixture(RecordHolders());
    const auto before = ReadTeamFile(kTeamFile);
    script.Key(c.key).Key(' ').Key('q');
    Run([&] { ResetTeamRecords(state); });
    EXPECT_EQ(RowText(Seen(1), 24), c.message);
    const auto after = ReadTeamFile(kTeamFile);
    ASSERT_EQ(after.size(), 16u);
    // Both checks are needed: this one proves the fields inside the span were cleared, the next
    // that nothing around them was touched.
    c.expectCleared(after[0]);
    ExpectSameExcept(before[0], after[0], {c.span}, 1);
    // These records hold the same best figures as record 1 and must keep them.
    for (int k = 2; k <= 16; ++k)
      ExpectSameExcept(before[static_cast<std::size_t>(k - 1)],
                       after[static_cast<std::size_t>(k - 1)], {}, k);
    script.seen.clear();
  }
}

}  // namespace
