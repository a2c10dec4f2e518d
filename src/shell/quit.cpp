#include "shell/quit.h"

#include "console/console.h"
#include "core/team/config.h"

namespace {
constexpr std::string_view kContactAddress = "sysop-tools@stumpshire.invalid";
}

void QuitUtility(ScreenState& state) {
  state.BbsConfig = SaveConfig(state.BbsConfig, state.files);
  TextColor(kWhite);
  ClrScr();
  WriteLn("Thanks for using this product");
  WriteLn();
  WriteLn("Comments and suggestions are very welcome");
  Write("send to ");
  TextColor(kLightRed);
  WriteLn(kContactAddress);
  WriteLn();
  WriteLn();
  WriteLn();
  // No key is read after this, so the screen would never be brought up to
  // date: a wait of nothing does it, and the farewell stays on the terminal.
  Delay(0);
}
