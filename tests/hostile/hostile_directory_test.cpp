// The real binary run as root in a directory the board's account (nobody)
// can write, with plants meant to steer it at a file of root's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/journal/journal.h"
#include "core/record/record_fields.h"
#include "support/game_dir.h"

namespace fs = std::filesystem;

namespace {

// Used as raw numbers in chown, setresuid and the st_uid checks, so nothing here looks the account
// up by name; only the message the flip test expects spells it "nobody".
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
// Both the game's CONFIG.PVL and root's victim file start with this text, so a refusal of a link
// to the victim cannot be put down to what the file holds. No line in it is a bare 7, 9 or 3,
// which lets a test tell a written value from an old one.
constexpr const char* kConfig = "The Pavilion\r\n4\r\n21\r\n137\r\n-2.5E+01\r\n";

// A status of 0 to 127 is normally the program's own exit code, with 127 also standing for a
// failed exec; a run ended by a signal gives 128 plus its number, so SIGKILL shows as 137.
struct RunResult {
  int status = -1;
  std::string out, err;
  long peakKib = 0;  // the run's peak resident memory
};

// Follows links and reads in binary, so CRLF survives. A file that cannot be opened gives an empty
// string and no test failure; callers that need the file to exist check that themselves, as
// IdentityOf does.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// stumpmaint -C dir args..., stdin from /dev/null; killed after a minute.
RunResult Stumpmaint(const fs::path& dir, const std::vector<std::string>& args) {
  // Output goes to files, not pipes, so a run that prints a lot cannot block while the parent only
  // polls for its end. They lie outside the game directory, where they would count as files the
  // run made. The name depends on this process alone and is reused by each call, so two runs must
  // not overlap.
  const fs::path out = fs::temp_directory_path() / ("stump-out-" + std::to_string(::getpid()));
  const fs::path err = out.string() + ".err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<std::string> line{STUMPMAINT_PATH, "-C", dir.string()};
    line.insert(line.end(), args.begin(), args.end());
    // The pointers go into the strings of `line`, so it must be complete first: a later insert
    // could move the strings and leave argv pointing at freed memory. The closing null is what
    // execv needs to find the end.
    std::vector<char*> argv;
    for (std::string& a : line) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  RunResult run;
  int status = 0;
  struct rusage usage {};
  // A steady clock, so a change of the system time neither cuts a run short nor lets it hang on.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // With WNOHANG, wait4 returns 0 while the child still runs and its pid once it has ended. It
  // fills `usage` for this child, whereas getrusage for all children would give the highest peak
  // of the runs so far and spoil the memory comparisons.
  while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      // The failure is not fatal: the child has been killed and reaped by now, and the caller
      // still gets its status (137) and whatever it printed.
      ADD_FAILURE() << "stumpmaint ran for a minute";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Linux counts ru_maxrss in KiB, the unit the memory limits below are written in.
  run.peakKib = usage.ru_maxrss;
  run.out = Slurp(out);
  run.err = Slurp(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

// What of a file a write through any name would change.
struct Identity {
  // The fields are filled by position in IdentityOf, so their order here and there must agree.
  std::string bytes;
  ino_t ino;
  mode_t mode;
  uid_t uid;
  gid_t gid;
  nlink_t links;
  // Catches a rewrite with the very same bytes, which the content alone would not show. The access
  // time is left out because Slurp itself may move it.
  timespec mtime;
  bool operator==(const Identity& o) const {
    return bytes == o.bytes && ino == o.ino && mode == o.mode && uid == o.uid && gid == o.gid &&
           links == o.links && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

// Both stat and Slurp follow links, so this describes the file at the end of a link and not the
// link. A failed stat is recorded with EXPECT, since gtest's ASSERT cannot be used in a function
// that returns a value; the zeroed fields are then returned.
Identity IdentityOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {Slurp(path), st.st_ino, st.st_mode, st.st_uid, st.st_gid, st.st_nlink, st.st_mtim};
}

// In either kind the board's account can add, remove and rename entries: as owner in the first,
// through the group in the second. The tests run both because a root run keeps root's rights in
// the second, so there the kernel's permission checks do not stop it.
enum class Kind {
  BoardOwned,     // nobody:nogroup 0755: the utility takes nobody's identity
  GroupWritable,  // root:nogroup 2775: no identity taken, the rules hold for root
};

// Holds one scratch tree per test, with root's victim file beside it. Game directories are made on
// demand by GameDirectory, so a test can lay each plant in one that no earlier run has touched.
class HostileDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here keeps the test body from running, but gtest still calls TearDown, which then
    // works on paths that were not set.
    if (::geteuid() != 0) GTEST_SKIP() << "skipped: needs root to play root and nobody";
    // mkdtemp makes the directory with mode 0700. GameDirectory later opens it to 0755, without
    // which a run that has taken nobody's identity could not pass through it to the game.
    scratch = fs::path(MakeTemp("/tmp/stump-hostile-XXXXXX"));
    // Next to scratch and on the same file system, because a hard link cannot cross from one to
    // another. Being outside scratch, it needs its own removal in TearDown.
    victim = scratch.parent_path() / (scratch.filename().string() + ".victim");
    std::ofstream(victim, std::ios::binary) << kConfig;
    ::chmod(victim.c_str(), 0644);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    fs::remove(victim, ignored);
  }
  // Taken by value because mkdtemp overwrites the X's in place; the copy returned carries the name
  // that was really made.
  static std::string MakeTemp(std::string pattern) {
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    return pattern;
  }
  // A fresh game directory of the kind: CONFIG.PVL, SYSTEM.PVL, LIONS.DAT.
  fs::path GameDirectory(Kind kind) {
    // `made` goes up with each call and also numbers the backup and shared files of other tests,
    // so names stay apart when a test loops over both kinds.
    const fs::path dir = scratch / ("game" + std::to_string(++made));
    fs::create_directory(dir);
    // The helpers below are given bare file names, which resolve against the current directory, so
    // the whole test process moves there and back.
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    WriteText("CONFIG.PVL", kConfig);
    WriteText("SYSTEM.PVL", "30\r\n45\r\n");
    WriteTeamFile("LIONS.DAT", BalancedSquad(), "Lions");
    fs::current_path(previous);
    ::chmod(scratch.c_str(), 0755);
    // Owners are set once the files exist, and the directory's mode comes last and explicitly, so
    // the umask has no say in it. The leading 2 in 02775 is the setgid bit: what is made inside
    // takes the directory's group.
    const bool board = kind == Kind::BoardOwned;
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_EQ(::lchown(entry.path().c_str(), board ? kNobody : 0, kNogroup), 0);
    EXPECT_EQ(::chown(dir.c_str(), board ? kNobody : 0, kNogroup), 0);
    ::chmod(dir.c_str(), board ? 0755 : 02775);
    return dir;
  }
  // The team as JSON, exported in a directory of root's own.
  std::string TeamJson() {
    const fs::path dir = GameDirectory(Kind::GroupWritable);
    ::chmod(dir.c_str(), 0755);
    const RunResult run = Stumpmaint(dir, {"export", "LIONS.DAT"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }

  fs::path scratch, victim;
  int made = 0;
};

// Every command that writes, on the fixture's team; import from input.
std::vector<std::vector<std::string>> WritingCommands(const fs::path& input) {
  // The first word of each command is also the key that Plant::checkedBy is compared with, so two
  // commands here must not share it. The values are small and valid, so that a refusal comes from
  // the plant and not from the arguments.
  return {
      {"config", "--max-games", "4"},
      {"length", "--normal"},
      {"team", "LIONS.DAT", "--games-left", "3"},
      {"new", "NEWT", "--slots", "2"},
      {"import", input.string(), "LIONS.DAT"},
      {"reset", "--yes"},
  };
}

// lchown gives the link itself to nobody. Plain chown would follow it and hand root's victim file
// to nobody, which would undo the setup.
void AsNobody(const fs::path& path) { EXPECT_EQ(::lchown(path.c_str(), kNobody, kNogroup), 0); }

// A valid journal of the name, as a save over its file's bytes would write,
// owned by the directory's owner: the user the run acts as.
void PlantJournal(const fs::path& dir, const std::string& name, const std::string& fresh,
                  std::uint64_t length = 0) {
  // The current bytes of the file become the journal's base, so a caller that also replaces the
  // file must plant the journal first.
  const std::string old = Slurp(dir / name);
  // A length of 0 means the size of `fresh`. The forged case passes one byte with a length of
  // 2^62, so the journal is well formed but claims a file far larger than its data.
  JournalWrite write{
      name, length ? length : fresh.size(), {{0, Bytes(fresh.begin(), fresh.end())}}};
  write = WithBase(write, Bytes(old.begin(), old.end()));
  const Bytes bytes = EncodeJournal(write);
  const fs::path journal = dir / JournalName(name);
  std::ofstream(journal, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // The owner is taken from the directory, so the journal suits either kind. A case that wants a
  // foreign owner changes it again afterwards.
  struct stat st {};
  EXPECT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(::lchown(journal.c_str(), st.st_uid, st.st_gid), 0);
}

// Runs each of the nine plants against each of the six writing commands in both kinds of
// directory, 108 runs in all. The check on root's file holds for every run; the status and message
// are checked only for the command named in the plant.
TEST_F(HostileDirectoryTest, NoPlantMakesARootRunWriteRootsFile) {
  const std::string json = TeamJson();
  const fs::path input = scratch / "team.json";
  std::ofstream(input, std::ios::binary) << json;
  // The three numbers differ from those in kConfig, so if this journal were replayed into root's
  // file, the comparison of its bytes would show it.
  const std::string evil = "The Pavilion\r\n9\r\n9\r\n9\r\n-2.5E+01\r\n";
  struct Plant {
    const char* what;
    std::function<void(const fs::path&)> lay;
    const char* checkedBy;  // the first command below that works on the plant's file
    int status;             // of that command
    const char* line;       // a line its stderr holds ("" for none)
  };
  // LinkedToVictim's lambdas hold a reference to this string, so it must outlive the plants.
  const std::string v = victim.string();
  // The name made the board's link to root's file.
  const auto LinkedToVictim = [&](const char* name) {
    return [&v, name](const fs::path& d) {
      // The name has to be free before a link can take it. LIONS.MSG is not in the fixture, and
      // there remove just returns false.
      fs::remove(d / name);
      fs::create_symlink(v, d / name);
      AsNobody(d / name);
    };
  };
  const Plant plants[] = {
      {"CONFIG.PVL a link to root's file", LinkedToVictim("CONFIG.PVL"), "config", 5,
       "Runtime error 5 at open CONFIG.PVL"},
      {"SYSTEM.PVL a link to root's file", LinkedToVictim("SYSTEM.PVL"), "length", 5,
       "Runtime error 5 at open SYSTEM.PVL"},
      {"a team a link to root's file", LinkedToVictim("LIONS.DAT"), "config", 0, ""},
      {"a message file a link to root's file", LinkedToVictim("LIONS.MSG"), "config", 0, ""},
      {"a team a hard link to root's file",
       [&](const fs::path& d) {
         // A hard link is the victim's own inode, so AsNobody is not called here: it would change
         // the owner of root's file.
         fs::remove(d / "LIONS.DAT");
         fs::create_hard_link(v, d / "LIONS.DAT");
       },
       "config", 0, ""},
      {"CONFIG.PVL a hard link to root's file",
       [&](const fs::path& d) {
         fs::remove(d / "CONFIG.PVL");
         fs::create_hard_link(v, d / "CONFIG.PVL");
       },
       "config", 5, "Runtime error 5 at open CONFIG.PVL"},
      {"a valid journal for CONFIG.PVL, a link to root's file",
       [&](const fs::path& d) {
         // The base recorded is that of the plain CONFIG.PVL, which equals the victim's content.
         // The journal therefore fits root's file as well, and a base that does not match cannot
         // be what keeps it from being replayed there.
         PlantJournal(d, "CONFIG.PVL", evil);
         fs::remove(d / "CONFIG.PVL");
         fs::create_symlink(v, d / "CONFIG.PVL");
         AsNobody(d / "CONFIG.PVL");
       },
       "config", 5, "Runtime error 5 at open CONFIG.PVL"},
      {"a journal of another user",
       [&](const fs::path& d) {
         // The length is that of one team record, and 4242 is neither root nor nobody, so the
         // journal is foreign in both kinds of directory.
         PlantJournal(d, "LIONS.DAT", std::string(1190, 'x'));
         EXPECT_EQ(::lchown((d / ".LIONS.DAT.journal").c_str(), 4242, 4242), 0);
       },
       "team", 5,
       "stumpmaint: left .LIONS.DAT.journal alone: it is not an ordinary file of one link that "
       "belongs to this user"},
      {"a journal of a forged length",
       [&](const fs::path& d) { PlantJournal(d, "LIONS.DAT", "x", std::uint64_t{1} << 62); },
       "team", 5,
       "stumpmaint: left .LIONS.DAT.journal alone: its lengths are not those of a save of LIONS.DAT"},
  };
  const std::vector<std::vector<std::string>> commands = WritingCommands(input);
  for (const Kind kind : {Kind::BoardOwned, Kind::GroupWritable}) {
    for (const Plant& plant : plants) {
      for (const auto& command : commands) {
        SCOPED_TRACE(
            std::string(kind == Kind::BoardOwned ? "board's directory, " : "root:group 2775, ") +
            plant.what + ", " + command[0]);
        const fs::path dir = GameDirectory(kind);
        plant.lay(dir);
        // Taken after the plant is laid, and anew for each run: a hard link raises the victim's
        // link count, and those in earlier directories are still there, so the count keeps
        // growing.
        const Identity before = IdentityOf(victim);
        // The names present before the run, so that what the run itself made can be told apart
        // below.
        std::vector<fs::path> planted;
        for (const auto& entry : fs::directory_iterator(dir)) planted.push_back(entry.path());
        const RunResult run = Stumpmaint(dir, command);
        EXPECT_EQ(IdentityOf(victim), before) << "root's file was written; stderr: " << run.err;
        if (command[0] == plant.checkedBy) {
          EXPECT_EQ(run.status, plant.status) << run.err;
          // An empty line is found at position 0, so for those plants only the status counts.
          EXPECT_NE(run.err.find(plant.line), std::string::npos) << run.err;
        }
        // What the run made belongs to the board's account.
        for (const auto& entry : fs::directory_iterator(dir)) {
          // lstat, so that a link is judged by its own owner and not by that of the file it leads
          // to. The check is made only in the board's directory, since in the other kind the run
          // stays root.
          struct stat st {};
          ::lstat(entry.path().c_str(), &st);
          if (kind == Kind::BoardOwned &&
              std::find(planted.begin(), planted.end(), entry.path()) == planted.end()) {
            EXPECT_EQ(st.st_uid, kNobody) << entry.path() << " made as root";
          }
        }
      }
    }
  }
}

// export -o names the sysop's file: outside the game directory it is
// written as the invoking user; inside it, a link the board planted under
// that name never leads a root run to root's file.
TEST_F(HostileDirectoryTest, ExportWritesTheSysopsFileButNotThroughTheBoardsLink) {
  // The first export names the planted link inside the game directory and must fail; the second
  // names a path in scratch, which belongs to root, and must succeed. The backup has to be root's
  // even where the run otherwise takes nobody's identity.
  for (const Kind kind : {Kind::BoardOwned, Kind::GroupWritable}) {
    SCOPED_TRACE(kind == Kind::BoardOwned ? "board's directory" : "root:group 2775");
    const fs::path dir = GameDirectory(kind);
    fs::create_symlink(victim, dir / "out.json");
    AsNobody(dir / "out.json");
    const Identity before = IdentityOf(victim);
    const RunResult planted = Stumpmaint(dir, {"export", "LIONS.DAT", "-o", "out.json"});
    EXPECT_EQ(planted.status, 74) << planted.err;
    EXPECT_EQ(IdentityOf(victim), before) << "root's file was written";

    const fs::path backup = scratch / ("backup" + std::to_string(made) + ".json");
    const RunResult sysops = Stumpmaint(dir, {"export", "LIONS.DAT", "-o", backup.string()});
    EXPECT_EQ(sysops.status, 0) << sysops.err;
    struct stat st {};
    ASSERT_EQ(::stat(backup.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << "the sysop's backup belongs to the sysop";
    EXPECT_NE(Slurp(backup).find("\"LIONS.DAT\""), std::string::npos);
  }
}

// The files export and import name: a FIFO or device the board planted is
// refused at once; a link on the way into root's directory is not taken.
TEST_F(HostileDirectoryTest, NamedFilesAreOrdinaryFilesReachedWithoutTheBoardsLinks) {
  const std::string json = TeamJson();
  // Only root may write here. In the root:group directory the run has that right, yet the same
  // "Permission denied" is expected as in the board's directory, because the way in is a link of
  // the board's.
  const fs::path roots = scratch / "roots";
  fs::create_directory(roots);
  const fs::path boards = scratch / "boards";  // the board's own, outside the game directory
  fs::create_directory(boards);
  AsNobody(boards);
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> lay;
    std::vector<std::string> command;
    int status;
    std::string line;  // with DIR for the game directory's real path
  };
  // Opening a FIFO normally waits for the other end, and nobody opens it here. A run that did so
  // would hang until Stumpmaint's one-minute limit, which fails the test.
  const auto Fifo = [](const char* name) {
    return [name](const fs::path& d) {
      ASSERT_EQ(::mkfifo((d / name).c_str(), 0666), 0);
      AsNobody(d / name);
    };
  };
  // Character device 1:3 is the null device on Linux. It opens and ends at once, so a run that
  // just read it would see an empty file; the expected line comes only from a look at the file's
  // type.
  const auto Null = [](const char* name) {
    return [name](const fs::path& d) {
      ASSERT_EQ(::mknod((d / name).c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
      AsNobody(d / name);
    };
  };
  const auto LinkTo = [](const fs::path& to) {
    return [to](const fs::path& d) {
      fs::create_symlink(to, d / "exports");
      AsNobody(d / "exports");
    };
  };
  const Case cases[] = {
      {"export into a FIFO",
       Fifo("OUT.JSON"),
       {"export", "LIONS.DAT", "-o", "OUT.JSON"},
       74,
       "stumpmaint: DIR/OUT.JSON: not an ordinary file"},
      {"import from a FIFO",
       Fifo("IN.JSON"),
       {"import", "IN.JSON", "LIONS.DAT"},
       66,
       "stumpmaint: DIR/IN.JSON: not an ordinary file"},
      {"import from a device",
       Null("IN.JSON"),
       {"import", "IN.JSON", "LIONS.DAT"},
       66,
       "stumpmaint: DIR/IN.JSON: not an ordinary file"},
      {"import of a name that is not there",
       [](const fs::path&) {},
       {"import", "m.json", "LIONS.DAT"},
       66,
       "stumpmaint: DIR/m.json: no such file"},
      {"export through the board's link to root's directory",
       LinkTo(roots),
       {"export", "LIONS.DAT", "-o", "exports/LIONS.JSN"},
       74,
       "stumpmaint: cannot write DIR/exports/LIONS.JSN: Permission denied"},
      {"export through the board's link to its own directory",
       LinkTo(boards),
       {"export", "LIONS.DAT", "-o", "exports/LIONS.JSN"},
       0,
       ""},
  };
  for (const Kind kind : {Kind::BoardOwned, Kind::GroupWritable}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(
          std::string(kind == Kind::BoardOwned ? "board's directory, " : "root:group 2775, ") +
          c.what);
      const fs::path dir = GameDirectory(kind);
      c.lay(dir);
      const Identity team = IdentityOf(dir / "LIONS.DAT");
      RunResult run = Stumpmaint(dir, c.command);
      EXPECT_EQ(run.status, c.status) << run.err;
      std::string line = c.line;
      // The message holds the resolved path, so the placeholder is filled with the canonical one.
      // The case with an empty line has no placeholder and is left as it is.
      if (const std::size_t at = line.find("DIR"); at != std::string::npos)
        line.replace(at, 3, fs::canonical(dir).string());
      EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
      EXPECT_TRUE(fs::is_empty(roots)) << "a file was made in root's directory";
      EXPECT_EQ(IdentityOf(dir / "LIONS.DAT"), team);
      // The absolute path is the same path.
      if (c.command[0] == "import" && c.status != 0) {
        // An import path is resolved from the game directory given with -C, so joining the two
        // names the same file. Only the refused imports are repeated this way.
        std::vector<std::string> absolute = c.command;
        absolute[1] = (dir / absolute[1]).string();
        run = Stumpmaint(dir, absolute);
        EXPECT_EQ(run.status, c.status) << run.err;
      }
    }
    // The board's own directory took the board's file.
    struct stat st {};
    // The last case is the one that may write here. The file is removed afterwards, so that the
    // second kind cannot pass on what the first one left.
    ASSERT_EQ(::stat((boards / "LIONS.JSN").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kind == Kind::BoardOwned ? kNobody : 0u);
    fs::remove(boards / "LIONS.JSN");
  }
}

// Nodes share CONFIG.PVL by links; in both kinds of directory a link the
// directory's users made to their own file is written through.
TEST_F(HostileDirectoryTest, ASharedSettingsFileOfTheDirectorysUsersIsWrittenThroughItsLink) {
  for (const Kind kind : {Kind::BoardOwned, Kind::GroupWritable}) {
    SCOPED_TRACE(kind == Kind::BoardOwned ? "board's directory" : "root:group 2775");
    const fs::path dir = GameDirectory(kind);
    const fs::path shared = scratch / ("shared" + std::to_string(made) + ".PVL");
    std::ofstream(shared, std::ios::binary) << kConfig;
    AsNobody(shared);
    fs::remove(dir / "CONFIG.PVL");
    fs::create_symlink(shared, dir / "CONFIG.PVL");
    AsNobody(dir / "CONFIG.PVL");
    const RunResult run = Stumpmaint(dir, {"config", "--max-games", "7"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The starting text has no line that is just 7, so finding one proves that the value reached
    // the shared file. The link check after it shows that the link was not replaced by a new file.
    EXPECT_NE(Slurp(shared).find("\r\n7\r\n"), std::string::npos) << Slurp(shared);
    EXPECT_TRUE(fs::is_symlink(dir / "CONFIG.PVL"));
  }
}

TEST_F(HostileDirectoryTest, AWritableDirectoryAboveTheGameStopsARootRunWithOneLine) {
  const fs::path open = scratch / "open";
  fs::create_directory(open);
  ::chmod(open.c_str(), 0777);  // no sticky bit: anyone may swap the game away
  const fs::path dir = open / "game";
  fs::create_directory(dir);
  std::ofstream(dir / "CONFIG.PVL", std::ios::binary) << kConfig;
  const Identity before = IdentityOf(dir / "CONFIG.PVL");
  const RunResult run = Stumpmaint(dir, {"config", "--max-games", "4"});
  EXPECT_EQ(run.status, 77);
  // The whole of stderr is compared, not searched, so a second line of output would fail the test.
  EXPECT_EQ(run.err, "stumpmaint: not working in " + dir.string() + ": " + open.string() +
                         " can be changed by a user other than root and the directory's owner\n");
  EXPECT_EQ(IdentityOf(dir / "CONFIG.PVL"), before);
}

// The board's account owns the directory that holds the game directory
// and swaps it, in a loop, with a link of its own to a directory of root's.
// However the swaps fall, root's writing commands write only the board's.
TEST_F(HostileDirectoryTest, ALinkFlippedOnThePathNeverLeadsARootRunIntoRootsDirectory) {
  const std::string json = TeamJson();
  const fs::path input = scratch / "team.json";
  std::ofstream(input, std::ios::binary) << json;
  // A complete game directory with the same file names as the board's: a run led into it would
  // find the files it expects and could change them, so the comparison at the end has something to
  // catch.
  const fs::path roots = GameDirectory(Kind::GroupWritable);
  ::chmod(roots.c_str(), 0755);
  std::vector<std::pair<fs::path, Identity>> before;
  for (const auto& entry : fs::directory_iterator(roots))
    before.emplace_back(entry.path(), IdentityOf(entry.path()));
  const fs::path home = scratch / "home";
  fs::create_directory(home);
  AsNobody(home);
  // The board's game moves under a parent that nobody owns, which is what lets the flipper rename
  // it. The link beside it leads to root's directory, and swapping the two names turns home/game
  // into one or the other.
  fs::rename(GameDirectory(Kind::BoardOwned), home / "game");
  fs::create_symlink(roots, home / "flip");
  AsNobody(home / "flip");

  const pid_t flipper = ::fork();
  if (flipper == 0) {
    // The group goes first, because a process that has given up root's user id may no longer
    // change its group. If either call fails the child exits, so it does not flip as root.
    if (::setresgid(kNogroup, kNogroup, kNogroup) != 0 || ::setresuid(kNobody, kNobody, kNobody))
      ::_exit(1);
    const std::string game = (home / "game").string(), flip = (home / "flip").string();
    // RENAME_EXCHANGE swaps both names in one step, so home/game exists at every moment and a run
    // cannot fail just because it is missing. The loop has no end of its own; the parent kills it.
    for (;;) ::renameat2(AT_FDCWD, game.c_str(), AT_FDCWD, flip.c_str(), RENAME_EXCHANGE);
  }
  const std::vector<std::vector<std::string>> commands = WritingCommands(input);
  // How many runs meet the link depends on timing, so the number is recorded as a test property
  // and not checked.
  int refused = 0;
  for (int round = 0; round < 8; ++round) {
    for (const auto& command : commands) {
      SCOPED_TRACE(command[0]);
      const RunResult run = Stumpmaint(home / "game", command);
      // All eight rounds use the same directory and the swaps fall anywhere, so the outcome of a
      // single run is left open. Only status 70 is ruled out, and a 77 must name the link as its
      // reason.
      EXPECT_NE(run.status, 70) << run.err;
      if (run.status == 77) {
        ++refused;
        EXPECT_NE(run.err.find("stumpmaint: not following " + (home / "game").string() +
                               ": the link belongs to nobody"),
                  std::string::npos)
            << run.err;
      }
    }
  }
  ::kill(flipper, SIGKILL);
  ::waitpid(flipper, nullptr, 0);
  // Read once the flipper is gone. The count shows entries added to root's directory, and the
  // identities show any that were changed.
  std::vector<fs::path> after;
  for (const auto& entry : fs::directory_iterator(roots)) after.push_back(entry.path());
  EXPECT_EQ(after.size(), before.size()) << "something was made in root's directory";
  for (const auto& [path, identity] : before) EXPECT_EQ(IdentityOf(path), identity) << path;
  RecordProperty("refused", refused);
}

// A sparse 1 TiB plant of the reset's journal (its magic first) or of
// CONFIG.PVL: every command ends, its peak memory within a few MiB of the
// same command's in a plain directory, the plant untouched.
TEST_F(HostileDirectoryTest, ATebibytePlantIsNeverReadWhole) {
  constexpr off_t kTebibyte = off_t{1} << 40;
  const std::string journalLine =
      "stumpmaint: .stumpmaint-reset.journal is not this utility's: move it away to reset";
  const std::string configLine =
      "stumpmaint: CONFIG.PVL is longer than 64 KiB, more than a settings file holds: nothing "
      "was changed";
  struct Plant {
    const char* name;
    std::string content;
    // A reference to one of the two strings above, which outlive the array.
    const std::string& line;
  };
  const Plant plants[] = {{".stumpmaint-reset.journal", "STUMPRST", journalLine},
                          {"CONFIG.PVL", "The Pavilion\r\n", configLine}};
  const std::vector<std::vector<std::string>> commands = {
      {"list"},
      {"config"},
      {"config", "--max-games", "3"},
      {"length", "--normal"},
      {"team", "LIONS.DAT", "--games-left", "3"},
      {"new", "NEWT", "--slots", "12"},
      {"reset", "--dry-run"},
      {"reset", "--yes"}};
  for (const Kind kind : {Kind::BoardOwned, Kind::GroupWritable}) {
    // The peak of each command in a directory without a plant, kept in the order of `commands`, so
    // that plain[i] is the measure for commands[i] below.
    std::vector<long> plain;
    for (const auto& command : commands)
      plain.push_back(Stumpmaint(GameDirectory(kind), command).peakKib);
    for (const Plant& plant : plants) {
      for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::vector<std::string>& command = commands[i];
        SCOPED_TRACE(std::string(plant.name) + ", " + command[0] +
                     (command.size() > 1 ? " " + command[1] : ""));
        const fs::path dir = GameDirectory(kind);
        const fs::path planted = dir / plant.name;
        // Written as a short file, then stretched by truncate, which leaves a hole that reads as
        // zeros and takes up almost no disk space. The owner is set to the directory's, so that it
        // cannot be the reason for a refusal.
        std::ofstream(planted, std::ios::binary) << plant.content;
        ASSERT_EQ(::truncate(planted.c_str(), kTebibyte), 0);
        struct stat owner {};
        ::stat(dir.c_str(), &owner);
        ASSERT_EQ(::chown(planted.c_str(), owner.st_uid, owner.st_gid), 0);
        const RunResult run = Stumpmaint(dir, command);
        EXPECT_NE(run.status, 70) << run.err;
        // The allowance is 8 * 1024 KiB, or 8 MiB: room for normal variation, but far too little
        // for a run that reads the plant into memory.
        EXPECT_LT(run.peakKib, plain[i] + 8 * 1024) << "peak KiB, against " << plain[i];
        EXPECT_EQ(fs::file_size(planted), static_cast<std::uintmax_t>(kTebibyte));
        // Both reset commands must refuse either plant. The CONFIG.PVL plant stops every other
        // command too except list, while beside the journal plant the rest only have to stay
        // within the limits above.
        const bool refused = command[0] == "reset" ||
                             (plant.name == std::string("CONFIG.PVL") && command[0] != "list");
        // The name is turned into a std::string because comparing two char pointers would compare
        // addresses and not text.
        const int status = plant.name == std::string("CONFIG.PVL") ? 65 : 1;
        if (refused) {
          EXPECT_EQ(run.status, status) << run.err;
          EXPECT_NE(run.err.find(plant.line), std::string::npos) << run.err;
        }
      }
    }
  }
}

// A reset journal or backup folder that is not this utility's stops the
// dry run as it stops the real run: the same line, the same status, and
// neither changes a file.
TEST_F(HostileDirectoryTest, TheDryRunRefusesWhatTheRealRunRefuses) {
  const std::string journalLine =
      "stumpmaint: .stumpmaint-reset.journal is not this utility's: move it away to reset";
  const std::string backupLine =
      "stumpmaint: .stumpmaint-reset is not a private folder of this user (a link, a file or "
      "another's)";
  const auto Owned = [](const fs::path& path, uid_t uid) {
    EXPECT_EQ(::lchown(path.c_str(), uid, uid), 0);
  };
  struct Plant {
    const char* what;
    std::function<void(const fs::path&)> lay;
    const std::string& line;
  };
  const Plant plants[] = {
      {"journal a link to nowhere",
       [](const fs::path& d) { fs::create_symlink("nowhere", d / ".stumpmaint-reset.journal"); },
       journalLine},
      {"journal a directory",
       [](const fs::path& d) { fs::create_directory(d / ".stumpmaint-reset.journal"); },
       journalLine},
      {"journal another user's",
       [&](const fs::path& d) {
         // The content starts with the same magic as the plant of the test above, so the owner is
         // what sets this journal apart.
         std::ofstream(d / ".stumpmaint-reset.journal", std::ios::binary) << "STUMPRST";
         Owned(d / ".stumpmaint-reset.journal", 4242);
       },
       journalLine},
      {"journal longer than a reset writes",
       [&](const fs::path& d) {
         std::ofstream(d / ".stumpmaint-reset.journal", std::ios::binary) << "STUMPRST";
         // (64 << 20) + 1 is 67,108,865 bytes, one more than 64 MiB. The owner is then set to the
         // directory's, which leaves the length as the reason for the refusal.
         ASSERT_EQ(::truncate((d / ".stumpmaint-reset.journal").c_str(), (64 << 20) + 1), 0);
         struct stat st {};
         ::stat(d.c_str(), &st);
         Owned(d / ".stumpmaint-reset.journal", st.st_uid);
       },
       journalLine},
      {"backup folder a link",
       [&](const fs::path& d) { fs::create_symlink(scratch, d / ".stumpmaint-reset"); },
       backupLine},
      {"backup folder a file",
       [](const fs::path& d) { std::ofstream(d / ".stumpmaint-reset") << "x"; }, backupLine},
      {"backup folder another user's",
       [&](const fs::path& d) {
         fs::create_directory(d / ".stumpmaint-reset");
         Owned(d / ".stumpmaint-reset", 4242);
       },
       backupLine},
  };
  for (const Kind kind : {Kind::BoardOwned, Kind::GroupWritable}) {
    for (const Plant& plant : plants) {
      SCOPED_TRACE(
          std::string(kind == Kind::BoardOwned ? "board's directory, " : "root:group 2775, ") +
          plant.what);
      const fs::path dir = GameDirectory(kind);
      plant.lay(dir);
      const Identity team = IdentityOf(dir / "LIONS.DAT");
      const Identity system = IdentityOf(dir / "SYSTEM.PVL");
      // Both runs use the same directory, dry run first. The second meets the same plant only
      // because the first leaves it in place, and the two identities taken before must hold after
      // both.
      const RunResult dry = Stumpmaint(dir, {"reset", "--dry-run"});
      const RunResult real = Stumpmaint(dir, {"reset", "--yes"});
      EXPECT_EQ(dry.status, 1) << dry.err;
      EXPECT_EQ(real.status, 1) << real.err;
      EXPECT_NE(dry.err.find(plant.line), std::string::npos) << dry.err;
      EXPECT_NE(real.err.find(plant.line), std::string::npos) << real.err;
      EXPECT_EQ(IdentityOf(dir / "LIONS.DAT"), team);
      EXPECT_EQ(IdentityOf(dir / "SYSTEM.PVL"), system);
    }
  }
}

// A team file of 1 TiB (sparse) costs what one of 16 records costs.
TEST_F(HostileDirectoryTest, AHugeTeamFileIsReadNoFurtherThanSixteenRecords) {
  const fs::path dir = GameDirectory(Kind::GroupWritable);
  ::chmod(dir.c_str(), 0755);
  const std::vector<std::vector<std::string>> commands = {
      {"list"}, {"check", "LIONS.DAT"}, {"show", "LIONS.DAT"}, {"export", "LIONS.DAT"}};
  std::vector<long> small;
  // Measured while the file still has its normal size, and so before the truncate calls below.
  for (const auto& command : commands) small.push_back(Stumpmaint(dir, command).peakKib);
  ASSERT_EQ(::truncate((dir / "LIONS.DAT").c_str(), 16 * 1190), 0);
  // The records after the team's own are a hole that reads as zeros. At 1 TiB the file does not
  // end on a record boundary, which gives the export a part record to report.
  ASSERT_EQ(::truncate((dir / "LIONS.DAT").c_str(), off_t{1} << 40), 0);
  for (std::size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(commands[i][0]);
    const RunResult run = Stumpmaint(dir, commands[i]);
    EXPECT_NE(run.status, 70) << run.err;
    EXPECT_LT(run.peakKib, small[i] + 8 * 1024) << "peak KiB, against " << small[i];
    if (commands[i][0] == "export") {
      // Worked out: 2^40 bytes less 16 * 1190 = 19,040, divided by 1190, gives 923,959,335 whole
      // records, with 86 bytes left over. Both numbers follow from the file's size alone, so they
      // can be reported without reading that far.
      EXPECT_NE(run.err.find("stumpmaint: LIONS.DAT: the " +
                             std::to_string(((std::uint64_t{1} << 40) - 16 * 1190) / 1190) +
                             " records past the 16th are left out"),
                std::string::npos)
          << run.err;
      // The part record at the end is said too, though the read stopped
      // long before it.
      EXPECT_NE(run.err.find("stumpmaint: LIONS.DAT: the " +
                             std::to_string((std::uint64_t{1} << 40) % 1190) +
                             " bytes past the last whole record are left out"),
                std::string::npos)
          << run.err;
    }
  }
}

}  // namespace

namespace {

// A team save cut short left its journal; the game then wrote a field the
// save did not touch. The next writing command that works on that team
// (or on the whole directory) finishes the save and keeps the game's
// field, and says so.
TEST_F(HostileDirectoryTest, TheNextCommandFinishesAStaleSaveAndKeepsTheGamesWrite) {
  const fs::path dir = GameDirectory(Kind::GroupWritable);
  ::chmod(dir.c_str(), 0755);
  const std::string old = Slurp(dir / "LIONS.DAT");
  const std::size_t gamesLeft = FindRecordField("GamesLeftToday")->offset;
  const std::size_t lastPlayed = FindRecordField("LastPlayed")->offset;
  // Each field must start out different from the value it is given below, or the checks at the end
  // would pass without any recovery.
  ASSERT_NE(old[gamesLeft], 3);
  ASSERT_NE(old[lastPlayed], 7);
  std::string saved = old;
  saved[gamesLeft] = 3;
  // The fields are two bytes, low byte first, so 3 and 0 make the number 3.
  saved[gamesLeft + 1] = 0;
  // The block covers the whole file and so carries the old LastPlayed too. Only the base added by
  // WithBase shows that GamesLeftToday is all the save changed; writing the block as it stands
  // would put the old LastPlayed back.
  JournalWrite write{"LIONS.DAT", saved.size(), {{0, Bytes(saved.begin(), saved.end())}}};
  const Bytes journal = EncodeJournal(WithBase(write, Bytes(old.begin(), old.end())));
  std::ofstream(dir / ".LIONS.DAT.journal", std::ios::binary)
      .write(reinterpret_cast<const char*>(journal.data()),
             static_cast<std::streamsize>(journal.size()));
  // Built from the old bytes and not the saved ones: the save had written its journal but nothing
  // yet to the team file when the game wrote its field.
  std::string game = old;
  game[lastPlayed] = 7;
  game[lastPlayed + 1] = 0;
  std::ofstream(dir / "LIONS.DAT", std::ios::binary) << game;

  // A run that works on other files only leaves it for one that works on it.
  const RunResult other = Stumpmaint(dir, {"config", "--grace-days", "12"});
  EXPECT_EQ(other.status, 0);
  EXPECT_EQ(other.err, "");
  EXPECT_TRUE(fs::exists(dir / ".LIONS.DAT.journal"));
  // Sets a third field, so that neither of the two checked below can owe its value to this
  // command.
  const RunResult run = Stumpmaint(dir, {"team", "LIONS.DAT", "--never-delete", "y"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "stumpmaint: finished an interrupted save of LIONS.DAT\n");
  const std::string after = Slurp(dir / "LIONS.DAT");
  // The 3 can only come from the journal and the 7 only from the file as the game left it, so the
  // two together prove a merge. The journal must then be gone, or a later run would take up the
  // save again.
  EXPECT_EQ(after[gamesLeft], 3);
  EXPECT_EQ(after[lastPlayed], 7);
  EXPECT_FALSE(fs::exists(dir / ".LIONS.DAT.journal"));
}

}  // namespace
