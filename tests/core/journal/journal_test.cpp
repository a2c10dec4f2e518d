/*
 * Exercises saving by journal: a save is described as a new length plus extents, encoded into a
 * file named after its target with a leading dot and .journal at the end, and then written over
 * the target in place. The tests lay journals by hand, fail or kill a save at its system calls,
 * and check what RecoverJournals and ReadThroughJournal make of what is left. File names are
 * relative, so the fixture tests work in the current directory. The fault hook and the write size
 * limit stay in force until reset, which the fixture does after each test.
 */
#include "core/journal/journal.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/files/fault_points.h"
#include "core/files/runtime_error.h"
#include "support/game_dir.h"
#include "core/record/record_fields.h"
#include "support/crash_points.h"

namespace fs = std::filesystem;

namespace {

// Length of one team record in bytes. The layout tests put its last field, one byte long, at
// offset 1189.
constexpr std::size_t kRecord = 1190;

// Whole records of one repeated byte: 2 records give 2380 bytes, and the value shows which version
// a stretch of a file came from.
Bytes Filled(std::size_t records, std::uint8_t value) { return Bytes(records * kRecord, value); }

// Looks in the current directory, not below it, and goes by the ending alone, so the journal of
// whichever file counts. An empty result after a save or a recovery means nothing is left pending.
std::vector<std::string> JournalsLeft() {
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator("."))
    if (entry.path().filename().string().ends_with(".journal"))
      left.push_back(entry.path().filename().string());
  return left;
}

class JournalTest : public GameDirTest {
 protected:
  // Both settings outlive the test body that made them, and a failed ASSERT returns before the
  // body can undo them. They are cleared ahead of the base class's TearDown so that nothing it
  // does meets an injected fault.
  void TearDown() override {
    SetFaultHook({});
    SetMostBytesPerWrite(0);
    GameDirTest::TearDown();
  }
};

TEST(JournalFormatTest, DecodesWhatItEncodedAndNothingTornOrAltered) {
  // The extents cover bytes 0 to 9 and 1190 to 2379 of a file of 3000. A journal holds only the
  // stretches to be written, so gaps between and after them are valid.
  const JournalWrite write{"TEAM1.DAT", 3000, {{0, Bytes(10, 1)}, {1190, Bytes(1190, 2)}}};
  const Bytes encoded = EncodeJournal(write);
  const std::optional<JournalWrite> back = DecodeJournal(encoded);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fileName, "TEAM1.DAT");
  EXPECT_EQ(back->newLength, 3000u);
  ASSERT_EQ(back->extents.size(), 2u);
  EXPECT_EQ(back->extents[1].offset, 1190u);
  EXPECT_EQ(back->extents[1].bytes, Bytes(1190, 2));

  // Starts with the empty prefix. The odd step moves the cuts across header and data without
  // trying each length.
  for (std::size_t cut = 0; cut < encoded.size(); cut += 7)
    EXPECT_FALSE(DecodeJournal(std::span(encoded).first(cut))) << "cut at " << cut;
  // One flipped bit must be enough for a refusal, whether it falls at the front, in the middle or
  // in the last byte.
  for (const std::size_t at : {std::size_t{0}, std::size_t{9}, std::size_t{20}, encoded.size() / 2,
                               encoded.size() - 1}) {
    Bytes altered = encoded;
    altered[at] ^= 0x40;
    EXPECT_FALSE(DecodeJournal(altered)) << "byte " << at << " altered";
  }
  // Whole and checksummed, but writing past the length it sets.
  EXPECT_FALSE(DecodeJournal(EncodeJournal({"A.DAT", 5, {{4, Bytes(2, 0)}}})));
}

// Replayed: a whole journal of its own file. Removed unused: one cut short,
// one of a file that is gone. Left alone and named: any other of ours.
// Never touched: what is not ours by name or magic.
TEST_F(JournalTest, RecoveryUsesOnlyAWholeJournalOfItsOwnFileAndLeavesTheRestAlone) {
  // The new file is one record shorter, so a replay has to cut A.DAT from 2380 bytes to 1190 as
  // well as overwrite it.
  const Bytes old = Filled(2, 0x11), fresh = Filled(1, 0x22);
  // The first three fates each put one entry in their own list of the report; Untouched puts none
  // in any of them.
  enum Fate { Replayed, Removed, LeftAlone, Untouched };
  struct Case {
    const char* what;
    const char* journal;
    std::function<void()> lay;  // beside A.DAT holding old
    Fate fate;
    const char* note;  // the line on stderr, "" for none
  };
  // Encodes a save of fresh over old under whatever name is passed, so a case can pair a whole
  // journal with a name that recovery must not accept.
  const auto of = [&](const std::string& name) {
    return EncodeJournal(WithBase(WholeFileWrite(name, fresh), old));
  };
  const Bytes good = of("A.DAT");
  // Unlike the torn case, the length stays right here, so the altered content has to give the
  // journal away.
  Bytes badSum = good;
  badSum[40] ^= 1;
  // The eighth byte tells the formats apart: with L there the journal is recognised as one of the
  // first format and kept, not removed as damaged.
  Bytes firstFormat = good;
  firstFormat[7] = 'L';
  // Copies the bytes into the closure, because it runs later, in the loop, when a temporary such
  // as of("GONE.DAT") is gone. The closures that capture by reference use locals that live until
  // the test ends.
  const auto lay = [](const char* name, const Bytes& bytes) {
    return [name, bytes] { WriteBytes(name, bytes); };
  };
  const Case cases[] = {
      {"a whole journal", ".A.DAT.journal", lay(".A.DAT.journal", good), Replayed,
       "stumpmaint: finished an interrupted save of A.DAT"},
      {"a torn journal", ".A.DAT.journal",
       lay(".A.DAT.journal", Bytes(good.begin(), good.begin() + 900)), Removed, ""},
      {"a checksum that fails", ".A.DAT.journal", lay(".A.DAT.journal", badSum), Removed, ""},
      {"an empty journal", ".A.DAT.journal", lay(".A.DAT.journal", {}), Removed, ""},
      {"a journal naming a missing file", ".GONE.DAT.journal",
       lay(".GONE.DAT.journal", of("GONE.DAT")), Removed, ""},
      {"a journal naming another file", ".B.DAT.journal",
       [&] {
         // The journal is whole and both files exist, but it lies under the name for B.DAT and
         // names A.DAT. Neither file may change.
         WriteBytes(".B.DAT.journal", good);
         WriteBytes("B.DAT", old);
       },
       LeftAlone, "stumpmaint: left .B.DAT.journal alone: it names another file"},
      {"a journal naming a path", ".A.DAT.journal",
       [&] {
         // The named file exists, so what stops the replay is that the name inside is not the one
         // the journal's own file name stands for.
         fs::create_directory("sub");
         WriteBytes("sub/A.DAT", old);
         WriteBytes(".A.DAT.journal", of("sub/A.DAT"));
       },
       LeftAlone, "stumpmaint: left .A.DAT.journal alone: it names another file"},
      {"a journal naming a symbolic link", ".LINK.DAT.journal",
       [&] {
         // Following the link would put fresh into A.DAT, which the check that A.DAT still holds
         // old would catch.
         fs::create_symlink("A.DAT", "LINK.DAT");
         WriteBytes(".LINK.DAT.journal", of("LINK.DAT"));
       },
       LeftAlone, "stumpmaint: left .LINK.DAT.journal alone: LINK.DAT cannot be written"},
      {"a journal naming a directory", ".DIR.DAT.journal",
       [&] {
         fs::create_directory("DIR.DAT");
         WriteBytes(".DIR.DAT.journal", of("DIR.DAT"));
       },
       LeftAlone, "stumpmaint: left .DIR.DAT.journal alone: DIR.DAT cannot be written"},
      {"a journal of the first format", ".A.DAT.journal", lay(".A.DAT.journal", firstFormat),
       LeftAlone,
       "stumpmaint: left .A.DAT.journal alone: it is of the first journal format, which "
       "recovery cannot check against the game's writes (see the README)"},
      {"a journal with two links", ".A.DAT.journal",
       [&] {
         // The content is the same as in the replayed case; the second link alone decides.
         WriteBytes(".A.DAT.journal", good);
         fs::create_hard_link(".A.DAT.journal", "KEEP");
       },
       LeftAlone,
       "stumpmaint: left .A.DAT.journal alone: it is not an ordinary file of one link that "
       "belongs to this user"},
      {"a journal that is a symbolic link", ".A.DAT.journal",
       [&] {
         WriteBytes("KEEP", good);
         fs::create_symlink("KEEP", ".A.DAT.journal");
       },
       LeftAlone, "stumpmaint: left .A.DAT.journal alone: it is not an ordinary file"},
      {"a journal whose length is forged", ".A.DAT.journal",
       [&] {
         // The length is changed before encoding, so the checksum agrees with it and the length
         // has to be judged on its own.
         JournalWrite forged = WithBase(WholeFileWrite("A.DAT", fresh), old);
         forged.newLength = std::uint64_t{1} << 62;
         WriteBytes(".A.DAT.journal", EncodeJournal(forged));
       },
       LeftAlone, "stumpmaint: left .A.DAT.journal alone: its lengths are not those of a save of A.DAT"},
      {"a journal naming no DOS name", ".toolongname.DAT.journal",
       [&] {
         // The base name has eleven characters where DOS allows eight, so the journal does not
         // count as ours, although it is whole and its file exists.
         WriteBytes("toolongname.DAT", old);
         WriteBytes(".toolongname.DAT.journal", of("toolongname.DAT"));
       },
       Untouched, ""},
      {"an empty file under our name with a second link", ".A.DAT.journal",
       [&] {
         // With one link an empty journal is removed, as in the case further up; the second link
         // turns that into hands off.
         WriteBytes(".A.DAT.journal", {});
         fs::create_hard_link(".A.DAT.journal", "KEEP");
       },
       Untouched, ""},
      {"another program's file", ".sysop-notes.journal", lay(".sysop-notes.journal", Bytes(50, 'x')),
       Untouched, ""},
      {"no magic under our name", ".A.DAT.journal", lay(".A.DAT.journal", Bytes(50, 'x')),
       Untouched, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    WriteBytes("A.DAT", old);
    c.lay();
    // Read before recovery, to show that a kept journal is the same byte for byte. For a symbolic
    // link it stays empty and the comparison below is skipped.
    const Bytes journalBefore = fs::is_symlink(c.journal) ? Bytes() : ReadBytes(c.journal);
    const RecoveryReport report = RecoverJournals();
    EXPECT_EQ(ReadBytes("A.DAT"), c.fate == Replayed ? fresh : old);
    EXPECT_EQ(report.replayed.size(), c.fate == Replayed ? 1u : 0u);
    EXPECT_EQ(report.discarded.size(), c.fate == Removed ? 1u : 0u);
    EXPECT_EQ(report.leftAlone.size(), c.fate == LeftAlone ? 1u : 0u);
    const bool kept = c.fate == LeftAlone || c.fate == Untouched;
    // symlink_status looks at the entry itself, so a journal that is a link is judged by the link
    // and not by its target.
    EXPECT_EQ(fs::exists(fs::symlink_status(c.journal)), kept);
    if (kept && !fs::is_symlink(c.journal)) {
      EXPECT_EQ(ReadBytes(c.journal), journalBefore);
    }
    // An empty note stands for an empty list, not for a list holding one empty line.
    EXPECT_EQ(report.notes, *c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{});
    // Dropping a journal whose file is missing must not bring that file into being.
    EXPECT_FALSE(fs::exists("GONE.DAT"));
    for (const char* other : {"sub/A.DAT", "B.DAT", "toolongname.DAT", "KEEP"}) {
      // KEEP has a journal's content, not that of old, so it is left out. The other names exist
      // only in the cases that lay them.
      if (fs::exists(other) && std::string(other) != "KEEP") {
        EXPECT_EQ(ReadBytes(other), old) << other;
      }
    }
  }
}

TEST_F(JournalTest, SaveWritesItsExtentsSetsTheLengthAndLeavesNoJournal) {
  WriteBytes("A.DAT", Filled(3, 0x11));
  // Of three records the first is in no extent and stays 0x11, the second is overwritten with
  // 0x22, and the third falls to the new length of 2380 bytes.
  WriteThroughJournal({"A.DAT", 2 * kRecord, {{kRecord, Bytes(kRecord, 0x22)}}});
  Bytes expected = Filled(1, 0x11);
  const Bytes second = Filled(1, 0x22);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(ReadBytes("A.DAT"), expected);
  EXPECT_TRUE(JournalsLeft().empty());

  // Missing: not brought back unless asked to create it.
  try {
    WriteThroughJournal(WholeFileWrite("NEW.DAT", second));
    ADD_FAILURE() << "a missing file was written";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "Runtime error 2 at write NEW.DAT");
  }
  EXPECT_FALSE(fs::exists("NEW.DAT"));
  // The second argument is the leave to create; the same write without it has just been refused.
  WriteThroughJournal(WholeFileWrite("NEW.DAT", second), true);
  EXPECT_EQ(ReadBytes("NEW.DAT"), second);

  // Read-only as DOS marked it: refused, for root too.
  fs::permissions("NEW.DAT", fs::perms::owner_read | fs::perms::group_read);
  // The file holds one record and expected has two, so a write that got through would show in the
  // length too.
  EXPECT_THROW(WriteThroughJournal(WholeFileWrite("NEW.DAT", expected)), RuntimeError);
  EXPECT_EQ(ReadBytes("NEW.DAT"), second);
}

TEST_F(JournalTest, DirectoryTakingNoNewFileIsWrittenInPlaceWithoutJournal) {
  WriteBytes("A.DAT", Filled(2, 0x11));
  // Without write permission the directory can take no journal, but A.DAT itself can still be
  // opened for writing, so the save goes ahead without one.
  fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
  WriteThroughJournal(WholeFileWrite("A.DAT", Filled(1, 0x33)));
  EXPECT_EQ(ReadBytes("A.DAT"), Filled(1, 0x33));
  // Leave to create does not help here, since a new file needs an entry in the same directory.
  EXPECT_THROW(WriteThroughJournal(WholeFileWrite("NEW.DAT", Filled(1, 0x33)), true), RuntimeError);
  EXPECT_FALSE(fs::exists("NEW.DAT"));
  fs::permissions(".", fs::perms::owner_all);
  EXPECT_TRUE(JournalsLeft().empty());
}

TEST_F(JournalTest, FailureAtEachStepLeavesTheOldOrNewFileOnceRecovered) {
  const Bytes old = Filled(3, 0x11), fresh = Filled(2, 0x22);
  struct Case {
    SystemCall call;
    const char* name;  // of the entry the call works on
    bool journalKept;  // the file was being written: recovery completes it
  };
  // The rows follow the steps of a save: the journal is written and flushed, then the directory
  // holding its name, and only then is the file touched. A failure in the first three leaves the
  // old file, one in the next three leaves a journal to complete it, and the last finds the file
  // already new.
  const Case cases[] = {
      {SystemCall::Write, ".A.DAT.journal", false},
      {SystemCall::Flush, ".A.DAT.journal", false},
      {SystemCall::Flush, ".", false},
      {SystemCall::Write, "A.DAT", true},
      {SystemCall::Truncate, "A.DAT", true},
      {SystemCall::Flush, "A.DAT", true},
      {SystemCall::Unlink, ".A.DAT.journal", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.call)) + " " + c.name);
    WriteBytes("A.DAT", old);
    SetFaultHook(FailCall(c.call, c.name));
    // Once the file is written and flushed the save has succeeded, so a journal that cannot be
    // removed is not reported. It stays behind for the next recovery to clear.
    const bool completes = c.call == SystemCall::Unlink;
    try {
      WriteThroughJournal(WholeFileWrite("A.DAT", fresh));
      EXPECT_TRUE(completes) << "no failure reported";
    } catch (const RuntimeError& e) {
      EXPECT_FALSE(completes);
      EXPECT_EQ(std::string(e.what()), "Runtime error 101 at write A.DAT");
    }
    // Cleared first, or the recovery below could fail at the same call.
    SetFaultHook({});
    // While a journal is kept the file may be partly written, so its own bytes are not checked
    // until it is read through the journal or recovered.
    if (!c.journalKept) {
      EXPECT_EQ(ReadBytes("A.DAT"), completes ? fresh : old);
    }
    EXPECT_EQ(fs::exists(".A.DAT.journal"), c.journalKept || completes);
    if (c.journalKept) {
      EXPECT_EQ(ReadThroughJournal("A.DAT"), fresh);
    }
    RecoverJournals();
    EXPECT_EQ(ReadBytes("A.DAT"), c.journalKept || completes ? fresh : old);
    EXPECT_TRUE(JournalsLeft().empty());
  }
}

// A journal any save writes is usable by the next run: a save killed at
// each of its calls in turn (the writes handed over in pieces, so a kill
// also lands inside one), then a write of the game's, then the next run.
// Once recovered the file is the old one or the new one with the game's
// write kept, no journal is left, and the next save goes through.
TEST_F(JournalTest, KilledAtEachCallOfASaveTheNextRunTakesItsJournal) {
  const RecordField& catches = *FindRecordField("Catches");
  // Stamps one byte in 97 with a rising value: from 0x20, byte 97 becomes 0x21 and byte 194
  // becomes 0x22. Records of one file then differ, so one written to the wrong place is noticed.
  // The cast lets the sum wrap past 255.
  const auto team = [&](std::size_t records, std::uint8_t value) {
    Bytes bytes = Filled(records, value);
    for (std::size_t i = 0; i < bytes.size(); i += 97) bytes[i] = static_cast<std::uint8_t>(value + i / 97);
    // The field the game writes: the same in every version, so no save changes it.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(catches.offset), catches.size, 0x07);
    return bytes;
  };
  const auto text = [](std::string_view t) { return Bytes(t.begin(), t.end()); };
  const Bytes sixteen = team(16, 0x20);
  Bytes twoChanged = sixteen;
  // Records 2 and 9 change with untouched ones between them, so this save carries two separate
  // extents.
  twoChanged[2 * kRecord + 40] ^= 0xFF;
  twoChanged[9 * kRecord + 3] ^= 0xFF;
  const Bytes config = text("Short BBS\r\n3\r\n14\r\n200\r\n 1.5000000000E+00\r\n");
  const Bytes longer = text("A Much Longer BBS Name\r\n3\r\n14\r\n200\r\n 1.5000000000E+00\r\n");
  struct Case {
    const char* what;
    const char* file;
    Bytes old, fresh;
    bool wholeText;  // a settings text, written whole; else the changed records
  };
  const Case cases[] = {
      {"a team grown from 12 records to 16", "A.DAT", team(12, 0x40), sixteen, false},
      {"a team cut from 20 records to 12", "A.DAT", team(20, 0x50), team(12, 0x60), false},
      {"a team cut from 20 records to 1", "A.DAT", team(20, 0x50), team(1, 0x70), false},
      {"a team of the same length, two records changed", "A.DAT", sixteen, twoChanged, false},
      {"a settings text made shorter", "CONFIG.PVL", longer, config, true},
      {"a settings text made longer", "CONFIG.PVL", config, longer, true},
  };
  // Differs from config in one figure, 201 for 200, and equals neither saved version, so a replay
  // over the game's text would show.
  const Bytes gameText = text("Short BBS\r\n3\r\n14\r\n201\r\n 1.5000000000E+00\r\n");
  const Bytes gameCatches(catches.size, 0x63);
  // Three records take 3570 bytes, so in a write from the start of a team file the first piece
  // ends 526 bytes into the fourth record.
  SetMostBytesPerWrite(4096);  // a page: pieces end inside records
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = c.file;
    // Compares with c.old and not with the disk, so the file has to hold c.old again before each
    // run.
    const auto save = [&] {
      WriteThroughJournal(c.wholeText ? WholeFileWrite(name, c.fresh)
                                      : ChangesBetween(name, c.old, c.fresh, kRecord));
    };
    // What the game leaves once it has written over either version.
    const auto withGame = [&](Bytes bytes) {
      // The game replaces a settings text whole, so both versions lead to the same result. In a
      // team file it changes only Catches of the first record.
      if (c.wholeText) return gameText;
      std::copy(gameCatches.begin(), gameCatches.end(), bytes.begin() + static_cast<std::ptrdiff_t>(catches.offset));
      return bytes;
    };
    WriteBytes(name, c.old);
    // Finds how many calls there are to be killed at. The lower bound keeps the loop from passing
    // with next to nothing tried.
    const int calls = CountCalls(save);
    ASSERT_GT(calls, 8);
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE("killed at call " + std::to_string(n) + " of " + std::to_string(calls));
      WriteBytes(name, c.old);
      // Asserted because a save that ran to its end would leave nothing to recover, and the round
      // would prove nothing.
      ASSERT_TRUE(KilledAtCall(save, n));
      if (c.wholeText) {
        // A journal left by the kill now belongs to a text that is no longer there. Recovery has
        // to clear it and still keep the game's text.
        WriteBytes(name, gameText);
      } else {
        // Opened without O_TRUNC and written at an offset, so only the bytes of Catches change and
        // the rest stays as the kill left it.
        const int fd = ::open(name.c_str(), O_WRONLY);
        ASSERT_EQ(::pwrite(fd, gameCatches.data(), gameCatches.size(), static_cast<off_t>(catches.offset)),
                  static_cast<ssize_t>(gameCatches.size()));
        ::close(fd);
      }
      const RecoveryReport report = RecoverJournals();
      // The note is streamed only when the check fails, so front() is not called on the empty list
      // of a good round.
      EXPECT_TRUE(report.leftAlone.empty()) << report.notes.front();
      const Bytes left = ReadBytes(name);
      // The whole content is compared, so a file with some records old and some new fails even
      // when its length is right.
      ASSERT_TRUE(left == withGame(c.old) || left == withGame(c.fresh))
          << left.size() << " bytes, neither the old file nor the new with the game's write";
      ASSERT_TRUE(JournalsLeft().empty());
      // The next save of the file goes through as if nothing had happened.
      WriteThroughJournal(c.wholeText ? WholeFileWrite(name, config) : ChangesBetween(name, left, c.fresh, kRecord));
      EXPECT_EQ(ReadBytes(name), c.wholeText ? config : c.fresh);
      ASSERT_TRUE(JournalsLeft().empty());
    }
  }
  SetMostBytesPerWrite(0);
}

// A save never writes a journal that the next run would leave alone: one
// that would grow a file past what any save of ours makes is refused
// before anything changes.
TEST_F(JournalTest, ASaveWhoseLengthsNoRecoveryWouldTakeChangesNothing) {
  // 786432 bytes, already longer than a team file. The refused save would take it to 1048576,
  // while the cut further down to 14280 bytes is accepted.
  const Bytes old(3 << 18, 0x55);
  WriteBytes("A.DAT", old);
  try {
    WriteThroughJournal(WholeFileWrite("A.DAT", Bytes(1 << 20, 0xAA)));
    ADD_FAILURE() << "the save went through";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "Runtime error 101 at write A.DAT");
  }
  EXPECT_EQ(ReadBytes("A.DAT"), old);
  EXPECT_TRUE(JournalsLeft().empty());
  // A cut of a file longer than any save makes is a save of ours.
  WriteThroughJournal(WholeFileWrite("A.DAT", Filled(12, 0x22)));
  EXPECT_EQ(ReadBytes("A.DAT"), Filled(12, 0x22));
}

TEST_F(JournalTest, FileKeepsItsIdentityAndItsOpenDescriptorsSeeTheSave) {
  WriteBytes("A.DAT", Filled(2, 0x11));
  ::chmod("A.DAT", 0640);
  fs::create_hard_link("A.DAT", "OTHER.DAT");
  // Not all file systems take user attributes, so the later check runs only if this call worked.
  // The 4 bytes are stored without a terminator.
  const bool xattrs = ::setxattr("A.DAT", "user.stump", "kept", 4, 0) == 0;
  struct stat before {};
  ASSERT_EQ(::stat("A.DAT", &before), 0);
  // Opened before the save and held across it, as another program might hold the file.
  const int held = ::open("A.DAT", O_RDWR);
  ASSERT_GE(held, 0);

  WriteThroughJournal(WholeFileWrite("A.DAT", Filled(1, 0x22)));

  struct stat after {};
  ASSERT_EQ(::stat("A.DAT", &after), 0);
  // Replacing the file by renaming a new one over it would change the inode, leave OTHER.DAT with
  // the old content and cut off the held descriptor. Writing in place keeps all three.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(ReadBytes("OTHER.DAT"), Filled(1, 0x22));
  if (xattrs) {
    // Zeroed and longer than the 4 bytes stored, so the string built from it ends where the value
    // does.
    char value[8] = {};
    EXPECT_EQ(::getxattr("A.DAT", "user.stump", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), "kept");
  }
  Bytes seen(kRecord);
  EXPECT_EQ(::pread(held, seen.data(), seen.size(), 0), static_cast<ssize_t>(kRecord));
  EXPECT_EQ(seen, Filled(1, 0x22));
  // What the other program writes next through it lands in the file.
  EXPECT_EQ(::pwrite(held, "Z", 1, 5), 1);
  ::close(held);
  EXPECT_EQ(ReadBytes("A.DAT")[5], 'Z');
}

TEST_F(JournalTest, ReadThroughJournalSeesThePendingSave) {
  WriteBytes("A.DAT", Filled(2, 0x11));
  EXPECT_EQ(ReadThroughJournal("A.DAT"), Filled(2, 0x11));
  // The file has two records and the journal adds a third at offset 2380, so the read has to
  // return 3570 bytes while the file keeps 2380.
  WriteBytes(".A.DAT.journal",
             EncodeJournal({"A.DAT", 3 * kRecord, {{2 * kRecord, Bytes(kRecord, 0x44)}}}));
  Bytes expected = Filled(2, 0x11);
  expected.resize(3 * kRecord, 0x44);
  EXPECT_EQ(ReadThroughJournal("A.DAT"), expected);
  EXPECT_EQ(ReadBytes("A.DAT"), Filled(2, 0x11)) << "a read replays nothing";
  // A journal that does not decode counts as none, and the read falls back to the file's own
  // bytes.
  WriteBytes(".A.DAT.journal", Bytes(100, 0x44));  // torn
  EXPECT_EQ(ReadThroughJournal("A.DAT"), Filled(2, 0x11));
  EXPECT_THROW(ReadThroughJournal("GONE.DAT"), RuntimeError);
}

TEST(ChangesBetweenTest, OneExtentPerRunOfChangedRecords) {
  const Bytes three = Filled(3, 0x11);
  struct Case {
    const char* what;
    Bytes fresh;
    // Offsets and sizes are in whole records: one changed byte at 1195 gives the extent {1190,
    // 1190}.
    std::vector<std::pair<std::uint64_t, std::size_t>> extents;  // offset, size
  };
  Bytes second = three, firstAndThird = three, grown = three;
  second[kRecord + 5] = 0;
  firstAndThird[0] = 0;
  firstAndThird[2 * kRecord] = 0;
  // The changed third record and the two added after it form one run, offset 2380 and size 3570,
  // not two extents.
  grown.resize(5 * kRecord, 0x22);
  grown[2 * kRecord + 1] = 0;
  const Case cases[] = {
      {"nothing changed", three, {}},
      {"the middle record", second, {{kRecord, kRecord}}},
      {"two records apart", firstAndThird, {{0, kRecord}, {2 * kRecord, kRecord}}},
      {"the last record and two more", grown, {{2 * kRecord, 3 * kRecord}}},
      {"shrunk", Filled(2, 0x11), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A shrunk file needs no extent when the records it keeps are unchanged; the new length alone
    // describes the cut.
    const JournalWrite w = ChangesBetween("A.DAT", three, c.fresh, kRecord);
    EXPECT_EQ(w.newLength, c.fresh.size());
    ASSERT_EQ(w.extents.size(), c.extents.size());
    for (std::size_t i = 0; i < c.extents.size(); ++i) {
      EXPECT_EQ(w.extents[i].offset, c.extents[i].first);
      EXPECT_EQ(w.extents[i].bytes.size(), c.extents[i].second);
      EXPECT_TRUE(std::equal(w.extents[i].bytes.begin(), w.extents[i].bytes.end(),
                             c.fresh.begin() + static_cast<std::ptrdiff_t>(c.extents[i].first)));
    }
  }
}

}  // namespace
