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

#include "core/dos_text.h"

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
// records 1 to 10 one record partnership each.
struct TeamRecord {
  // Player career, part 1.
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
  // Team's best individual bowling and batting, kept for the game.
  Str<30> TeamBestBowlTextA;
  Real6 TeamBestBowlValueA;
  Real6 TeamBestBowlValueB;
  Str<70> TeamBestBowlTextB;
  Str<30> TeamBestBowlTextC;
  Str<30> TeamBestBatTextA;
  Real6 TeamBestBatValueA;
  char TeamBestBatMark;
  Real6 TeamBestBatValueB;
  Str<30> TeamBestBatTextB;
  Str<70> TeamBestBatTextC;
  // Player career, part 2.
  Real6 OversBowled;
  Real6 WicketsTaken;
  Real6 BowlingExtra;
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
  // Team history.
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
  // Record partnership of this slot (records 1 to 10).
  Integer PartnerValueA;
  Integer PartnerValueB;
  Str<30> PartnerTextA;
  Str<30> PartnerTextB;
  char PartnerMark;
  // Player career, part 3.
  Integer Catches;
  Integer Stumpings;
  Integer FiveWicketBags;
  Integer TimesBattedFirst;  // team
  Integer Fifties;
  Integer Hundreds;
  Str<10> BattingRole;  // "Opener", "Top", "Mid" or "Tail"
  // BBS data of the team.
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
