/*
 * Pins down the binary form of a team record: where each field lies, how integers and strings are
 * stored, and how a double turns into a six-byte Real6 and back. The layout table sets what the
 * compiler made of TeamRecord against the expected numbers. The Real6 tables pair values with
 * exact bytes, so the conversion is checked in each direction without relying on the other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "core/record/team_record.h"

namespace {

using Bytes6 = std::array<std::uint8_t, 6>;

// The largest magnitude a Real6 holds: (2 - 2^-39) * 2^126.
const double kLargest = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);

// One field as compiled beside the same field as expected. The first offset and size come from
// TeamRecord itself, the second pair from the numbers written in the table.
struct FieldRow {
  const char* name;
  std::size_t offset;
  std::size_t size;
  std::size_t expectedOffset;
  std::size_t expectedSize;
  // Catches a field of the right size but the wrong type, such as a Str<5> where a Real6 of the
  // same 6 bytes belongs.
  bool typeMatches;
};

// Takes the expected values as arguments and gets the compiled ones from the member's name. A
// renamed or missing member therefore fails to compile instead of failing a test.
#define FIELD(name, offset, size, type)                                              \
  FieldRow {                                                                         \
    #name, offsetof(TeamRecord, name), sizeof(TeamRecord::name), offset, size,       \
        std::is_same_v<decltype(TeamRecord::name), type>                             \
  }

// The game's record layout, one row per field: name, offset, size, type.
const std::vector<FieldRow> kLayout = {
    FIELD(GamesPlayed, 0, 2, Integer),
    FIELD(SquadSize, 2, 2, Integer),
    FIELD(PlayerName, 4, 26, Str<25>),
    FIELD(Style, 30, 1, std::uint8_t),
    FIELD(BowlingType, 31, 11, Str<10>),
    FIELD(BestBowlLocation, 42, 71, Str<70>),
    FIELD(BestBowlAgainst, 113, 31, Str<30>),
    FIELD(BestBowlWickets, 144, 6, Real6),
    FIELD(BestBowlRuns, 150, 6, Real6),
    FIELD(HighScoreAgainst, 156, 31, Str<30>),
    FIELD(HighScore, 187, 6, Real6),
    FIELD(HighScoreLocation, 193, 71, Str<70>),
    FIELD(HighScoreNotOut, 264, 1, char),
    FIELD(TeamBestBowlTextA, 265, 31, Str<30>),
    FIELD(TeamBestBowlValueA, 296, 6, Real6),
    FIELD(TeamBestBowlValueB, 302, 6, Real6),
    FIELD(TeamBestBowlTextB, 308, 71, Str<70>),
    FIELD(TeamBestBowlTextC, 379, 31, Str<30>),
    FIELD(TeamBestBatTextA, 410, 31, Str<30>),
    FIELD(TeamBestBatValueA, 441, 6, Real6),
    FIELD(TeamBestBatMark, 447, 1, char),
    FIELD(TeamBestBatValueB, 448, 6, Real6),
    FIELD(TeamBestBatTextB, 454, 31, Str<30>),
    FIELD(TeamBestBatTextC, 485, 71, Str<70>),
    FIELD(OversBowled, 556, 6, Real6),
    FIELD(WicketsTaken, 562, 6, Real6),
    FIELD(BowlingExtra, 568, 6, Real6),
    FIELD(RunsConceded, 574, 6, Real6),
    FIELD(EconomyRate, 580, 6, Real6),
    FIELD(BowlingAverage, 586, 6, Real6),
    FIELD(TimesBattedSecond, 592, 6, Real6),
    FIELD(AtBats, 598, 6, Real6),
    FIELD(TotalRuns, 604, 6, Real6),
    FIELD(BattingAverage, 610, 6, Real6),
    FIELD(StrikeRate, 616, 6, Real6),
    FIELD(BallsFaced, 622, 6, Real6),
    FIELD(NotOuts, 628, 6, Real6),
    FIELD(Season, 634, 31, Str<30>),
    FIELD(ClubName, 665, 31, Str<30>),
    FIELD(TeamFlag, 696, 1, char),
    FIELD(TeamTally, 697, 2, Integer),
    FIELD(TeamGamesPlayed, 699, 6, Real6),
    FIELD(GamesWon, 705, 2, Integer),
    FIELD(GamesLost, 707, 2, Integer),
    FIELD(GamesTied, 709, 2, Integer),
    FIELD(TeamLowAgainst, 711, 31, Str<30>),
    FIELD(TeamLowTotal, 742, 6, Real6),
    FIELD(TeamLowLocation, 748, 71, Str<70>),
    FIELD(TeamLowWickets, 819, 6, Real6),
    FIELD(TeamLowOvers, 825, 6, Real6),
    FIELD(TeamLowBalls, 831, 2, Integer),
    FIELD(TeamHighTotal, 833, 6, Real6),
    FIELD(TeamHighWickets, 839, 6, Real6),
    FIELD(TeamHighOvers, 845, 6, Real6),
    FIELD(TeamHighBalls, 851, 2, Integer),
    FIELD(TeamHighLocation, 853, 71, Str<70>),
    FIELD(TeamHighAgainst, 924, 31, Str<30>),
    FIELD(TimesWonBattingFirst, 955, 2, Integer),
    FIELD(TimesWonBattingSecond, 957, 2, Integer),
    FIELD(PartnerValueA, 959, 2, Integer),
    FIELD(PartnerValueB, 961, 2, Integer),
    FIELD(PartnerTextA, 963, 31, Str<30>),
    FIELD(PartnerTextB, 994, 31, Str<30>),
    FIELD(PartnerMark, 1025, 1, char),
    FIELD(Catches, 1026, 2, Integer),
    FIELD(Stumpings, 1028, 2, Integer),
    FIELD(FiveWicketBags, 1030, 2, Integer),
    FIELD(TimesBattedFirst, 1032, 2, Integer),
    FIELD(Fifties, 1034, 2, Integer),
    FIELD(Hundreds, 1036, 2, Integer),
    FIELD(BattingRole, 1038, 11, Str<10>),
    FIELD(Manager, 1049, 61, Str<60>),
    FIELD(LastPlayed, 1110, 2, Integer),
    FIELD(GamesLeftToday, 1112, 2, Integer),
    FIELD(BbsTextA, 1114, 31, Str<30>),
    FIELD(BbsTextB, 1145, 31, Str<30>),
    FIELD(MessageFile, 1176, 13, Str<12>),
    FIELD(NeverDelete, 1189, 1, char),
};

#undef FIELD

TEST(TeamRecordLayout, EveryFieldAtItsOffsetWithItsSizeAndType) {
  for (const FieldRow& row : kLayout) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.offset, row.expectedOffset);
    EXPECT_EQ(row.size, row.expectedSize);
    EXPECT_TRUE(row.typeMatches);
  }
}

// Checks the compiled offsets against each other, so it also notices a field that has no row in
// the table: its bytes would show up as a gap.
TEST(TeamRecordLayout, FieldsCoverTheRecordWithoutGaps) {
  // Sorted as a copy, so the check does not depend on the order of the rows.
  std::vector<FieldRow> rows = kLayout;
  std::sort(rows.begin(), rows.end(),
            [](const FieldRow& a, const FieldRow& b) { return a.offset < b.offset; });
  std::size_t next = 0;
  for (const FieldRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A larger offset means a gap and a smaller one an overlap. PlayerName at 4 with 26 bytes, for
    // instance, puts Style at 30.
    EXPECT_EQ(row.offset, next);
    next = row.offset + row.size;
  }
  EXPECT_EQ(next, kTeamRecordSize);
}

TEST(TeamRecordLayout, IntegersAreLittleEndianSigned) {
  TeamRecord r{};
  // -2 is 0xFFFE in 16 bits, so the low byte 0xFE comes first, at offset 2, and 0xFF follows at 3.
  r.SquadSize = -2;
  EXPECT_EQ(RecordBytes(r)[2], 0xFE);
  EXPECT_EQ(RecordBytes(r)[3], 0xFF);
  // The field starts at the odd offset 697, so it also shows that an integer need not be aligned.
  r.TeamTally = 0x1234;
  EXPECT_EQ(RecordBytes(r)[697], 0x34);
  EXPECT_EQ(RecordBytes(r)[698], 0x12);
  EXPECT_EQ(static_cast<std::int16_t>(r.TeamTally), 0x1234);
  EXPECT_EQ(static_cast<std::int16_t>(r.SquadSize), -2);
}

// Sets the raw bytes and bypasses the conversion from double, so Value() can be tested apart from
// From() and with patterns that From() does not produce.
Real6 FromBytes(const Bytes6& bytes) {
  Real6 r;
  r.bytes = bytes;
  return r;
}

// Value and its exact bytes, both ways.
struct RealVector {
  double value;
  Bytes6 bytes;
};

// The first byte is the exponent plus 129, the last holds the sign in its top bit, and the leading
// 1 of the mantissa is not stored. 100 is 1.5625 * 2^6: the exponent byte is 135, or 0x87, and the
// fraction 0.5625 is 72/128, which gives 0x48. For -2.5, or -1.25 * 2^1, the last byte is 0x80 for
// the sign plus 0x20 for the fraction 0.25.
const RealVector kExactReals[] = {
    {1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {100.0, {0x87, 0x00, 0x00, 0x00, 0x00, 0x48}},
    {0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {-1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},
    {-2.5, {0x82, 0x00, 0x00, 0x00, 0x00, 0xA0}},
    {0.5, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {0.75, {0x80, 0x00, 0x00, 0x00, 0x00, 0x40}},
    {1.0 + std::ldexp(1.0, -39), {0x81, 0x01, 0x00, 0x00, 0x00, 0x00}},
    {kLargest, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    {-kLargest, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {std::ldexp(1.0, -128), {0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},
};

TEST(Real6, ExactValuesConvertBothWays) {
  for (const RealVector& v : kExactReals) {
    SCOPED_TRACE(v.value);
    // The bytes are compared and not the values, so a stray bit in a zero or in the lowest
    // mantissa byte is noticed.
    EXPECT_EQ(Real6::From(v.value).bytes, v.bytes);
    EXPECT_EQ(FromBytes(v.bytes).Value(), v.value);
  }
}

// An exponent byte of 0 means zero by itself, so the mantissa and even the sign bit of the second
// pattern must have no effect.
TEST(Real6, ZeroExponentReadsAsZeroWhateverTheOtherBytes) {
  EXPECT_EQ(FromBytes({0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}).Value(), 0.0);
  EXPECT_EQ(FromBytes({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).Value(), 0.0);
}

// Doubles that a Real6 cannot hold exactly, and what they are stored as.
const RealVector kRoundedReals[] = {
    // 0.1 as the game's own files hold it.
    {0.1, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
    {1.0 + 0.75 * std::ldexp(1.0, -39), {0x81, 0x01, 0x00, 0x00, 0x00, 0x00}},
    {1.0 + 0.25 * std::ldexp(1.0, -39), {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {-(1.0 + 0.75 * std::ldexp(1.0, -39)), {0x81, 0x01, 0x00, 0x00, 0x00, 0x80}},
    // Rounding up that carries into the exponent.
    {2.0 - std::ldexp(1.0, -45), {0x82, 0x00, 0x00, 0x00, 0x00, 0x00}},
    // Beyond the range: the largest value of its sign, never a wrapped exponent.
    {1e39, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    {-1e300, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {std::numeric_limits<double>::infinity(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    {kLargest * (1 + std::ldexp(1.0, -45)), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    // Too small to hold: 0, with no sign bit left behind.
    {1e-40, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {-1e-300, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {-0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {std::numeric_limits<double>::quiet_NaN(), {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
};

// Next to 1.0 the step is 2^-39, so 0.75 of a step goes up to the next value and 0.25 goes back
// down. 2 - 2^-45 is nearer to 2 than to the value below it, so the mantissa overflows to zero and
// the exponent byte rises from 0x81 to 0x82. Only From() is checked, since the stored bytes no
// longer give the original double.
TEST(Real6, InexactValuesRoundToNearestAndSaturate) {
  for (const RealVector& v : kRoundedReals) {
    SCOPED_TRACE(v.value);
    EXPECT_EQ(Real6::From(v.value).bytes, v.bytes);
  }
}

TEST(Real6, StoredQuotientIsTheNearestReal6) {
  // 33.33... lies between 2^5 and 2^6, where neighbouring Real6 values are 2^(5-39) apart, so the
  // nearest one is at most half of that away.
  const double third = 100.0 / 3;
  const double stored = Real6::From(third).Value();
  EXPECT_LE(std::fabs(stored - third), std::ldexp(1.0, 5 - 40));  // half a unit at 2^5
  // A value that has been stored once converts again without change, so repeated loading and
  // saving does not drift.
  EXPECT_EQ(Real6::From(stored).Value(), stored);
}

TEST(Real6, AssignmentReplacesAllSixBytes) {
  // These bytes already read as 0, so comparing values would prove nothing; the check below looks
  // at the bytes.
  Real6 r = FromBytes({0x00, 0x12, 0x34, 0x56, 0x78, 0x9A});
  r = 0.0;
  EXPECT_EQ(r.bytes, (Bytes6{0, 0, 0, 0, 0, 0}));
}

// A length byte of 9 in a Str<5> must not make a read run past the five characters. The byte
// itself stays 9, so reading a record does not alter it.
TEST(StrField, LengthByteAboveCapacityReadsAsCapacityAndIsKept) {
  Str<5> s;
  s.bytes = {9, 'a', 'b', 'c', 'd', 'e'};
  EXPECT_EQ(s.View(), "abcde");
  EXPECT_EQ(s.bytes[0], 9);
}

// Assignment writes the length and the new characters only. After hello and then hi, the bytes l,
// l, o remain behind the new text, which is why equal strings can differ in their raw bytes.
TEST(StrField, ShorterAssignmentLeavesOlderBytesAndLongerOneIsCut) {
  Str<5> s;
  s = "hello";
  s = "hi";
  EXPECT_EQ(s.View(), "hi");
  EXPECT_EQ(s.bytes, (std::array<std::uint8_t, 6>{2, 'h', 'i', 'l', 'l', 'o'}));
  // Seven characters into a capacity of five: the first five are kept and no error is raised.
  s = "toolong";
  EXPECT_EQ(s.View(), "toolo");
}

}  // namespace
