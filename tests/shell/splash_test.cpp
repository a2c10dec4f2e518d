// The title screen: three lines that brighten from dark grey to white over
// eleven half-second waits, then a key wait.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/scripted_console.h"
#include "shell/splash.h"

namespace {

// A console that records the screen at every wait, to see the fade steps
// that a key-driven script cannot.
struct FadeRecorder {
  std::vector<int> delays;
  std::vector<ScreenModel> atDelay;
  std::vector<ScreenModel> atKey;
  std::size_t delaysBeforeKey = 0;

  FadeRecorder() {
    outer = InstallConsoleBackend(ConsoleBackend{
        .readKey =
            [this] {
              atKey.push_back(CurrentScreen());
              delaysBeforeKey = delays.size();
              return int{'x'};
            },
        .delay =
            [this](int ms) {
              delays.push_back(ms);
              atDelay.push_back(CurrentScreen());
            },
        .present = nullptr,
    });
  }
  ~FadeRecorder() { RestoreConsole(std::move(outer)); }
  ConsoleState outer;
};

struct FadeLine {
  int row;
  int column;
};
constexpr FadeLine kTitle{5, 30}, kSubtitle{10, 19}, kCredit{15, 27};

// The line stands at its column in a single colour, or the row is blank
// (colour 0).
void ExpectLine(const ScreenModel& screen, FadeLine line, std::uint8_t colour,
                const std::string& context) {
  SCOPED_TRACE(context + "\n" + ScreenDump(screen));
  const std::string text = RowText(screen, line.row);
  if (colour == 0) {
    EXPECT_EQ(text, "");
    return;
  }
  ASSERT_GT(text.size(), static_cast<std::size_t>(line.column - 1));
  EXPECT_EQ(text.substr(0, line.column - 1), std::string(line.column - 1, ' '));
  EXPECT_NE(text[line.column - 1], ' ');
  for (int x = line.column; x <= static_cast<int>(text.size()); ++x)
    EXPECT_EQ(AttrAt(screen, x, line.row), colour) << "column " << x;
}

}  // namespace

TEST(Splash, LinesFadeInThroughElevenHalfSecondWaitsBeforeTheKeyWait) {
  FadeRecorder console;
  ShowSplash();

  EXPECT_EQ(console.delays, std::vector<int>(11, 500));
  ASSERT_EQ(console.atKey.size(), 1u);
  EXPECT_EQ(console.delaysBeforeKey, 11u);

  // Colours of the title, subtitle and credit line as each wait begins.
  struct Step {
    std::uint8_t title, subtitle, credit;
  };
  const Step steps[] = {
      {0, 0, 0},    {8, 0, 0},    {7, 0, 0},   {15, 0, 0},  {15, 0, 0},  {15, 8, 0},
      {15, 7, 0},   {15, 15, 0},  {15, 15, 0}, {15, 15, 8}, {15, 15, 7},
  };
  ASSERT_EQ(console.atDelay.size(), std::size(steps));
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const std::string context = "wait " + std::to_string(i + 1);
    ExpectLine(console.atDelay[i], kTitle, steps[i].title, context);
    ExpectLine(console.atDelay[i], kSubtitle, steps[i].subtitle, context);
    ExpectLine(console.atDelay[i], kCredit, steps[i].credit, context);
  }
  ExpectLine(console.atKey[0], kCredit, 15, "at the key wait");
}

TEST(Splash, FinalScreenHoldsTheTitlesCreditsAndBottomRow) {
  FadeRecorder console;
  ShowSplash();
  ASSERT_EQ(console.atKey.size(), 1u);
  const ScreenModel& screen = console.atKey[0];
  SCOPED_TRACE(ScreenDump(screen));

  EXPECT_EQ(RowText(screen, 5), std::string(29, ' ') + "Stumpshire");
  EXPECT_EQ(RowText(screen, 10),
            std::string(18, ' ') + "One Day International Cricket Simulation");
  ExpectLine(screen, FadeLine{20, 26}, kWhite, "second credit line");
  // Both texts of the bottom row are written without a line end: nothing
  // scrolls, and the version stands at column 74.
  EXPECT_EQ(RowText(screen, 25), "Maintenance Utility" + std::string(54, ' ') + "V 1.0");
  EXPECT_EQ(AttrAt(screen, 1, 25), kWhite);
  EXPECT_EQ(AttrAt(screen, 74, 25), kWhite);
  for (int row : {1, 2, 3, 4, 6, 9, 11, 14, 16, 19, 21, 24}) EXPECT_EQ(RowText(screen, row), "");
}
