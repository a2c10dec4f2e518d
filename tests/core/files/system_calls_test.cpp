#include "core/files/system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <dirent.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/files/fault_points.h"
#include "core/journal/journal.h"
#include "core/files/runtime_error.h"
#include "support/game_dir.h"

namespace fs = std::filesystem;

namespace {

class SystemCallsTest : public GameDirTest {
 protected:
  void TearDown() override {
    SetFaultHook({});
    UseGameDirectory({});
    GameDirTest::TearDown();
  }
};

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST_F(SystemCallsTest, ADescriptorClosesOnceWhereverItWasMoved) {
  WriteText("A.TXT", "a");
  WriteText("B.TXT", "b");
  Descriptor a = OpenAt("A.TXT", O_RDONLY);
  Descriptor b = OpenAt("B.TXT", O_RDONLY);
  ASSERT_TRUE(a && b);
  const int aFd = a.fd, bFd = b.fd;
  b = std::move(a);  // b's own descriptor goes, a's lives on in b
  EXPECT_FALSE(IsOpen(bFd));
  EXPECT_TRUE(IsOpen(aFd));
  EXPECT_FALSE(a);
  EXPECT_EQ(b.name, "A.TXT");
  {
    const Descriptor moved(std::move(b));
    EXPECT_TRUE(IsOpen(aFd));
  }
  EXPECT_FALSE(IsOpen(aFd));
}

TEST_F(SystemCallsTest, EveryNameIsRelativeToTheGameDirectoryOnceOneIsUsed) {
  fs::create_directory("game");
  WriteText("game/F.TXT", "inside");
  WriteText("F.TXT", "outside");
  ASSERT_TRUE(UseGameDirectory(OpenDirectoryPath("game")));
  EXPECT_EQ(fs::current_path(), dir / "game");
  // Renaming the path away changes nothing: the descriptor is the directory.
  fs::rename(dir / "game", dir / "moved");
  std::vector<std::uint8_t> bytes;
  const Descriptor f = OpenAt("F.TXT", O_RDONLY);
  ASSERT_TRUE(f);
  ASSERT_TRUE(ReadUpTo(f, bytes, 100));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "inside");
  ASSERT_TRUE(RenameAt("F.TXT", "G.TXT", RENAME_NOREPLACE));
  EXPECT_TRUE(fs::exists(dir / "moved/G.TXT"));
  EXPECT_TRUE(fs::exists(dir / "F.TXT"));
}

// A read longer than one piece, or stopped inside one, gives exactly the
// bytes asked for, after what the buffer held.
TEST_F(SystemCallsTest, ReadsUpToTheLimitAcrossPieces) {
  std::string text(150000, 'x');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  WriteText("BIG.TXT", text);
  struct Case {
    std::size_t most;
    std::size_t expected;
  };
  for (const Case c : {Case{SIZE_MAX, 150000}, Case{70000, 70000}, Case{65536, 65536}, Case{0, 0}}) {
    SCOPED_TRACE(c.most);
    const Descriptor f = OpenAt("BIG.TXT", O_RDONLY);
    std::vector<std::uint8_t> bytes = {'>'};
    ASSERT_TRUE(ReadUpTo(f, bytes, c.most));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ">" + text.substr(0, c.expected));
  }
}

TEST_F(SystemCallsTest, AFaultFailsOnlyTheCallsOfItsKindAndName) {
  WriteBytes("A.DAT", Bytes(10, 1));
  WriteBytes("B.DAT", Bytes(10, 1));
  SetFaultHook(FailCall(SystemCall::Write, "B.DAT"));
  EXPECT_NO_THROW(WriteThroughJournal(WholeFileWrite("A.DAT", Bytes(10, 2))));
  EXPECT_THROW(WriteThroughJournal(WholeFileWrite("B.DAT", Bytes(10, 2))), RuntimeError);
  SetFaultHook({});
  EXPECT_EQ(ReadBytes("A.DAT"), Bytes(10, 2));
  // The journal had the new bytes: what reads go through already sees them.
  EXPECT_EQ(ReadThroughJournal("B.DAT"), Bytes(10, 2));
}

TEST_F(SystemCallsTest, CountsShowASaveFlushesAndAReadDoesNot) {
  WriteBytes("A.DAT", Bytes(10, 1));
  ResetCallCounts();
  static_cast<void>(ReadThroughJournal("A.DAT"));
  const SystemCallCounts read = CallCounts();
  EXPECT_EQ(read.flushes, 0u);
  EXPECT_EQ(read.writes, 0u);
  EXPECT_GE(read.opens, 1u);
  EXPECT_GE(read.stats, 1u);

  ResetCallCounts();
  WriteThroughJournal(WholeFileWrite("A.DAT", Bytes(10, 2)));
  const SystemCallCounts save = CallCounts();
  // The journal, the directory that holds it, the file, the directory again.
  EXPECT_EQ(save.flushes, 4u);
  EXPECT_EQ(save.unlinks, 1u);
  SetFaultHook(FailCall(SystemCall::Flush));
  ResetCallCounts();
  EXPECT_THROW(WriteThroughJournal(WholeFileWrite("A.DAT", Bytes(10, 3))), RuntimeError);
  EXPECT_EQ(CallCounts().flushes, 0u) << "a failed call is not made";
}

}  // namespace

namespace {

// The listing's table of places, which the run's own creations and removals
// go through: after any mix of them it holds each name once, and only the
// names still there, whatever their hashes collide on.
TEST(DirectoryListingTest, CreationsAndRemovalsLeaveEachNameOnce) {
  DirectoryListing listing;
  std::set<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "T" + std::to_string(i) + ".DAT";
    listing.Add(name, DT_REG);
    expected.insert(name);
  }
  std::uint32_t random = 12345;
  for (int i = 0; i < 20000; ++i) {
    random = random * 1103515245 + 12345;
    const std::string name = "T" + std::to_string(random % 5000) + ".DAT";
    if (random & 0x10000) {
      listing.Remove(name);
      expected.erase(name);
    } else {
      listing.AddOnce(name, DT_UNKNOWN);
      expected.insert(name);
    }
  }
  std::multiset<std::string> got;
  for (const DirectoryEntry entry : listing) got.emplace(entry.name);
  EXPECT_EQ(got, std::multiset<std::string>(expected.begin(), expected.end()));
}

}  // namespace
