/*
 * Runs the sysop's settings menu and the game length screens below it. EditBoardSettings loops
 * over draw, key and action, redrawing from state.BbsConfig on each pass until the key is Q. The
 * work behind each choice is done by setters and a reset declared elsewhere; the code here draws,
 * prompts and routes keys. Game mode has no variable of its own: whether the championship file
 * exists decides which screen EditGameLength shows.
 */
#include "admin/board_settings.h"

#include <string>

#include "admin/board_values.h"
#include "admin/championship_file.h"
#include "admin/game_reset.h"
#include "console/console.h"
#include "console/input.h"
#include "core/team/config.h"
#include "core/journal/dos_files.h"
#include "screens/screen_parts.h"

namespace {

void DrawSettingsMenu(const BbsConfigValues& BbsConfig) {
  ClrScr();
  WriteTitle("Setup BBS Configuration");
  WriteLn();
  WriteLn("[1] Name of your BBS  : " + BbsConfig.BbsName);
  WriteLn("[2] Max games per day : " + std::to_string(BbsConfig.MaxGamesPerDay));
  WriteLn("[3] Grace period      : " + std::to_string(BbsConfig.GracePeriod));
  WriteLn("[4] Toggle game length options");
  WriteLn();
  WriteLn("[R] Reset the game");
  WriteLn();
  WriteLn("[Q] Quit");
  WriteLn();
}

// A length typed after a prompt; an invalid entry is simply read again on
// the next row.
std::int16_t AskLength(int row, std::string_view prompt) {
  PromptAt(row, prompt);
  return InputIntegerUntil();
}

// A setting's value in light red, the text after it white again.
void WriteValue(std::string_view value) {
  TextColor(kLightRed);
  Write(value);
  TextColor(kWhite);
}

// Leaves clearing the screen to the caller, as DrawChampionshipMode does.
void DrawNormalMode() {
  WriteTitle("Game Length Options");
  WriteLn();
  Write("Game mode : ");
  WriteValue("Normal");
  WriteLn();
  WriteLn();
  WriteLn("In normal game mode, the game will run continously with");
  WriteLn("teams accumulating points as normal");
  WriteLn();
  WriteLn("[T] Toggle mode");
  WriteLn();
  WriteLn("[D] Done");
  WriteLn();
}

void DrawChampionshipMode(const ChampionshipFile& file) {
  WriteTitle("Game Length Options");
  WriteLn();
  Write("Game mode : ");
  WriteValue("Championship      ");
  Write("Length : ");
  WriteValue(std::to_string(file.ChampionshipLength) + " Days");
  WriteLn();
  WriteLn();
  WriteLn("After the set amount days, the team with the highest amount");
  WriteLn("of points will be awarded with the championship title, then");
  WriteLn("all points will be reset back to zero for a new championship");
  WriteLn("battle for points to begin");
  WriteLn();
  WriteLn("[T] Toggle mode");
  WriteLn("[C] Change championship length");
  WriteLn();
  WriteLn("[D] Done");
  WriteLn();
}

}  // namespace

// Returns the last menu key read, which the settings loop goes on to test. From normal mode, T
// does not return: it falls through to the championship screen, so two keys are read and the
// second is the result.
int EditGameLength(const ScreenState& state) {
  ClrScr();
  if (!FileExists(kChampionshipFileName)) {
    DrawNormalMode();
    const int key = ReadMenuKey();
    // Any key but T leaves the mode as it is, so D needs no test of its own.
    if (key != 'T') return key;
    PromptAt(13, "Game now set to championship mode");
    WaitAnyKey();
    const std::int16_t length = AskLength(14, "Length (days) of championship competition : ");
    SetChampionshipMode(length, state.BbsConfig, state.files);
  }

  // Read only after the switch above, so the screen shows the length held in the file rather than
  // the number just typed.
  const ChampionshipFile file = ReadChampionshipFile();
  ClrScr();
  DrawChampionshipMode(file);
  const int key = ReadMenuKey();
  if (key == 'T') {
    SetNormalMode();
    PromptAt(16, "Game now set to normal mode");
    WaitAnyKey();
  } else if (key == 'C') {
    const std::int16_t length = AskLength(16, "New length (days) : ");
    SetChampionshipMode(length, state.BbsConfig, state.files);
  }
  return key;
}

void EditBoardSettings(ScreenState& state) {
  BbsConfigValues& BbsConfig = state.BbsConfig;
  for (;;) {
    DrawSettingsMenu(BbsConfig);
    // One key value runs through every test: the reset's answer and the game
    // length screen's last key act as menu keys too.
    int key = ReadMenuKey();
    // The order of the tests matters: a reset that returns '1' goes straight on to the name
    // prompt, while one that returns 'R' does not reset again.
    if (key == 'R') key = ResetWholeGame(state);
    if (key == '1') SetBbsName(BbsConfig, AskTextAt(12, "Enter BBS Name : ", 255));
    if (key == '2')
      SetMaxGamesPerDay(BbsConfig,
                        AskIntegerAt(12, "Set maximum games allowed per day for players "));
    if (key == '3')
      SetGracePeriod(BbsConfig, AskIntegerAt(12, "Delete players after how many inactive days "));
    // Only the Q test follows, so Q on the game length screen closes this menu too, while D, T or
    // C just brings a redraw.
    if (key == '4') key = EditGameLength(state);
    if (key == 'Q') return;
  }
}
