// The terminal writer on every terminal type the program meets, checked by
// what an emulator shows after its bytes, screen after screen.
#include "console/terminal_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "console/terminal.h"
#include "emulated_terminal.h"

namespace {

void Put(ScreenModel& screen, int x, int y, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size() && x + static_cast<int>(i) <= kScreenWidth; ++i)
    screen.cells[y - 1][x - 1 + i] = Cell{static_cast<std::uint8_t>(text[i]), attr};
}

// A team listing as the program shows it: a title, rows of teams in their
// colours, box lines from code page 437, and a prompt with a typed name.
ScreenModel Listing() {
  ScreenModel screen;
  Put(screen, 30, 1, "Team files", kWhite);
  Put(screen, 1, 2, std::string(80, '\xc4'), kDarkGray);
  const char* clubs[] = {"Stumpshire Badgers", "Little Wicket CC", "Googly Rovers",
                         "Silly Point XI"};
  for (int row = 0; row < 20; ++row) {
    const std::string number = std::to_string(row + 1);
    Put(screen, 2, 3 + row, number, kLightCyan);
    Put(screen, 6, 3 + row, clubs[row % 4], static_cast<std::uint8_t>(1 + row % 15));
    Put(screen, 40, 3 + row, "TEAM" + number + ".DAT", kLightGray);
    Put(screen, 60, 3 + row, "\xfe played 12", row % 5 == 0 ? kYellow | kBlink : kGreen);
  }
  Put(screen, 1, 24, "Which team file? ", kYellow);
  Put(screen, 18, 24, "TEAM.DA", kWhite);
  screen.cursorX = 25;
  screen.cursorY = 24;
  return screen;
}

// A screen that shares nothing with the listing, its bottom row to the very
// last cell.
ScreenModel Menu() {
  ScreenModel screen;
  for (int y = 1; y <= kScreenHeight; ++y)
    for (int x = 1; x <= kScreenWidth; ++x)
      screen.cells[y - 1][x - 1] = Cell{static_cast<std::uint8_t>('a' + (x * 7 + y) % 26),
                                        static_cast<std::uint8_t>((x + y) % 16)};
  Put(screen, 20, 12, "   Main Menu   ", kLightRed);
  screen.cursorX = 80;
  screen.cursorY = 25;
  return screen;
}

struct Edit {
  const char* name;
  std::function<ScreenModel()> before;  // empty: the terminal starts unknown
  std::function<void(ScreenModel&)> change;
};

const Edit kEdits[] = {
    {"first paint", nullptr, [](ScreenModel& s) { s = Listing(); }},
    {"a typed character", Listing,
     [](ScreenModel& s) {
       Put(s, 25, 24, "T", kWhite);
       s.cursorX = 26;
     }},
    {"a backspace", Listing,
     [](ScreenModel& s) {
       Put(s, 24, 24, " ", kWhite);
       s.cursorX = 24;
     }},
    {"a row change", Listing,
     [](ScreenModel& s) {
       for (auto& cell : s.cells[9]) cell = Cell{};
       Put(s, 6, 10, "Renamed Club", kLightMagenta);
     }},
    {"a colour change, bright to dark and blink off", Listing,
     [](ScreenModel& s) {
       for (auto& row : s.cells)
         for (auto& cell : row) cell.attr = cell.attr & kBlink ? kBrown : cell.attr ^ 8;
     }},
    {"a whole-screen change", Listing, [](ScreenModel& s) { s = Menu(); }},
    {"the listing after another screen", Menu, [](ScreenModel& s) { s = Listing(); }},
    {"the bottom row's last cell", Listing,
     [](ScreenModel& s) {
       Put(s, 70, 25, "V 1.0     ", kWhite);
       Put(s, 80, 25, "x", kLightGreen);
       s.cursorX = 1;
       s.cursorY = 1;
     }},
    {"the same screen again", Listing, [](ScreenModel&) {}},
};

class TerminalWriterTest : public ::testing::TestWithParam<TerminalType> {
 protected:
  static const TerminalCapabilities& Caps(const char* type) {
    static std::map<std::string, TerminalCapabilities> loaded;
    auto it = loaded.find(type);
    if (it == loaded.end()) it = loaded.emplace(type, LoadTerminalCapabilities(type)).first;
    return it->second;
  }
};

TEST_P(TerminalWriterTest, TheEmulatorShowsEveryScreenOfEachEdit) {
  const TerminalType type = GetParam();
  const TerminalCapabilities& caps = Caps(type.name);
  for (const Edit& edit : kEdits) {
    SCOPED_TRACE(edit.name);
    EmulatedTerminal terminal(TerminalSize{});
    ShownScreen shown;
    ScreenModel screen;
    if (edit.before) {
      screen = edit.before();
      TerminalUpdate first = WriteScreen(caps, {}, shown, screen);
      terminal.Feed(first.bytes);
      ASSERT_EQ(terminal.Differences(type, screen), "");
      shown = first.shown;
    }
    edit.change(screen);
    const TerminalUpdate update = WriteScreen(caps, {}, shown, screen);
    terminal.Feed(update.bytes);
    EXPECT_EQ(terminal.Differences(type, screen), "");
    // What the writer believes is on the terminal is what is there: nothing
    // is sent for the same screen once more.
    EXPECT_EQ(WriteScreen(caps, {}, update.shown, screen).bytes, "");
  }
}

// A typed character costs the character and a move at most, not a repaint.
TEST_P(TerminalWriterTest, ATypedCharacterSendsLittle) {
  const TerminalCapabilities& caps = Caps(GetParam().name);
  ScreenModel screen = Listing();
  const ShownScreen shown = WriteScreen(caps, {}, {}, screen).shown;
  Put(screen, 25, 24, "T", kWhite);
  screen.cursorX = 26;
  EXPECT_LE(WriteScreen(caps, {}, shown, screen).bytes.size(), 12u);
}

// On a terminal too small for the screen, a notice in its place, once; on
// one larger, the screen in its top left corner.
TEST_P(TerminalWriterTest, TerminalsOfOtherSizes) {
  const TerminalType type = GetParam();
  const TerminalCapabilities& caps = Caps(type.name);
  {
    const TerminalSize small{kScreenHeight - 1, kScreenWidth};
    EmulatedTerminal terminal(small);
    const TerminalUpdate notice = WriteScreen(caps, small, {}, Listing());
    terminal.Feed(notice.bytes);
    EXPECT_EQ(terminal.RowText(0).substr(0, std::string_view(kTooSmallNotice).size()),
              kTooSmallNotice);
    EXPECT_EQ(WriteScreen(caps, small, notice.shown, Menu()).bytes, "");
  }
  const TerminalSize large{kScreenHeight + 3, kScreenWidth + 10};
  EmulatedTerminal terminal(large);
  const TerminalUpdate first = WriteScreen(caps, large, {}, Listing());
  terminal.Feed(first.bytes);
  const TerminalUpdate second = WriteScreen(caps, large, first.shown, Menu());
  terminal.Feed(second.bytes);
  EXPECT_EQ(terminal.Differences(type, Menu()), "");
  for (int row = 0; row < large.rows; ++row)
    EXPECT_EQ(terminal.RowText(row).substr(row < kScreenHeight ? kScreenWidth : 0),
              std::string(row < kScreenHeight ? 10 : kScreenWidth + 10, ' '))
        << "row " << row + 1;
}

INSTANTIATE_TEST_SUITE_P(EveryType, TerminalWriterTest, ::testing::ValuesIn(kTerminalTypes),
                         [](const auto& param) {
                           std::string name = param.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
