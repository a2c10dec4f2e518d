// Entries named like team files that are not ordinary writable files of
// this directory's own, met through the screens: a read-only file is listed
// but never opened, written or deleted; a directory, a symbolic link, a FIFO
// and a device are neither listed nor opened, and the link's target outside
// is never reached. A team file owned by another user is saved with its
// mode, owner and group. CONFIG.PVL and SYSTEM.PVL may be links to a file,
// which every reader and writer follows; any other entry of those names ends
// the run at start-up.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "core/game_directory.h"
#include "core/files/runtime_error.h"
#include "create/create_team.h"
#include "fault_fixture.h"
#include "shell/main_menu.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kNotFound = "File DOES NOT Exist!!  Press ENTER to reselect";
constexpr const char* kMenuTeamRow = "                       Current Team : Alpha Club";

// The game directory sits one level down, so a link can point beside it.
class FileKindsTest : public GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    fs::create_directory("game");
    WriteText("OUTSIDE.DAT", "outside the game directory");
    fs::current_path("game");
    LayGameFiles();
    StartAtMainMenu(state);
  }

  // The names the "Teams On Disk" listing shows, from row 6 to the first
  // blank row.
  static std::vector<std::string> Listed(const ScreenModel& screen) {
    std::vector<std::string> names;
    for (int row = 6; row <= kScreenHeight && !RowText(screen, row).empty(); ++row)
      names.push_back(RowText(screen, row));
    return names;
  }

  // The row `below` rows under the first one that begins with the text.
  static std::string RowUnder(const ScreenModel& screen, std::string_view text, int below = 1) {
    for (int row = 1; row + below <= kScreenHeight; ++row)
      if (RowText(screen, row).starts_with(text)) return RowText(screen, row + below);
    return "no row begins with " + std::string(text);
  }
};

struct OddEntry {
  const char* what;
  std::function<void()> make;
  bool listed;
};

const OddEntry kOddEntries[] = {
    {"read-only team file",
     [] {
       WriteTeamFile("ODD.DAT", {MakePlayer("Locked")}, "Locked Club");
       fs::permissions("ODD.DAT",
                       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     true},
    {"directory",
     [] {
       fs::create_directory("ODD.DAT");
       WriteText("ODD.DAT/INSIDE", "kept");
     },
     false},
    {"symbolic link to a file outside", [] { fs::create_symlink("../OUTSIDE.DAT", "ODD.DAT"); },
     false},
    // Opened, either would hang the run on its first read.
    {"FIFO", [] { ASSERT_EQ(::mkfifo("ODD.DAT", 0666), 0); }, false},
    {"device (root only, else a second FIFO)",
     [] {
       if (::mknod("ODD.DAT", S_IFCHR | 0666, makedev(1, 5)) != 0) {
         ASSERT_EQ(::mkfifo("ODD.DAT", 0666), 0);
       }
     },
     false},
};

TEST_F(FileKindsTest, OddEntriesAreNeverOpenedCreatedOverOrDeleted) {
  for (const OddEntry& odd : kOddEntries) {
    SCOPED_TRACE(odd.what);
    fs::permissions(".", fs::perms::owner_all);
    std::error_code ignored;
    fs::permissions("ODD.DAT", fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all("ODD.DAT", ignored);
    odd.make();
    const auto before = DirectoryState();
    script.seen.clear();
    script.Key('L').Line("ODD.DAT").Line("").Line("");  // steps 0-3
    script.Key('E').Line("odd.dat").Line("").Line("");  // steps 4-7
    script.Key('K').Line("odd");                        // steps 8-9, another case

    EXPECT_EQ(RunUntilScriptEnds([&] { MainMenuLoop(state); }), ScriptRun::AskedForMore);

    ASSERT_EQ(script.seen.size(), 10u);
    std::vector<std::string> expected = {"ALPHA.DAT"};
    if (odd.listed) expected.push_back("ODD.DAT");
    EXPECT_EQ(Listed(script.seen[1]), expected);
    EXPECT_EQ(RowUnder(script.seen[2], "Name of File to Load : ODD.DAT"), kNotFound);
    EXPECT_EQ(RowText(script.seen[4], 9), kMenuTeamRow);  // the loaded team stays
    EXPECT_EQ(TeamFileName, kAlphaFile);
    EXPECT_EQ(RowUnder(script.seen[6], "Name of File to Delete : odd.dat"), kNotFound);
    // The new team's name is refused: its screen asks again, nothing typed.
    EXPECT_EQ(RowUnder(CurrentScreen(), "Enter Filename Under Which", 0),
              "Enter Filename Under Which New Team Will Be Saved");
    EXPECT_EQ(RowUnder(CurrentScreen(), "Enter Filename Under Which"),
              "[Max 8 Characters no extension necessary] :");
    EXPECT_EQ(DirectoryState(), before);

    script.Line("Odd").Line("ODD");  // C, in two cases: the screen comes back each time
    EXPECT_EQ(RunUntilScriptEnds(CreateNewTeam), ScriptRun::AskedForMore);
    EXPECT_EQ(RowUnder(CurrentScreen(), "Create New Team", 3),
              "Enter Filename Under Which New Team Will Be Saved");
    EXPECT_EQ(RowUnder(CurrentScreen(), "Create New Team", 4),
              "[Max 8 Characters no extension necessary] :");
    EXPECT_EQ(DirectoryState(), before);
    EXPECT_EQ(ReadText("../OUTSIDE.DAT"), "outside the game directory");
  }
}

struct SettingsEntry {
  const char* what;
  void (*make)(const char* name);
};

const SettingsEntry kNotSettingsFiles[] = {
    {"dangling link", [](const char* n) { fs::create_symlink("../MISSING.PVL", n); }},
    {"directory", [](const char* n) { fs::create_directory(n); }},
    {"FIFO", [](const char* n) { ASSERT_EQ(::mkfifo(n, 0666), 0); }},
    {"device (root only, else a FIFO)",
     [](const char* n) {
       if (::mknod(n, S_IFCHR | 0666, makedev(1, 3)) != 0) {
         ASSERT_EQ(::mkfifo(n, 0666), 0);
       }
     }},
};

// Before anything is written: the default CONFIG.PVL is not made over it,
// and a SYSTEM.PVL the reset would rewrite after deleting teams is met first.
TEST_F(FileKindsTest, SettingsFileThatIsNoFileEndsTheRunAtStartUp) {
  for (const char* name : {kConfigFileName, "SYSTEM.PVL"}) {
    for (const SettingsEntry& entry : kNotSettingsFiles) {
      SCOPED_TRACE(std::string(entry.what) + " named " + name);
      fs::remove_all(name);
      fs::remove(kConfigFileName);  // so start-up would create the default one
      entry.make(name);
      const auto before = DirectoryState();
      script.pending.clear();
      script.Keys("  ").Line(kAlphaFile);

      std::string report = "no error";
      try {
        const GameDirectory opened = OpenGameDirectory(files);
        RunUtility(files, opened.config);
      } catch (const RuntimeError& error) {
        report = std::string(error.what()) + ", code " + std::to_string(error.code);
      } catch (const ScriptExhausted&) {
        report = "the run went on";
      }

      EXPECT_EQ(report, "Runtime error 5 at open " + std::string(name) + ", code 5");
      EXPECT_EQ(DirectoryState(), before);
      fs::remove_all(name);
    }
  }
}

struct SharedSettingsUse {
  const char* what;
  void (*keys)(ScriptedConsole&);
  const char* config;  // what the shared files then hold
  const char* system;  // nullptr: the link is gone and the shared file kept
};

constexpr const char* kLaidConfig = "Fault BBS\r\n3\r\n14\r\n200\r\n 1.5000000000E+00\r\n";
constexpr const char* kLaidSystem = "10\r\n210\r\n";

const SharedSettingsUse kSharedUses[] = {
    {"quit after a new maximum", [](ScriptedConsole& s) { s.Keys("S2").Line("7").Keys("QQ"); },
     "Fault BBS\r\n7\r\n14\r\n200\r\n 1.5000000000E+00\r\n", kLaidSystem},
    {"new championship length", [](ScriptedConsole& s) { s.Keys("S4C").Line("45"); }, kLaidConfig,
     "45\r\n245\r\n"},
    // The reset's day 0 is written at once, not at the quit.
    {"complete reset", [](ScriptedConsole& s) { s.Keys("SRY"); },
     "Fault BBS\r\n3\r\n14\r\n0\r\n 1.5000000000E+00\r\n", "10\r\n10\r\n"},
    {"back to normal mode", [](ScriptedConsole& s) { s.Keys("S4T"); }, kLaidConfig, nullptr},
};

// Sysops share the settings between the nodes of a board by links to one
// pair of files.
TEST_F(FileKindsTest, LinkedSettingsFilesAreReadAndRewrittenThroughTheLinks) {
  for (const SharedSettingsUse& use : kSharedUses) {
    SCOPED_TRACE(use.what);
    for (const char* name : {"CONFIG.PVL", "SYSTEM.PVL"}) fs::remove(name);
    WriteText("../CONFIG.PVL", kLaidConfig);
    WriteText("../SYSTEM.PVL", kLaidSystem);
    fs::create_symlink("../CONFIG.PVL", "config.pvl");
    fs::create_symlink("../SYSTEM.PVL", "SYSTEM.PVL");
    BbsConfig = {};
    CheckSettingsFiles();
    StartAtMainMenu(state);
    EXPECT_EQ(BbsConfig.BbsName, "Fault BBS");
    script.pending.clear();
    use.keys(script);

    RunUntilScriptEnds([&] { MainMenuLoop(state); });

    EXPECT_TRUE(fs::is_symlink("config.pvl"));
    EXPECT_EQ(ReadText("../CONFIG.PVL"), use.config);
    EXPECT_EQ(ReadText("../SYSTEM.PVL"), use.system ? use.system : kLaidSystem);
    EXPECT_EQ(fs::is_symlink("SYSTEM.PVL"), use.system != nullptr);
    // Nothing beside the shared files either.
    std::vector<std::string> shared;
    for (const auto& entry : fs::directory_iterator(".."))
      if (entry.path().filename() != "game") shared.push_back(entry.path().filename().string());
    std::sort(shared.begin(), shared.end());
    EXPECT_EQ(shared, (std::vector<std::string>{"CONFIG.PVL", "OUTSIDE.DAT", "SYSTEM.PVL"}));
    if (!fs::exists(kAlphaFile)) LayGameFiles();  // the reset deleted it
    for (const char* name : {"config.pvl", "SYSTEM.PVL"}) fs::remove(name);
  }
}

// Root may open another user's file, so it is listed and loaded like any
// other; the save puts a new file in its place with the old mode (set-group-ID
// bit included, which a change of owner after the mode would clear), owner
// and group.
TEST_F(FileKindsTest, AnotherUsersTeamKeepsModeOwnerAndGroupAfterASave) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNoGroup = 65534;
  ASSERT_EQ(::chown(kAlphaFile, kNobody, kNoGroup), 0);
  ASSERT_EQ(::chmod(kAlphaFile, 02640), 0);
  script.Key('L').Line("alpha.dat");  // steps 0-1
  script.Keys("RRxQ");                // reset the partnerships, a key, save on leaving

  EXPECT_EQ(RunUntilScriptEnds([&] { MainMenuLoop(state); }), ScriptRun::AskedForMore);

  EXPECT_EQ(Listed(script.seen[1]), std::vector<std::string>{"ALPHA.DAT"});
  struct stat after {};
  ASSERT_EQ(::stat(kAlphaFile, &after), 0);
  EXPECT_EQ(after.st_uid, kNobody);
  EXPECT_EQ(after.st_gid, kNoGroup);
  EXPECT_EQ(after.st_mode & 07777, 02640u);
  const std::vector<TeamRecord> saved = ReadTeamFile(kAlphaFile);
  ASSERT_EQ(saved.size(), 16u);
  EXPECT_EQ(saved[0].PartnerValueA, 0);  // the save went through
  EXPECT_EQ(saved[10].PartnerValueA, 61);
  EXPECT_EQ(DirectoryState().size(), 3u);  // no temporary file beside the three
}

}  // namespace
