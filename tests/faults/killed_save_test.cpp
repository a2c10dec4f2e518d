// A process killed outright (SIGKILL: no handler runs) in the middle of a
// save leaves, once the next run's recovery is done, the file with the old
// bytes or the new ones, never a mix of them, and no journal.
#include <fstream>
#include <string>

#include "core/dos_files.h"
#include "core/journal.h"
#include "fault_fixture.h"
#include "support/killed_child.h"

namespace fs = std::filesystem;

namespace {

Bytes TeamBytes(std::vector<TeamRecord> records, std::string_view club) {
  WriteTeamFile("MAKE.TMP", std::move(records), club);
  Bytes bytes = ReadBytes("MAKE.TMP");
  fs::remove("MAKE.TMP");
  return bytes;
}

void SaveAsTeam(const Bytes& bytes) {
  for (std::size_t i = 0; i < bytes.size() / kTeamRecordSize; ++i) Squad.elements[i] = RecordAt(bytes, i);
  SaveTeam(static_cast<int>(bytes.size() / kTeamRecordSize));
}

// The whole file in one read: the large case is read thirty times.
Bytes ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes(fs::file_size(path));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void SaveAsFile(const Bytes& bytes) { ReplaceFile(kAlphaFile, bytes); }

// Saves the two contents by turns until killed.
void SaveByTurns(const Bytes& a, const Bytes& b, void (*save)(const Bytes&)) {
  TeamFileName = kAlphaFile;
  for (bool first = false;; first = !first) save(first ? a : b);
}

class KilledSaveTest : public GameDirTest {};

TEST_F(KilledSaveTest, LeavesTheOldOrTheNewFileNeverAMix) {
  std::vector<TeamRecord> twelvePlayers = AlphaPlayers();
  twelvePlayers.resize(12);
  for (TeamRecord& r : twelvePlayers) r.PlayerName = "Twelve";
  struct Case {
    const char* what;
    Bytes old, fresh;  // of different lengths: a cut or an overlap shows too
    void (*save)(const Bytes&);
    int spreadMicros;  // about the time of one save (the checksum of 4 MB is slow)
  };
  const Case cases[] = {
      {"a sixteen-slot team saved as a twelve-slot one", TeamBytes(AlphaPlayers(), "Sixteen Club"),
       TeamBytes(twelvePlayers, "Twelve Club"), &SaveAsTeam, 4000},
      // Large enough that the kill also lands inside one write call.
      {"a large file", Bytes(4 << 20, 0xAA), Bytes(3 << 20, 0x55), &SaveAsFile, 80000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(kAlphaFile, c.old);
    int killedMidSave = 0;
    for (int round = 0; round < 30; ++round) {
      ASSERT_TRUE(KillChildMidway([&c] { SaveByTurns(c.old, c.fresh, c.save); },
                                  std::chrono::microseconds(300 + round * 7919 % c.spreadMicros)))
          << "the saving child ended early";  // the delay spreads the kills over the saves

      // A killed save leaves its journal: hidden, so no listing or prompt
      // of the utility ever sees it.
      ASSERT_EQ(FindTeamFiles().size(), 1u);
      if (fs::exists(JournalName(kAlphaFile))) ++killedMidSave;
      RecoverJournals();

      const Bytes left = ReadWhole(kAlphaFile);
      ASSERT_TRUE(left == c.old || left == c.fresh)
          << "round " << round << ": " << left.size() << " bytes, neither the old file nor the new";
      for (const auto& entry : fs::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string(), kAlphaFile);
    }
    EXPECT_GT(killedMidSave, 0) << "no kill landed inside a save, so nothing was shown";
  }
}

}  // namespace
