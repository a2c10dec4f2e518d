#include "shell/splash.h"

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/input.h"

namespace {

constexpr int kFadeStepMs = 500;

// Writes the line three times over, dark grey to white, with a wait before
// each pass so the sysop sees it brighten.
void FadeIn(int x, int y, std::string_view text) {
  for (const std::uint8_t colour : {kDarkGray, kLightGray, kWhite}) {
    TextColor(colour);
    Delay(kFadeStepMs);
    GotoXY(x, y);
    ClrEol();
    WriteLn(text);
  }
}

}  // namespace

void ShowSplash() {
  ClrScr();
  FadeIn(30, 5, "Stumpshire");
  Delay(kFadeStepMs);
  FadeIn(19, 10, "One Day International Cricket Simulation");
  Delay(kFadeStepMs);
  FadeIn(27, 15, "A game for bulletin boards");
  TextColor(kWhite);
  GotoXY(26, 20);
  WriteLn("Team files kept by the sysop");
  GotoXY(1, 25);
  ClrEol();
  Write("Maintenance Utility");
  GotoXY(74, 25);
  ClrEol();
  Write("V 1.0");
  WaitAnyKey();
}
