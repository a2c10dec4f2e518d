// A process killed outright (SIGKILL: no handler runs) in the middle of a
// save leaves, once the next run's recovery is done, the file with the old
// bytes or the new ones, never a mix of them, and no journal.
#include <string>

#include "core/journal/dos_files.h"
#include "core/journal/journal.h"
#include "fault_fixture.h"
#include "support/crash_points.h"

namespace fs = std::filesystem;

namespace {

Bytes TeamBytes(std::vector<TeamRecord> records, std::string_view club) {
  WriteTeamFile("MAKE.TMP", std::move(records), club);
  Bytes bytes = ReadBytes("MAKE.TMP");
  fs::remove("MAKE.TMP");
  return bytes;
}

void SaveAsTeam(ScreenState& state, const Bytes& bytes) {
  for (std::size_t i = 0; i < bytes.size() / kTeamRecordSize; ++i)
    state.team.Squad.elements[i] = RecordAt(bytes, i);
  SaveTeam(state.team, state.files, static_cast<int>(bytes.size() / kTeamRecordSize));
}

void SaveAsFile(ScreenState&, const Bytes& bytes) { ReplaceFile(kAlphaFile, bytes); }

class KilledSaveTest : public GameDirTest {
 protected:
  void TearDown() override {
    SetMostBytesPerWrite(0);
    GameDirTest::TearDown();
  }
};

// Killed at each call of the save in turn, its writes handed over a page
// at a time so that a kill lands inside one too.
TEST_F(KilledSaveTest, LeavesTheOldOrTheNewFileNeverAMix) {
  std::vector<TeamRecord> twelvePlayers = AlphaPlayers();
  twelvePlayers.resize(12);
  for (TeamRecord& r : twelvePlayers) r.PlayerName = "Twelve";
  std::vector<TeamRecord> twenty = AlphaPlayers();
  twenty.resize(20, twenty.back());
  struct Case {
    const char* what;
    Bytes old, fresh;  // of different lengths: a cut or an overlap shows too
    void (*save)(ScreenState&, const Bytes&);
  };
  const Case cases[] = {
      {"a sixteen-slot team saved as a twelve-slot one", TeamBytes(AlphaPlayers(), "Sixteen Club"),
       TeamBytes(twelvePlayers, "Twelve Club"), &SaveAsTeam},
      {"a twenty-record file replaced whole", TeamBytes(twenty, "Twenty Club"),
       TeamBytes(twelvePlayers, "Twelve Club"), &SaveAsFile},
  };
  SetMostBytesPerWrite(4096);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TeamFileName = kAlphaFile;
    const auto save = [&] { c.save(state, c.fresh); };
    WriteBytes(kAlphaFile, c.old);
    const int calls = CountCalls(save);
    ASSERT_GT(calls, 8);
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE("killed at call " + std::to_string(n) + " of " + std::to_string(calls));
      WriteBytes(kAlphaFile, c.old);
      ASSERT_TRUE(KilledAtCall(save, n));
      // A killed save leaves its journal: hidden, so no listing or prompt
      // of the utility ever sees it.
      ASSERT_EQ(FindTeamFiles().size(), 1u);
      RecoverJournals();

      const Bytes left = ReadBytes(kAlphaFile);
      ASSERT_TRUE(left == c.old || left == c.fresh)
          << left.size() << " bytes, neither the old file nor the new";
      for (const auto& entry : fs::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string(), kAlphaFile);
    }
  }
}

}  // namespace
