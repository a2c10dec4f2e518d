/*
 * Checks the table that describes the fields of a TeamRecord by name, offset, size and kind, and
 * the two functions that work from its entries. FieldBytes gives a view into a record, and
 * SameFieldValue compares two such views by meaning and not byte by byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/record/record_fields.h"

namespace {

TEST(RecordFieldsTest, CoverTheRecordInLayoutOrderWithoutGapOrOverlap) {
  const auto fields = RecordFields();
  ASSERT_EQ(fields.size(), 78u);
  // Where the next field has to start. A gap or an overlap makes the following offset differ, and
  // the final value has to be the record size.
  std::size_t next = 0;
  std::set<std::string_view> names;
  for (const RecordField& f : fields) {
    EXPECT_EQ(f.offset, next) << f.name;
    EXPECT_TRUE(names.insert(f.name).second) << f.name << " twice";
    next = f.offset + f.size;
  }
  EXPECT_EQ(next, kTeamRecordSize);
  EXPECT_EQ(fields.front().name, "GamesPlayed");
  EXPECT_EQ(fields.back().name, "NeverDelete");
}

TEST(RecordFieldsTest, KnowsOffsetSizeKindOfFieldsAsTheLayoutGivesThem) {
  struct Row {
    std::string_view name;
    std::size_t offset, size;
    FieldKind kind;
    // Characters a Str can hold, one less than its size because of the length byte; 0 for the
    // other kinds.
    std::size_t capacity;
  };
  const Row rows[] = {
      {"SquadSize", 2, 2, FieldKind::Integer, 0},
      {"PlayerName", 4, 26, FieldKind::Str, 25},
      {"Style", 30, 1, FieldKind::Byte, 0},
      {"HighScoreNotOut", 264, 1, FieldKind::Char, 0},
      {"TeamBestBatMark", 447, 1, FieldKind::Char, 0},
      {"OversBowled", 556, 6, FieldKind::Real6, 0},
      {"Season", 634, 31, FieldKind::Str, 30},
      {"TeamLowBalls", 831, 2, FieldKind::Integer, 0},
      {"PartnerMark", 1025, 1, FieldKind::Char, 0},
      {"BattingRole", 1038, 11, FieldKind::Str, 10},
      {"Manager", 1049, 61, FieldKind::Str, 60},
      {"MessageFile", 1176, 13, FieldKind::Str, 12},
      {"NeverDelete", 1189, 1, FieldKind::Char, 0},
  };
  for (const Row& row : rows) {
    const RecordField* f = FindRecordField(row.name);
    ASSERT_NE(f, nullptr) << row.name;
    EXPECT_EQ(f->offset, row.offset) << row.name;
    EXPECT_EQ(f->size, row.size) << row.name;
    EXPECT_EQ(f->kind, row.kind) << row.name;
    EXPECT_EQ(f->capacity, row.capacity) << row.name;
  }
  // Names match by exact case, and an unknown name gives a null pointer.
  EXPECT_EQ(FindRecordField("playername"), nullptr);

  std::set<std::string_view> derived;
  for (const RecordField& f : RecordFields())
    if (f.derived) derived.insert(f.name);
  EXPECT_EQ(derived, (std::set<std::string_view>{"BattingAverage", "BallsFaced", "EconomyRate",
                                                 "BowlingAverage"}));
}

TEST(RecordFieldsTest, FieldBytesReachTheMember) {
  TeamRecord r{};
  r.ClubName = "Barwick";
  r.TotalRuns = 100.0;
  const auto club = FieldBytes(r, *FindRecordField("ClubName"));
  // A Str starts with its length, 7 for Barwick, and the text follows from byte 1.
  EXPECT_EQ(club[0], 7);
  EXPECT_EQ(std::string(club.begin() + 1, club.begin() + 8), "Barwick");
  // Writing through the view changes the record itself: a zero first byte, the exponent, makes the
  // Real6 read as 0.
  FieldBytes(r, *FindRecordField("TotalRuns"))[0] = 0;
  EXPECT_EQ(static_cast<double>(r.TotalRuns), 0.0);
}

TEST(RecordFieldsTest, SameValueIgnoresWhatCarriesNoMeaning) {
  const RecordField& name = *FindRecordField("PlayerName");
  const RecordField& runs = *FindRecordField("TotalRuns");
  const RecordField& games = *FindRecordField("GamesPlayed");
  TeamRecord a{}, b{};
  a.PlayerName = "Long Name Here";
  b.PlayerName = "Long Name Here";
  a.PlayerName = "Ann";  // leaves the old tail behind
  b.PlayerName = "Ann";
  // Byte 10 lies beyond the 3 characters in use, so the names still count as equal.
  b.PlayerName.bytes[10] = 'x';
  EXPECT_TRUE(SameFieldValue(name, FieldBytes(a, name), FieldBytes(b, name)));
  // A trailing space is within the length and does count.
  b.PlayerName = "Ann ";
  EXPECT_FALSE(SameFieldValue(name, FieldBytes(a, name), FieldBytes(b, name)));
  a.TotalRuns.bytes = {0, 1, 2, 3, 4, 5};  // exponent 0: zero
  EXPECT_TRUE(SameFieldValue(runs, FieldBytes(a, runs), FieldBytes(b, runs)));
  b.TotalRuns = 1.0;
  EXPECT_FALSE(SameFieldValue(runs, FieldBytes(a, runs), FieldBytes(b, runs)));
  // 256 differs from 0 only in the high byte, so both bytes have to be compared.
  b.GamesPlayed = 256;
  EXPECT_FALSE(SameFieldValue(games, FieldBytes(a, games), FieldBytes(b, games)));
}

}  // namespace
