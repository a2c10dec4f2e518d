// A save that cannot be written, on a full file system where the test may
// mount a small one, else under a file-size limit: the run ends with the
// run-time error report, and the team file, CONFIG.PVL and SYSTEM.PVL all
// stay as they were. A new team over the old one's file is such a save too:
// neither team is lost half way.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <ostream>

#include "core/files/runtime_error.h"
#include "fault_fixture.h"
#include "shell/main_menu.h"

namespace fs = std::filesystem;

namespace {

// A mount namespace of this test process's own, so the small file system is
// seen nowhere else and goes away with the process whatever happens.
bool PrivateMounts() {
  static const bool made = ::unshare(CLONE_NEWNS) == 0 &&
                           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return made;
}

struct Save {
  const char* what;
  std::function<void(ScriptedConsole&)> keys;
  const char* report;
};

// Keeps test listings readable instead of a dump of the struct's bytes.
void PrintTo(const Save& save, std::ostream* out) { *out << save.what; }

const Save kSaves[] = {
    {"team file on leaving the records reset", [](ScriptedConsole& s) { s.Keys("RQ"); },
     "Runtime error 101 at write ALPHA.DAT"},
    {"CONFIG.PVL at quit", [](ScriptedConsole& s) { s.Keys("Q"); },
     "Runtime error 101 at write CONFIG.PVL"},
    {"SYSTEM.PVL on a new championship length",
     [](ScriptedConsole& s) { s.Keys("S4C").Line("30"); }, "Runtime error 101 at write SYSTEM.PVL"},
    {"quick team created over the loaded one",
     [](ScriptedConsole& s) { s.Key('K').Line("alpha").Line("12"); },
     "Runtime error 101 at write ALPHA.DAT"},
};

class FailedSaveTest : public GameDirTest, public ::testing::WithParamInterface<Save> {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    disk = dir / "disk";
    fs::create_directory(disk);
    fullDisk = PrivateMounts() && ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=96k") == 0;
    fs::current_path(disk);
  }

  void TearDown() override {
    RestoreFileSize();
    fs::current_path(dir);
    if (fullDisk) ::umount2(disk.c_str(), MNT_DETACH);
    GameDirTest::TearDown();
  }

  // Fills the small file system to the last block, or limits the size of
  // any file written to a few bytes (with SIGXFSZ ignored, so the write
  // fails instead of the process dying).
  void MakeWritesFail() {
    if (fullDisk) {
      const int fd = ::open("FILLER.BIN", O_WRONLY | O_CREAT, 0644);
      ASSERT_GE(fd, 0);
      const std::vector<char> block(4096, 'f');
      while (::write(fd, block.data(), block.size()) > 0) {
      }
      ASSERT_EQ(errno, ENOSPC);
      ::close(fd);
      return;
    }
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
    savedXfsz = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = savedLimit;
    limit.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    limited = true;
  }

  void RestoreFileSize() {
    if (!limited) return;
    ::setrlimit(RLIMIT_FSIZE, &savedLimit);
    std::signal(SIGXFSZ, savedXfsz);
    limited = false;
  }

  fs::path disk;
  bool fullDisk = false;
  bool limited = false;
  rlimit savedLimit{};
  void (*savedXfsz)(int) = SIG_DFL;
};

TEST_P(FailedSaveTest, EndsWithTheReportAndLeavesEveryFileWhole) {
  const Save& save = GetParam();
  SCOPED_TRACE(fullDisk ? "full file system" : "file-size limit (no tmpfs could be mounted)");
  LayGameFiles();
  StartAtMainMenu(state);
  MakeWritesFail();
  const auto before = DirectoryState();
  save.keys(script);

  std::string report = "no error";
  try {
    MainMenuLoop(state);
  } catch (const RuntimeError& error) {
    report = error.what();
  } catch (const ScriptExhausted&) {
    report = "the save went through";
  }
  RestoreFileSize();

  EXPECT_EQ(report, save.report);
  EXPECT_EQ(DirectoryState(), before);  // whole, and no temporary file left behind
}

INSTANTIATE_TEST_SUITE_P(EverySave, FailedSaveTest, ::testing::ValuesIn(kSaves),
                         [](const auto& test) {
                           std::string name;
                           for (const char* c = test.param.what; *c && *c != ' '; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
