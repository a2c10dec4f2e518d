// A known screen on the real terminal for the end-to-end tests: one key is
// read and its code shown, then any key ends the run.
#include <string>

#include "console/console.h"
#include "console/terminal.h"

int main() {
  TerminalSession terminal;
  ClrScr();
  TextColor(kGreen);
  WriteLn("Console Demo");
  TextColor(kYellow);
  WriteLn("------------");
  TextColor(kRed + kBlink);
  WriteLn("Blinking Warning");
  TextColor(kWhite);
  WriteLn("\xDA\xC4\xBF \xE1 \x01 \x7F");  // box corner, sharp s, smiley, house
  Write("A ");
  TextColor(kYellow);
  Write("yellow");
  TextColor(kWhite);
  WriteLn(" word");
  TextColor(kLightRed);
  WriteLn("Press a key");
  const int key = ReadKey();
  TextColor(kWhite);
  WriteLn("Key " + std::to_string(key));
  WriteLn("Press a key to end");
  ReadKey();
  return 0;
}
