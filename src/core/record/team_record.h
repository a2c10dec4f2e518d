// The 1190-byte team record shared with the game. Every field is a byte
// array at its fixed offset, so a record read from disk keeps every byte it
// was read with (including bytes past a text's length) until a field is
// assigned.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/dos_text.h"

// Signed 16-bit little-endian.
struct Integer {
  std::array<std::uint8_t, 2> bytes{};
  operator std::int16_t() const {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
  }
  Integer& operator=(std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    bytes = {static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8)};
    return *this;
  }
};

// The 6-byte real: exponent byte (0 means zero), 39-bit fraction, sign bit.
struct Real6 {
  std::array<std::uint8_t, 6> bytes{};
  // Exact; an exponent byte of 0 reads as 0 whatever the other bytes hold.
  double Value() const;
  operator double() const { return Value(); }
  // Rounded to nearest; beyond the range the largest value of its sign,
  // too small for it 0.
  Real6& operator=(double value);
  static Real6 From(double value) {
    Real6 r;
    r = value;
    return r;
  }
};

// Length-prefixed text of capacity N in N+1 bytes.
template <std::size_t N>
struct Str {
  std::array<std::uint8_t, N + 1> bytes{};
  static constexpr std::size_t kCapacity = N;
  // A length byte above the capacity reads as the first N characters; the
  // byte itself stays as it was.
  std::string_view View() const {
    const std::size_t length = bytes[0] > N ? N : bytes[0];
    return BytesAsText(std::span(bytes).subspan(1, length));
  }
  operator std::string_view() const { return View(); }
  std::string String() const { return std::string(View()); }
  // Keeps the first N characters; bytes past the new length stay as they were.
  Str& operator=(std::string_view text) {
    const std::size_t length = text.size() > N ? N : text.size();
    bytes[0] = static_cast<std::uint8_t>(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i + 1] = static_cast<std::uint8_t>(text[i]);
    return *this;
  }
  bool operator==(std::string_view text) const { return View() == text; }
};

// One player slot; record 1 also carries the team-wide history and BBS data,
// records 1 to 10 one record partnership each. The names are the layout's:
// where the game alone knows what a field means, it is lettered (TextA,
// ValueB) in the order the field lies, and this program only clears it and
// carries it.
struct TeamRecord {
  // Player career, part 1 (every slot): games, name, style, and the best
  // bowling figures and highest score with where and against whom.
  Integer GamesPlayed;
  Integer SquadSize;  // team: number of slots
  Str<25> PlayerName;  // "[Empty Slot]" marks an empty slot
  std::uint8_t Style;  // 1 Batsman, 2 Bowler, 3 W-Keeper, 4 All Rounder
  Str<10> BowlingType;
  Str<70> BestBowlLocation;
  Str<30> BestBowlAgainst;
  Real6 BestBowlWickets;
  Real6 BestBowlRuns;
  Str<30> HighScoreAgainst;
  Real6 HighScore;
  Str<70> HighScoreLocation;
  char HighScoreNotOut;  // '*' or ' '
  // The team's best individual bowling (TeamBestBowl*) and batting
  // (TeamBestBat*) performances, record 1 only: the game keeps them; cleared
  // here to empty texts, zeros and a blank mark.
  Str<30> TeamBestBowlTextA;
  Real6 TeamBestBowlValueA;
  Real6 TeamBestBowlValueB;
  Str<70> TeamBestBowlTextB;
  Str<30> TeamBestBowlTextC;
  Str<30> TeamBestBatTextA;
  Real6 TeamBestBatValueA;
  char TeamBestBatMark;  // goes with TeamBestBatValueA
  Real6 TeamBestBatValueB;
  Str<30> TeamBestBatTextB;
  Str<70> TeamBestBatTextC;
  // Player career, part 2 (every slot): bowling and batting totals and the
  // figures derived from them; TimesBattedSecond is the team's, in record 1.
  Real6 OversBowled;
  Real6 WicketsTaken;
  Real6 BowlingExtra;       // the game's own; only cleared here
  Real6 RunsConceded;
  Real6 EconomyRate;     // derived
  Real6 BowlingAverage;  // derived
  Real6 TimesBattedSecond;  // team
  Real6 AtBats;
  Real6 TotalRuns;
  Real6 BattingAverage;  // derived
  Real6 StrikeRate;
  Real6 BallsFaced;      // derived
  Real6 NotOuts;
  // Team history, record 1 only: season and club, the game's own flag and
  // tally (only cleared here), results, the lowest and highest team score
  // (against whom, runs, where, wickets, overs, balls), wins by batting order.
  Str<30> Season;
  Str<30> ClubName;
  char TeamFlag;
  Integer TeamTally;
  Real6 TeamGamesPlayed;
  Integer GamesWon;
  Integer GamesLost;
  Integer GamesTied;
  Str<30> TeamLowAgainst;
  Real6 TeamLowTotal;
  Str<70> TeamLowLocation;
  Real6 TeamLowWickets;
  Real6 TeamLowOvers;
  Integer TeamLowBalls;
  Real6 TeamHighTotal;
  Real6 TeamHighWickets;
  Real6 TeamHighOvers;
  Integer TeamHighBalls;
  Str<70> TeamHighLocation;
  Str<30> TeamHighAgainst;
  Integer TimesWonBattingFirst;
  Integer TimesWonBattingSecond;
  // The record partnership of one wicket, this slot's number, in records 1
  // to 10 (ignored beyond): two numbers, two texts and a mark the game keeps;
  // cleared here to zeros, empty texts and a blank.
  Integer PartnerValueA;
  Integer PartnerValueB;
  Str<30> PartnerTextA;
  Str<30> PartnerTextB;
  char PartnerMark;
  // Player career, part 3 (every slot): catches, stumpings, five-wicket
  // hauls, fifties, hundreds, the batting role; TimesBattedFirst is the
  // team's, in record 1.
  Integer Catches;
  Integer Stumpings;
  Integer FiveWicketBags;
  Integer TimesBattedFirst;  // team
  Integer Fifties;
  Integer Hundreds;
  Str<10> BattingRole;  // "Opener", "Top", "Mid" or "Tail"
  // BBS data of the team, record 1 only: who manages it and when it last
  // played, two texts the game keeps ("[Empty]" on a vacant team), its
  // message file, and whether a complete reset spares it.
  Str<60> Manager;  // upper case; "[Vacant]" when none
  Integer LastPlayed;
  Integer GamesLeftToday;
  Str<30> BbsTextA;
  Str<30> BbsTextB;
  Str<12> MessageFile;
  char NeverDelete;  // 'Y' survives a complete reset
};

inline constexpr std::size_t kTeamRecordSize = 1190;
static_assert(sizeof(TeamRecord) == kTeamRecordSize);
static_assert(alignof(TeamRecord) == 1);

// Raw access for the file layer.
inline const std::uint8_t* RecordBytes(const TeamRecord& r) {
  return reinterpret_cast<const std::uint8_t*>(&r);
}
inline std::uint8_t* RecordBytes(TeamRecord& r) { return reinterpret_cast<std::uint8_t*>(&r); }

// Record `index` (from 0) of a team file's bytes, every byte as it lies there;
// the caller has checked that the bytes hold it whole.
inline TeamRecord RecordAt(std::span<const std::uint8_t> bytes, std::size_t index) {
  TeamRecord r;
  std::memcpy(RecordBytes(r), bytes.data() + index * kTeamRecordSize, kTeamRecordSize);
  return r;
}
// The record's bytes after the ones a team file's bytes already hold.
inline void AppendRecord(std::vector<std::uint8_t>& bytes, const TeamRecord& r) {
  bytes.insert(bytes.end(), RecordBytes(r), RecordBytes(r) + kTeamRecordSize);
}

// The most players a team holds, and the name of a slot that holds none.
inline constexpr int kMaxSquad = 16;
inline constexpr std::string_view kEmptySlotName = "[Empty Slot]";

// A team file's first bytes: at least one whole record, and a SquadSize of
// 0 to 16 in record 1 (at 0 the team is record 1 alone, with no slots).
bool HoldsTeam(std::span<const std::uint8_t> bytes);
