/*
 * Builds a compile-time table that describes each member of TeamRecord, and checks there that the
 * entries cover the record without gap or overlap. RecordFields and FindRecordField hand out
 * entries of that table, FieldBytes uses an entry to reach the field's bytes inside a record, and
 * SameFieldValue compares two such byte ranges by the entry's kind. The table is constant, so
 * pointers and spans into it stay valid for the whole run.
 */
#include "core/record/record_fields.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace {

// Declared but not defined, so a member whose type has no specialization below stops the build
// instead of getting a wrong kind.
template <typename T>
struct KindOf;
template <>
struct KindOf<Integer> {
  static constexpr FieldKind kind = FieldKind::Integer;
  static constexpr std::size_t capacity = 0;
};
template <>
struct KindOf<std::uint8_t> {
  static constexpr FieldKind kind = FieldKind::Byte;
  static constexpr std::size_t capacity = 0;
};
template <>
struct KindOf<char> {
  static constexpr FieldKind kind = FieldKind::Char;
  static constexpr std::size_t capacity = 0;
};
template <>
struct KindOf<Real6> {
  static constexpr FieldKind kind = FieldKind::Real6;
  static constexpr std::size_t capacity = 0;
};
template <std::size_t N>
struct KindOf<Str<N>> {
  static constexpr FieldKind kind = FieldKind::Str;
  static constexpr std::size_t capacity = N;
};

// Size, kind and capacity all come from T, so changing a member's type in the struct updates its
// entry here without an edit.
template <typename T>
constexpr RecordField Make(std::string_view name, std::size_t offset, bool derived) {
  return {name, offset, sizeof(T), KindOf<T>::kind, KindOf<T>::capacity, derived};
}

#define STUMP_FIELD(member) \
  Make<decltype(TeamRecord::member)>(#member, offsetof(TeamRecord, member), false)
// Differs from STUMP_FIELD only in the derived flag; it belongs on the figures that
// RecomputeBatting and RecomputeBowling assign.
#define STUMP_DERIVED(member) \
  Make<decltype(TeamRecord::member)>(#member, offsetof(TeamRecord, member), true)

// Entries must follow the struct's order, as CoversRecord walks them by offset. One too many does
// not compile; one too few leaves a zeroed element at the end, which fails that check as well.
constexpr std::array<RecordField, kRecordFieldCount> kFields = {
    STUMP_FIELD(GamesPlayed),          STUMP_FIELD(SquadSize),
    STUMP_FIELD(PlayerName),           STUMP_FIELD(Style),
    STUMP_FIELD(BowlingType),          STUMP_FIELD(BestBowlLocation),
    STUMP_FIELD(BestBowlAgainst),      STUMP_FIELD(BestBowlWickets),
    STUMP_FIELD(BestBowlRuns),         STUMP_FIELD(HighScoreAgainst),
    STUMP_FIELD(HighScore),            STUMP_FIELD(HighScoreLocation),
    STUMP_FIELD(HighScoreNotOut),      STUMP_FIELD(TeamBestBowlTextA),
    STUMP_FIELD(TeamBestBowlValueA),   STUMP_FIELD(TeamBestBowlValueB),
    STUMP_FIELD(TeamBestBowlTextB),    STUMP_FIELD(TeamBestBowlTextC),
    STUMP_FIELD(TeamBestBatTextA),     STUMP_FIELD(TeamBestBatValueA),
    STUMP_FIELD(TeamBestBatMark),      STUMP_FIELD(TeamBestBatValueB),
    STUMP_FIELD(TeamBestBatTextB),     STUMP_FIELD(TeamBestBatTextC),
    STUMP_FIELD(OversBowled),          STUMP_FIELD(WicketsTaken),
    STUMP_FIELD(BowlingExtra),         STUMP_FIELD(RunsConceded),
    STUMP_DERIVED(EconomyRate),        STUMP_DERIVED(BowlingAverage),
    STUMP_FIELD(TimesBattedSecond),    STUMP_FIELD(AtBats),
    STUMP_FIELD(TotalRuns),            STUMP_DERIVED(BattingAverage),
    STUMP_FIELD(StrikeRate),           STUMP_DERIVED(BallsFaced),
    STUMP_FIELD(NotOuts),              STUMP_FIELD(Season),
    STUMP_FIELD(ClubName),             STUMP_FIELD(TeamFlag),
    STUMP_FIELD(TeamTally),            STUMP_FIELD(TeamGamesPlayed),
    STUMP_FIELD(GamesWon),             STUMP_FIELD(GamesLost),
    STUMP_FIELD(GamesTied),            STUMP_FIELD(TeamLowAgainst),
    STUMP_FIELD(TeamLowTotal),         STUMP_FIELD(TeamLowLocation),
    STUMP_FIELD(TeamLowWickets),       STUMP_FIELD(TeamLowOvers),
    STUMP_FIELD(TeamLowBalls),         STUMP_FIELD(TeamHighTotal),
    STUMP_FIELD(TeamHighWickets),      STUMP_FIELD(TeamHighOvers),
    STUMP_FIELD(TeamHighBalls),        STUMP_FIELD(TeamHighLocation),
    STUMP_FIELD(TeamHighAgainst),      STUMP_FIELD(TimesWonBattingFirst),
    STUMP_FIELD(TimesWonBattingSecond), STUMP_FIELD(PartnerValueA),
    STUMP_FIELD(PartnerValueB),        STUMP_FIELD(PartnerTextA),
    STUMP_FIELD(PartnerTextB),         STUMP_FIELD(PartnerMark),
    STUMP_FIELD(Catches),              STUMP_FIELD(Stumpings),
    STUMP_FIELD(FiveWicketBags),       STUMP_FIELD(TimesBattedFirst),
    STUMP_FIELD(Fifties),              STUMP_FIELD(Hundreds),
    STUMP_FIELD(BattingRole),          STUMP_FIELD(Manager),
    STUMP_FIELD(LastPlayed),           STUMP_FIELD(GamesLeftToday),
    STUMP_FIELD(BbsTextA),             STUMP_FIELD(BbsTextB),
    STUMP_FIELD(MessageFile),          STUMP_FIELD(NeverDelete),
};

#undef STUMP_FIELD
#undef STUMP_DERIVED

// A member added to the struct but not here shows as a gap somewhere.
constexpr bool CoversRecord() {
  // The offset at which the next field has to start: GamesPlayed takes 0 to 2, SquadSize 2 to 4
  // and PlayerName 26 bytes from 4, so Style must lie at 30.
  std::size_t next = 0;
  for (const RecordField& f : kFields) {
    if (f.offset != next) return false;
    next += f.size;
  }
  return next == kTeamRecordSize;
}
static_assert(CoversRecord());

}  // namespace

std::span<const RecordField> RecordFields() { return kFields; }

// Searches the table from the front and returns a pointer into it, which the caller must not free.
const RecordField* FindRecordField(std::string_view name) {
  const auto it = std::find_if(kFields.begin(), kFields.end(),
                               [name](const RecordField& f) { return f.name == name; });
  return it == kFields.end() ? nullptr : &*it;
}

// The span points into r itself, so it must not outlive the record.
std::span<const std::uint8_t> FieldBytes(const TeamRecord& r, const RecordField& f) {
  return {RecordBytes(r) + f.offset, f.size};
}

// Writes through this span change the record directly, without the length clipping of Str or the
// rounding of Real6.
std::span<std::uint8_t> FieldBytes(TeamRecord& r, const RecordField& f) {
  return {RecordBytes(r) + f.offset, f.size};
}

// Both spans must hold the f.size bytes of that field, as FieldBytes gives them, because the text
// and real cases read them without checking their length.
bool SameFieldValue(const RecordField& f, std::span<const std::uint8_t> a,
                    std::span<const std::uint8_t> b) {
  switch (f.kind) {
    case FieldKind::Str: {
      // The length byte itself counts, even above the capacity: the game
      // may read it differently from us.
      if (a[0] != b[0]) return false;
      // Keeps the comparison inside the field: a Str<10> with a length byte of 200 has 10
      // characters compared, one with 3 has only 3.
      const std::size_t length = std::min<std::size_t>(a[0], f.capacity);
      return std::equal(a.begin() + 1, a.begin() + 1 + static_cast<std::ptrdiff_t>(length),
                        b.begin() + 1);
    }
    case FieldKind::Real6: {
      // Value is exact, so two nonzero reals match only when all six bytes do, while zeros match
      // even if their unused bytes differ.
      Real6 x, y;
      std::memcpy(x.bytes.data(), a.data(), 6);
      std::memcpy(y.bytes.data(), b.data(), 6);
      return x.Value() == y.Value();
    }
    default:
      return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
}
