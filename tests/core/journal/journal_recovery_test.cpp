/*
 * Checks how recovery treats a journal left by a failed save when the game has written to the file
 * in between. Each test makes one step of WriteThroughJournal fail through the fault hook, alters
 * the file as the game or a torn write would, then runs RecoverJournals and inspects the contents
 * and usually the notes. Record files are merged field by field, with the game's value kept on a
 * conflict, while a settings text is either finished whole or left as it is. The hook has to be
 * cleared before recovery, or its writes would fail too.
 */
#include "core/journal/journal_recovery.h"

#include <filesystem>
#include <string>

#include "core/files/fault_points.h"
#include "core/journal/journal.h"
#include "core/record/record_fields.h"
#include "core/files/runtime_error.h"
#include "support/game_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRecord = 1190;

class StaleJournalTest : public GameDirTest {
 protected:
  // Clears the hook even when a failed assertion ended the test early, so no fault carries over
  // into the next one.
  void TearDown() override {
    SetFaultHook({});
    GameDirTest::TearDown();
  }
};

// Sets a field of record (0-based) to a 16-bit value, as the game would.
void SetField(Bytes& file, int record, const char* field, std::uint16_t value) {
  const RecordField* f = FindRecordField(field);
  // Leaves only this helper when it fails; the calling test runs on with the bytes unchanged.
  ASSERT_NE(f, nullptr) << field;
  const std::size_t at = static_cast<std::size_t>(record) * kRecord + f->offset;
  // Stored low byte first: 20 becomes 0x14 followed by 0x00, at 1190 times the record number plus
  // the field's offset.
  file[at] = static_cast<std::uint8_t>(value);
  file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Reads the two bytes back in the order SetField wrote them. The field name must exist, since the
// lookup result is used unchecked.
std::uint16_t Field(const Bytes& file, int record, const char* field) {
  const std::size_t at =
      static_cast<std::size_t>(record) * kRecord + FindRecordField(field)->offset;
  return static_cast<std::uint16_t>(file[at] | file[at + 1] << 8);
}

// The failed save's steps that leave a journal behind; the game then
// writes into the file, inside the save's records and outside them.
TEST_F(StaleJournalTest, RecoveryFinishesTheSaveAndKeepsWhatTheGameWroteSince) {
  struct Case {
    const char* step;
    SystemCall call;
  };
  // When the write fails the file still holds the old values; when the length or flush step fails
  // the new ones are already in it. Recovery must reach the same result from either state.
  const Case cases[] = {
      {"file write", SystemCall::Write},
      {"file length", SystemCall::Truncate},
      {"file flush", SystemCall::Flush},
  };
  const Bytes old(3 * kRecord, 0);
  Bytes saved = old;
  SetField(saved, 0, "GamesLeftToday", 3);
  SetField(saved, 1, "GamesPlayed", 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    WriteBytes("A.DAT", old);
    // The fault is on the file and not its journal, so the journal is complete by the time the
    // save fails.
    SetFaultHook(FailCall(c.call, "A.DAT"));
    EXPECT_THROW(WriteThroughJournal(ChangesBetween("A.DAT", old, saved, kRecord)), RuntimeError);
    SetFaultHook({});
    ASSERT_TRUE(fs::exists(".A.DAT.journal"));

    // The game: a field the save left alone in a saved record, and one in
    // a record it did not touch.
    Bytes game = ReadBytes("A.DAT");
    // Shares record 0 with the saved GamesLeftToday, so putting back the whole saved record would
    // wipe it out.
    SetField(game, 0, "LastPlayed", 7);
    SetField(game, 2, "GamesPlayed", 9);
    WriteBytes("A.DAT", game);

    const RecoveryReport report = RecoverJournals();
    const Bytes after = ReadBytes("A.DAT");
    EXPECT_EQ(Field(after, 0, "GamesLeftToday"), 3);
    EXPECT_EQ(Field(after, 1, "GamesPlayed"), 20);
    EXPECT_EQ(Field(after, 0, "LastPlayed"), 7);
    EXPECT_EQ(Field(after, 2, "GamesPlayed"), 9);
    EXPECT_EQ(report.notes,
              std::vector<std::string>{"stumpmaint: finished an interrupted save of A.DAT"});
    EXPECT_FALSE(fs::exists(".A.DAT.journal"));
  }
}

TEST_F(StaleJournalTest, AFieldBothChangedKeepsTheGamesValueAndTheLineSaysSo) {
  const Bytes old(2 * kRecord, 0);
  Bytes saved = old;
  SetField(saved, 0, "GamesLeftToday", 3);
  SetField(saved, 1, "GamesPlayed", 20);
  WriteBytes("A.DAT", old);
  SetFaultHook(FailCall(SystemCall::Write, "A.DAT"));
  EXPECT_THROW(WriteThroughJournal(ChangesBetween("A.DAT", old, saved, kRecord)), RuntimeError);
  SetFaultHook({});
  Bytes game = ReadBytes("A.DAT");
  // The field was 0 before the save, which wanted 3. Finding 5, neither of the two, is how
  // recovery can tell that the game wrote it.
  SetField(game, 0, "GamesLeftToday", 5);
  WriteBytes("A.DAT", game);

  const RecoveryReport report = RecoverJournals();
  const Bytes after = ReadBytes("A.DAT");
  EXPECT_EQ(Field(after, 0, "GamesLeftToday"), 5);
  EXPECT_EQ(Field(after, 1, "GamesPlayed"), 20) << "the rest of the save is finished";
  EXPECT_EQ(report.notes, std::vector<std::string>{"stumpmaint: an interrupted save of A.DAT was "
                                                   "not finished: the file has changed since"});
}

// Torn: each byte the base's or the new value's at its place, as a write
// cut at a page boundary leaves it.
TEST_F(StaleJournalTest, ATornRecordAndATornTextAreFinished) {
  // All 2380 bytes differ between the two versions, so each byte shows which one it came from.
  Bytes old(2 * kRecord, 0x11), saved(2 * kRecord, 0x22);
  WriteBytes("A.DAT", old);
  SetFaultHook(FailCall(SystemCall::Write, "A.DAT"));
  EXPECT_THROW(WriteThroughJournal(ChangesBetween("A.DAT", old, saved, kRecord)), RuntimeError);
  SetFaultHook({});
  Bytes torn = old;
  // Byte 700 lies inside record 0, so that record is part new and part old, and record 1 is wholly
  // old. Comparing whole fields would take the split one for a change by the game.
  std::copy(saved.begin(), saved.begin() + 700, torn.begin());  // cuts a field in two
  WriteBytes("A.DAT", torn);
  RecoverJournals();
  EXPECT_EQ(ReadBytes("A.DAT"), saved);

  // A settings save written but not yet cut: the new text, the old tail.
  const std::string before = "1\r\n2\r\n3\r\n4\r\n", after = "9\r\n2\r\n";
  WriteText("CONFIG.PVL", before);
  SetFaultHook(FailCall(SystemCall::Truncate, "CONFIG.PVL"));
  // The new text has 6 bytes and the old one 12. With the truncation failing, the first 6 are
  // replaced and the last two old lines remain.
  EXPECT_THROW(
      WriteThroughJournal({"CONFIG.PVL", after.size(), {{0, Bytes(after.begin(), after.end())}}}),
      RuntimeError);
  SetFaultHook({});
  EXPECT_EQ(ReadText("CONFIG.PVL"), "9\r\n2\r\n3\r\n4\r\n");
  const RecoveryReport report = RecoverJournals();
  EXPECT_EQ(ReadText("CONFIG.PVL"), after);
  EXPECT_EQ(report.notes,
            std::vector<std::string>{"stumpmaint: finished an interrupted save of CONFIG.PVL"});
}

TEST_F(StaleJournalTest, ASettingsTextTheGameChangedSinceIsNotTouched) {
  // The save changes the second line and the game the first. The two do not overlap, yet they are
  // not merged: the game's text stays whole and the save is dropped.
  const std::string before = "1\r\n2\r\n", after = "1\r\n5\r\n", game = "7\r\n2\r\n";
  WriteText("CONFIG.PVL", before);
  SetFaultHook(FailCall(SystemCall::Write, "CONFIG.PVL"));
  EXPECT_THROW(
      WriteThroughJournal({"CONFIG.PVL", after.size(), {{0, Bytes(after.begin(), after.end())}}}),
      RuntimeError);
  SetFaultHook({});
  WriteText("CONFIG.PVL", game);
  // Reads while the journal is still present; the game's change already rules the journal out, so
  // the file's own text comes back.
  EXPECT_EQ(ReadThroughJournal("CONFIG.PVL"), Bytes(game.begin(), game.end()))
      << "what only reads sees what recovery will leave";
  const RecoveryReport report = RecoverJournals();
  EXPECT_EQ(ReadText("CONFIG.PVL"), game);
  EXPECT_EQ(report.notes, std::vector<std::string>{"stumpmaint: an interrupted save of CONFIG.PVL "
                                                   "was not finished: the file has changed since"});
}

}  // namespace
