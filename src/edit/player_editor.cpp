#include "edit/player_editor.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "console/console.h"
#include "console/input.h"
#include "core/text/number_format.h"
#include "core/record/derived_figures.h"
#include "core/record/player_style.h"
#include "core/team/team_file.h"
#include "screens/player_questions.h"
#include "screens/screen_parts.h"

namespace {

constexpr int kPromptRow = 24;
constexpr int kRightColumn = 40;

std::string Whole(std::int16_t value) { return FormatInt(value); }
std::string Count(double value) { return FormatReal(value); }

// Right-column entries clear their row from column 40 first, which is what
// cuts a long name on row 6.
void RightEntry(int row, std::string_view text) {
  GotoXY(kRightColumn, row);
  ClrEol();
  Write(text);
}

void RightValue(int row, std::string_view text) {
  GotoXY(kRightColumn, row);
  ClrEol();
  TextColor(kYellow);
  Write("  ");
  Write(text);
  TextColor(kWhite);
}

// Section headings share the key prompt's light red.
void WriteHeading(std::string_view heading) { WriteKeyPrompt(heading); }

// Rows 15 to 22 of a Bowler or All Rounder; the two styles' labels differ by
// the blank after the colon.
void DrawBowlingBlock(const TeamRecord& p) {
  const bool allRounder = p.Style == 4;
  WriteHeading("Bowling");
  WriteLn((allRounder ? "[I] Type : " : "[I] Type :") + p.BowlingType.String());
  WriteLn((allRounder ? "[J] Total Overs Bowled : " : "[J] Total Overs Bowled :") +
          Count(p.OversBowled));
  WriteLn("[K] Total Wickets : " + Count(p.WicketsTaken));
  WriteLn("[L] Runs Conceeded : " + Count(p.RunsConceded));
  WriteLn("[M] Best Bowl : " + FormatReal(p.BestBowlWickets, 3) + "/" +
          FormatReal(p.BestBowlRuns, 3));
  RightEntry(16, "[6] Location of best bowl :");
  RightValue(17, p.BestBowlLocation);
  RightEntry(18, "[7] Best Bowl against     :");
  RightValue(19, p.BestBowlAgainst);
  RightEntry(20, "[8] Five wicket bags : " + Whole(p.FiveWicketBags));
  GotoXY(1, 22);
  Write("[Q] Quit");
}

// The right column goes last, so a long location wraps over the start of
// the row below it.
void DrawPage(const TeamRecord& p, int slot) {
  TextColor(kWhite);
  ClrScr();
  WriteLn();
  WriteTitle("Editing Individual Statistics");
  WriteLn();
  WriteHeading("Batting");
  WriteLn("[A] Player " + std::to_string(slot) + " Name : " + p.PlayerName.String());
  WriteLn("[B] Total Games Played : " + Whole(p.GamesPlayed));
  WriteLn("[C] Player Style : " + std::string(StyleLabel(p.Style)));
  WriteLn("[D] Total At Bats : " + Count(p.AtBats));
  WriteLn("[E] Total Not Outs : " + Count(p.NotOuts));
  WriteLn("[F] Total Runs : " + Count(p.TotalRuns));
  WriteLn("[G] Strike Rate : " + FormatReal(p.StrikeRate, 0, 2));
  WriteLn("[H] Highest Score : " + FormatReal(p.HighScore, 3) + p.HighScoreNotOut);
  WriteLn();
  if (IsBowlingStyle(p.Style)) {
    DrawBowlingBlock(p);
  } else {
    WriteLn();
    Write("[Q] Quit");
  }
  RightEntry(4, "[X] Batting Role : " + p.BattingRole.String());
  RightEntry(6, "[1] Location of highest score : ");
  RightValue(7, p.HighScoreLocation);
  RightEntry(8, "[2] Highest score against     :");
  RightValue(9, p.HighScoreAgainst);
  RightEntry(10, "[3] 50's     : " + Whole(p.Fifties));
  RightEntry(11, "[4] 100's    : " + Whole(p.Hundreds));
  RightEntry(12, "[W] Catches  : " + Whole(p.Catches));
  if (IsKeeperStyle(p.Style)) RightEntry(13, "[S] Stumpings: " + Whole(p.Stumpings));
}

void AskHighScore(TeamRecord& p) {
  p.HighScore = AskRealAt(kPromptRow, kHighScorePrompt);
  p.HighScoreNotOut = p.NotOuts > 0 && AskHighScoreNotOutAt(kPromptRow) ? '*' : ' ';
  ClearRow(kPromptRow);
}

// The entries that are one prompt and one field; a text keeps as many
// characters as its field holds.
using PlayerField = std::variant<Real6 TeamRecord::*, Integer TeamRecord::*, Str<25> TeamRecord::*,
                                 Str<30> TeamRecord::*, Str<70> TeamRecord::*>;
enum class Offered { Always, ToBowlers, ToKeepers };
struct Entry {
  char key;
  Offered to;
  std::string_view prompt;
  PlayerField field;
};

// Before the style's step, so they see Style as the pass began.
constexpr Entry kBeforeStyle[] = {
    {'6', Offered::ToBowlers, "New Location : ", &TeamRecord::BestBowlLocation},
    {'7', Offered::ToBowlers, "New Opposition : ", &TeamRecord::BestBowlAgainst},
    {'8', Offered::ToBowlers, "Total Five Wicket Bags : ", &TeamRecord::FiveWicketBags},
    {'1', Offered::Always, "New Location : ", &TeamRecord::HighScoreLocation},
    {'2', Offered::Always, "New Oppostion : ", &TeamRecord::HighScoreAgainst},
    {'3', Offered::Always, "Total 50's : ", &TeamRecord::Fifties},
    {'4', Offered::Always, "Total 100's : ", &TeamRecord::Hundreds},
    {'W', Offered::Always, "New Catches : ", &TeamRecord::Catches},
    {'S', Offered::ToKeepers, "Total Stumpings : ", &TeamRecord::Stumpings},
    {'A', Offered::Always, "New Name : ", &TeamRecord::PlayerName},
    {'B', Offered::Always, kGamesPlayedPrompt, &TeamRecord::GamesPlayed},
};
// After the bowling fields, before the prompt row is cleared.
constexpr Entry kAfterBowling[] = {
    {'D', Offered::Always, kAtBatsPrompt, &TeamRecord::AtBats},
    {'E', Offered::Always, kNotOutsPrompt, &TeamRecord::NotOuts},
    {'F', Offered::Always, kTotalRunsPrompt, &TeamRecord::TotalRuns},
};

void Ask(TeamRecord& p, const Entry& e) {
  std::visit(
      [&](auto field) {
        using Value = std::remove_reference_t<decltype(p.*field)>;
        if constexpr (std::is_same_v<Value, Real6>) {
          p.*field = AskRealAt(kPromptRow, e.prompt);
        } else if constexpr (std::is_same_v<Value, Integer>) {
          p.*field = AskIntegerAt(kPromptRow, e.prompt);
        } else {
          p.*field = AskTextAt(kPromptRow, e.prompt, Value::kCapacity);
        }
      },
      e.field);
}

void AskEntries(int key, TeamRecord& p, std::span<const Entry> entries) {
  for (const Entry& e : entries) {
    if (e.key != key) continue;
    if (e.to == Offered::ToBowlers && !IsBowlingStyle(p.Style)) continue;
    if (e.to == Offered::ToKeepers && !IsKeeperStyle(p.Style)) continue;
    Ask(p, e);
  }
}

// One pass of the key steps, in their fixed order; the style tests read
// Style as it is at each step, so a C in this pass governs what follows it.
void ApplyKey(int key, TeamRecord& p) {
  const int row = kPromptRow;
  if (key == 'X')
    p.BattingRole = AskBattingRoleAt(row);
  AskEntries(key, p, kBeforeStyle);
  if (key == 'C')
    p.Style = AskStyleAt(row, "New style, [1] Batsman [2] Bowler [3] W-Keeper [4] All Rounder: ");
  // Keys above 255 (arrows and the like) must not alias a letter.
  if (IsBowlingStyle(p.Style))
    EditBowlingField(key <= 255 ? static_cast<char>(key) : '\0', row, p);
  AskEntries(key, p, kAfterBowling);
  ClearRow(row);
  if (key == 'G') p.StrikeRate = AskRealAt(row, kStrikeRatePrompt);
  // The average depends only on D, E and F and the balls faced also on G,
  // so one full recompute after G leaves both as the two separate steps would.
  RecomputeBatting(p);
  if (key == 'H') AskHighScore(p);
}

}  // namespace

void EditBowlingField(char key, int row, TeamRecord& p) {
  if (key == 'I')
    p.BowlingType = AskBowlingTypeAt(row);
  if (key == 'J') p.OversBowled = AskRealAt(row, kOversPrompt);
  if (key == 'K') p.WicketsTaken = AskRealAt(row, kWicketsPrompt);
  if (key == 'L') p.RunsConceded = AskRealAt(row, kRunsConcededPrompt);
  RecomputeBowling(p);
  if (key == 'M') {
    p.BestBowlRuns = AskRealAt(row, kBestRunsPrompt);
    p.BestBowlWickets = AskRealAt(row, kBestWicketsPrompt);
    ClearRow(row);
  }
}

void EditPlayer(TeamRecord& player, int slot) {
  for (;;) {
    DrawPage(player, slot);
    const int key = ReadMenuKey();
    ApplyKey(key, player);
    if (key == 'Q') return;
  }
}
