// The real save path, B then Q: the team file stays the same file (inode,
// links, mode, owner, attributes, ACL, the descriptors open on it), and a
// failure at any step of the save leaves, once the next run has recovered,
// the old file or the new one and no journal.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/files/fault_points.h"
#include "core/game_directory.h"
#include "core/journal/journal.h"
#include "core/files/runtime_error.h"
#include "fault_fixture.h"
#include "shell/main_menu.h"

namespace fs = std::filesystem;

namespace {

// B: games left today 7, then the quit.
void QueueBThenQ(ScriptedConsole& script) {
  script.Key('B').Key('2').Line("7").Key('Q').Key('Q');
}

// A POSIX ACL in the kernel's extended-attribute form, with an entry for
// user 4321 (the game running as another user) that a rename would drop.
std::vector<std::uint8_t> AclGivingUserReadWrite() {
  std::vector<std::uint8_t> acl;
  const auto put = [&acl](std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) acl.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put(2, 4);  // version
  const std::array<std::array<std::uint32_t, 3>, 5> entries = {{
      {0x01, 6, 0xFFFFFFFF},  // owner rw
      {0x02, 6, 4321},        // user 4321 rw
      {0x04, 4, 0xFFFFFFFF},  // group r
      {0x10, 6, 0xFFFFFFFF},  // mask rw
      {0x20, 0, 0xFFFFFFFF},  // others none
  }};
  for (const auto& e : entries) {
    put(e[0], 2);
    put(e[1], 2);
    put(e[2], 4);
  }
  return acl;
}

std::vector<std::uint8_t> Attribute(const char* file, const char* name) {
  std::vector<std::uint8_t> value(256);
  const ssize_t n = ::getxattr(file, name, value.data(), value.size());
  value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return value;
}

class SaveInPlaceTest : public GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    LayGameFiles();
    StartAtMainMenu(state);
  }
  void TearDown() override {
    SetFaultHook({});
    GameDirTest::TearDown();
  }
};

TEST_F(SaveInPlaceTest, TheTeamFileStaysTheSameFileAndItsOpenDescriptorsSeeTheSave) {
  ASSERT_EQ(::chmod(kAlphaFile, 0640), 0);
  fs::create_hard_link(kAlphaFile, "ALPHA.BAK");
  // Another group, not another owner: a linked file of another user is
  // never written.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(kAlphaFile, 0, 5678), 0);
  }
  const char kTag[] = "kept";
  const bool xattr = ::setxattr(kAlphaFile, "user.stump", kTag, 4, 0) == 0;
  const std::vector<std::uint8_t> acl = AclGivingUserReadWrite();
  const bool withAcl =
      ::setxattr(kAlphaFile, "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  const std::vector<std::uint8_t> aclSet = Attribute(kAlphaFile, "system.posix_acl_access");
  struct stat before {};
  ASSERT_EQ(::stat(kAlphaFile, &before), 0);
  const int fd = ::open(kAlphaFile, O_RDWR);  // the game's, open all along
  ASSERT_GE(fd, 0);

  QueueBThenQ(script);
  RunUntilScriptEnds([&] { MainMenuLoop(state); });

  struct stat after {};
  ASSERT_EQ(::stat(kAlphaFile, &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  const Bytes saved = ReadBytes(kAlphaFile);
  EXPECT_EQ(ReadBytes("ALPHA.BAK"), saved);
  EXPECT_EQ(ReadTeamFile(kAlphaFile).at(0).GamesLeftToday, 7);

  Bytes seen(saved.size());
  ASSERT_EQ(::pread(fd, seen.data(), seen.size(), 0), static_cast<ssize_t>(seen.size()));
  EXPECT_EQ(seen, saved);
  const std::uint8_t mark = 0x5A;
  ASSERT_EQ(::pwrite(fd, &mark, 1, 100), 1);
  ::close(fd);
  EXPECT_EQ(ReadBytes(kAlphaFile).at(100), mark);

  if (xattr) {
    EXPECT_EQ(Attribute(kAlphaFile, "user.stump"), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
  }
  if (withAcl) {
    EXPECT_EQ(Attribute(kAlphaFile, "system.posix_acl_access"), aclSet);
  }
  if (!xattr || !withAcl)
    GTEST_SKIP() << "this file system takes no " << (xattr ? "ACL" : "extended attribute")
                 << "; the rest was checked";
}

TEST_F(SaveInPlaceTest, AFailureAtAnyStepLeavesTheOldOrNewFileOnceTheNextRunRecovered) {
  const Bytes old = ReadBytes(kAlphaFile);
  const struct {
    SystemCall call;
    const char* name;  // of the entry the call works on
    const char* what;
    bool reported;  // the run ends with the run-time error report
    bool fileIsNew;  // after recovery
  } cases[] = {
      {SystemCall::Write, ".ALPHA.DAT.journal", "journal write", true, false},
      {SystemCall::Flush, ".ALPHA.DAT.journal", "journal flush", true, false},
      {SystemCall::Flush, ".", "directory flush", true, false},
      {SystemCall::Write, "ALPHA.DAT", "file write", true, true},
      {SystemCall::Truncate, "ALPHA.DAT", "file length", true, true},
      {SystemCall::Flush, "ALPHA.DAT", "file flush", true, true},
      {SystemCall::Unlink, ".ALPHA.DAT.journal", "journal removal", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(kAlphaFile, old);
    StartAtMainMenu(state);
    script.pending.clear();
    script.Key('B').Key('2').Line("7").Key('Q');
    SetFaultHook(FailCall(c.call, c.name));
    std::string report;
    try {
      RunUntilScriptEnds([&] { MainMenuLoop(state); });
    } catch (const RuntimeError& error) {
      report = error.what();
    }
    SetFaultHook({});
    EXPECT_EQ(report, c.reported ? "Runtime error 101 at write ALPHA.DAT" : "");

    const GameDirectory next = OpenGameDirectory(files);
    EXPECT_NE(next.status, GameDirectoryStatus::Busy);
    const std::vector<TeamRecord> file = ReadTeamFile(kAlphaFile);
    ASSERT_EQ(file.size(), 16u);
    if (c.fileIsNew) {
      EXPECT_EQ(file[0].GamesLeftToday, 7);
    } else {
      EXPECT_EQ(ReadBytes(kAlphaFile), old);
    }
    for (const auto& entry : fs::directory_iterator("."))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

}  // namespace
