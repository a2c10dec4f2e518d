/*
 * Exercises lookup, reading, creation, replacement and deletion of DOS-named files against real
 * entries in a scratch game directory. Tests lay out entries with plain file calls, act on them
 * under a name often typed in another case, then compare contents and the full directory listing,
 * so a stray hidden file fails a test as surely as wrong bytes. Creation runs as CreateDosFile,
 * AppendBytes, FinishDosFile, and much is checked between those steps. Failures are provoked
 * through permissions, a fault hook or a file size limit; these outlast the call under test, so
 * the order of setting and restoring them matters.
 */
#include "core/journal/dos_files.h"
#include "core/journal/journal.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>

#include "console/input.h"
#include "core/files/fault_points.h"
#include "core/files/runtime_error.h"
#include "support/game_dir.h"
#include "support/screen_checks.h"

namespace fs = std::filesystem;

namespace {

// The iterator leaves out "." and ".." but returns hidden names, so journals and ".creating" files
// show up in a comparison. The set removes any dependence on directory order.
std::set<std::string> Entries(const fs::path& dir = ".") {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}


// Uses lstat, so a symbolic link would be described itself and not its target. On failure the test
// is marked failed and a zeroed struct comes back.
struct stat StatOf(const char* path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path, &st), 0) << path;
  return st;
}

// Writes past `bytes` fail with EFBIG instead of killing the process.
struct FileSizeLimit {
  // Holds both the soft and the hard limit, so the destructor can put back exactly what was there.
  rlimit previous{};
  void (*previousHandler)(int) = nullptr;
  // Lowers only the soft limit. An unprivileged process may raise that again up to the hard limit,
  // but could never regain a lowered hard limit.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // Ignored before the limit drops: the default action of SIGXFSZ ends the process, and only an
    // ignored signal lets the write return EFBIG.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Undoes the constructor in reverse: the limit goes up first, so no write can meet the low limit
  // with the old handler back in force.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
  }
};

using DosFilesTest = GameDirTest;

TEST(DosName, WhatDosCouldCreate) {
  struct Case {
    std::string name;
    bool valid;
  };
  // The accepted shape is a base of 1 to 8 characters, then optionally one dot and 1 to 3 more.
  // Device names are tested at their edges: COM4 and LPT3 are refused, while COM5 and LPT4 are
  // ordinary names, as is CONS, which merely begins with CON.
  const Case cases[] = {
      {"A", true},
      {"ABCDEFGH.ABC", true},
      {"team1.dat", true},
      {"{}~!#$%&.'()", true},
      {"-@^_`.A1", true},
      {"ABCDEFGHI", false},     // base of 9
      {"A.ABCD", false},        // extension of 4
      {".DAT", false},          // empty base
      {"TEAM.", false},         // dot without extension
      {"A.B.C", false},
      {"A B.DAT", false},
      {"A+B.DAT", false},
      {"A*.DAT", false},
      {"\x82T.DAT", false},     // beyond ASCII
      {"CON", false},
      {"prn", false},
      {"Aux.DAT", false},       // a device whatever the extension
      {"NUL.TXT", false},
      {"COM1", false},
      {"com4.dat", false},
      {"LPT1", false},
      {"lpt3.x", false},
      {"COM5", true},
      {"LPT4.DAT", true},
      {"CONS.DAT", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidDosName(c.name), c.valid) << c.name;
}

TEST_F(DosFilesTest, LookupIgnoresCaseAndPrefersTheExactSpelling) {
  // This and the next file differ only in case and must exist side by side, so the test needs a
  // file system that tells case apart.
  WriteText("TEAM1.DAT", "upper");
  WriteText("Team1.dat", "mixed");
  WriteText("lions.dat", "lions");
  fs::create_directory("CLUB.DAT");
  WriteText("club.dat", "club");
  fs::create_directory("EMPTY.DAT");
  // The target is an ordinary file, so a failed lookup of LINK.DAT shows that the link itself is
  // what gets refused.
  fs::create_symlink("lions.dat", "LINK.DAT");
  struct Case {
    std::string typed;
    std::optional<std::string> real;
  };
  // For "team1.dat" both spellings match without case. They first differ at the second letter,
  // where 'E' (0x45) sorts below 'e' (0x65), so TEAM1.DAT wins. A directory is passed over even
  // when its spelling is exact, which lets CLUB.DAT resolve to club.dat.
  const Case cases[] = {
      {"TEAM1.DAT", "TEAM1.DAT"},
      {"Team1.dat", "Team1.dat"},
      {"team1.dat", "TEAM1.DAT"},  // neither exact: the first by name
      {"LIONS.DAT", "lions.dat"},
      {"CLUB.DAT", "club.dat"},    // the exact name is a directory
      {"EMPTY.DAT", std::nullopt},
      {"LINK.DAT", std::nullopt},
      {"LIONS", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindDosFile(c.typed), c.real) << c.typed;
    // Existence must agree with the lookup for every row, including those where only a directory
    // or a link bears the name.
    EXPECT_EQ(FileExists(c.typed), c.real.has_value()) << c.typed;
  }
}

TEST_F(DosFilesTest, ReadOnlyFileExistsButCannotBeOpenedForUpdate) {
  WriteText("TEAM1.DAT", "team");
  // Leaves no write bit at all, so the file can be found and read but an open for reading and
  // writing is denied.
  fs::permissions("TEAM1.DAT", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_TRUE(FileExists("team1.dat"));
  EXPECT_FALSE(CanOpenForUpdate("team1.dat"));
  WriteText("TEAM2.DAT", "team");
  EXPECT_TRUE(CanOpenForUpdate("team2.dat"));
  // A missing file gives the same false as a protected one; callers needing the difference must
  // also ask FileExists.
  EXPECT_FALSE(CanOpenForUpdate("TEAM3.DAT"));
}

TEST_F(DosFilesTest, PathsAndNonDosNamesDenoteNothingAndAreNeverCreated) {
  WriteText("TEAM1.DAT", "team");
  fs::create_directory("sub");
  WriteText("sub/TEAM1.DAT", "inner");
  WriteText(".HIDDEN", "hidden");
  // Leads to a file that really exists, so its refusal can only come from the form of the name.
  const std::string absolute = (dir / "TEAM1.DAT").string();
  // Several of these would reach a real entry if passed straight to the system. The explicit
  // lengths keep the embedded zero bytes: cut at the zero, the ten-byte "TEAM1.DAT\0" would turn
  // into the name of the existing file.
  const std::string names[] = {
      "", ".", "..", "./TEAM1.DAT", "sub/TEAM1.DAT", "TEAM1.DAT/", "../TEAM1.DAT",
      absolute, std::string("TEAM1.DAT\0", 10), std::string("TE\0M1.DAT", 9), ".HIDDEN",
      "sub", "NUL", "CON.DAT",
  };
  // Taken before the calls so that the comparison after the loop catches both a file created and a
  // file deleted by a bad name.
  const std::set<std::string> before = Entries();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FindDosFile(name), std::nullopt);
    EXPECT_FALSE(FileExists(name));
    EXPECT_FALSE(CanOpenForUpdate(name));
    EXPECT_FALSE(CreateDosFile(name).has_value());
    EXPECT_FALSE(DeleteDosFile(name));
    // Reading reports a bad name as a file not found, the same code as for a well-formed name that
    // is missing.
    EXPECT_EQ(CaughtError([&] { ReadFileForUpdate(name); }).code, kErrorFileNotFound);
  }
  EXPECT_EQ(Entries(), before);
  // The listing compares names only, so the contents are checked separately for an overwrite.
  EXPECT_EQ(ReadText("TEAM1.DAT"), "team");
  EXPECT_EQ(ReadText("sub/TEAM1.DAT"), "inner");
  EXPECT_EQ(ReadText(".HIDDEN"), "hidden");
}

TEST_F(DosFilesTest, TeamFileSearchListsOrdinaryDatFilesSorted) {
  WriteText("zulu.dat", "");
  WriteText("ALPHA.DAT", "");
  WriteText("Mid.Dat", "");
  // From here to the dangling link each entry breaks one condition: wrong extension, extension too
  // long, empty base, base over eight characters, a space, a directory, and links with and without
  // a target.
  WriteText("NOTES.TXT", "");
  WriteText("ALPHA.DATA", "");
  WriteText(".HIDE.DAT", "");
  WriteText("TOOLONGNAME.DAT", "");
  WriteText("TWO WORD.DAT", "");
  fs::create_directory("FOLDER.DAT");
  fs::create_symlink("ALPHA.DAT", "LINK.DAT");
  fs::create_symlink("MISSING", "DANGLE.DAT");
  WriteText("RO.DAT", "");
  // Listing does not depend on being able to write, so RO.DAT still has to appear.
  fs::permissions("RO.DAT", fs::perms::owner_read);
  const std::vector<ListedFile> listed = FindTeamFiles();
  std::vector<std::pair<std::string, std::string>> got;
  // The display name is the upper-case form and the real name the spelling on disk, so Mid.Dat
  // gives the pair MID.DAT and Mid.Dat. Opening has to use the latter where case matters.
  for (const ListedFile& f : listed) got.emplace_back(f.displayName, f.realName);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ALPHA.DAT", "ALPHA.DAT"}, {"MID.DAT", "Mid.Dat"}, {"RO.DAT", "RO.DAT"},
      {"ZULU.DAT", "zulu.dat"}};
  EXPECT_EQ(got, expected);
}

// Names alike in their first eight characters are ordered by the rest, two
// spellings of one name by the real one; a journal marks only its own file.
TEST_F(DosFilesTest, ListedTeamFilesSortPastTheirFirstCharactersAndKnowTheirJournals) {
  // Written out of order on purpose. ABCDEFG.DAT must come before ABCDEFGH.DAT because '.' (0x2E)
  // sorts below 'H' (0x48), and abcdefgh.dat before ABCDEFGZ.DAT because case is ignored until two
  // names are otherwise equal.
  for (const char* name : {"ABCDEFGZ.DAT", "abcdefgh.dat", "ABCDEFG.DAT", "ABCDEFGH.DAT", "B.DAT"})
    WriteText(name, "");
  // Belongs to the lower-case file alone; ABCDEFGH.DAT must stay unmarked although both are the
  // same DOS name.
  WriteText(".abcdefgh.dat.journal", "");
  // A bare ".journal" names no file, and the next entry has text after the suffix, so neither may
  // mark anything; B.DAT is expected to stay false.
  WriteText(".journal", "");
  WriteText(".B.DAT.journal.old", "");
  const ListedFiles listed = FindListedFiles("DAT");
  std::vector<std::pair<std::string, bool>> got;
  for (std::size_t i = 0; i < listed.size(); ++i)
    got.emplace_back(std::string(listed[i].realName), listed[i].journalListed);
  const std::vector<std::pair<std::string, bool>> expected = {
      {"ABCDEFG.DAT", false}, {"ABCDEFGH.DAT", false}, {"abcdefgh.dat", true},
      {"ABCDEFGZ.DAT", false}, {"B.DAT", false}};
  EXPECT_EQ(got, expected);
}

TEST_F(DosFilesTest, ReadsReportMissingAndUnopenableFiles) {
  WriteBytes("TEAM1.DAT", Bytes{1, 2, 3, 4, 5});
  EXPECT_EQ(ReadFileForUpdate("team1.dat"), (Bytes{1, 2, 3, 4, 5}));
  // The second argument caps the bytes read: 3 of the 5 gives the first three, and 0 gives an
  // empty result without an error.
  EXPECT_EQ(ReadFileForUpdate("team1.dat", 3), (Bytes{1, 2, 3}));
  EXPECT_EQ(ReadFileForUpdate("team1.dat", 0), Bytes{});

  // With no file found, the location can only carry the name as typed. The denied case below was
  // typed CONFIG.PVL but reports config.pvl, the name on disk.
  const RuntimeError missing = CaughtError([] { ReadFileForUpdate("TEAM2.DAT"); });
  EXPECT_EQ(missing.code, kErrorFileNotFound);
  EXPECT_EQ(missing.location, "open TEAM2.DAT");

  WriteText("config.pvl", "Board\r\n1\r\n");
  fs::permissions("config.pvl", fs::perms::owner_read);
  const RuntimeError denied = CaughtError([] { ReadFileForUpdate("CONFIG.PVL"); });
  EXPECT_EQ(denied.code, kErrorAccessDenied);
  EXPECT_EQ(denied.location, "open config.pvl");
  // Text files are only read, so read-only ones are fine.
  EXPECT_EQ(ReadTextFile("CONFIG.PVL"), "Board\r\n1\r\n");
  EXPECT_EQ(CaughtError([] { ReadTextFile("SYSTEM.PVL"); }).code, kErrorFileNotFound);
}

TEST_F(DosFilesTest, CreatingOverAnotherCaseReplacesThatFileWholeAtTheEnd) {
  WriteBytes("Lions.Dat", Bytes(3000, 7));
  {
    // The object goes out of scope without FinishDosFile, and its appended byte must never reach
    // the old file.
    std::optional<DosFile> dropped = CreateDosFile("lions.dat");
    ASSERT_TRUE(dropped.has_value());
    AppendBytes(*dropped, Bytes{9});
  }  // never finished, as when the creation is interrupted
  EXPECT_EQ(ReadBytes("Lions.Dat"), Bytes(3000, 7));

  std::optional<DosFile> file = CreateDosFile("LIONS.DAT");
  ASSERT_TRUE(file.has_value());
  // The existing spelling wins over the typed one, so replacing cannot leave two files that are
  // one name to DOS.
  EXPECT_EQ(file->name, "Lions.Dat");
  AppendBytes(*file, Bytes{1, 2});
  AppendBytes(*file, Bytes{3});
  EXPECT_EQ(ReadBytes("Lions.Dat"), Bytes(3000, 7));  // untouched until the last
  FinishDosFile(*file);
  EXPECT_EQ(Entries(), std::set<std::string>{"Lions.Dat"});
  // Three bytes take the place of 3000, so finishing must also cut off the old tail.
  EXPECT_EQ(ReadBytes("Lions.Dat"), (Bytes{1, 2, 3}));

  // Record by record (C), a new name is created as typed and takes each
  // record as it comes.
  std::optional<DosFile> fresh = CreateDosFile("tigers.DAT", NewFileWrite::RecordByRecord);
  ASSERT_TRUE(fresh.has_value());
  EXPECT_EQ(fresh->name, "tigers.DAT");
  // The file is already there, and empty, before the first record is appended.
  EXPECT_EQ(ReadBytes("tigers.DAT"), Bytes{});
  AppendBytes(*fresh, Bytes{4});
  EXPECT_EQ(ReadBytes("tigers.DAT"), Bytes{4});
  FinishDosFile(*fresh);
  EXPECT_EQ(ReadBytes("tigers.DAT"), Bytes{4});
}

// Whole (K, new, import): a new name does not exist until it is complete,
// and never takes the place of a file that appeared meanwhile.
TEST_F(DosFilesTest, ANewNameWrittenWholeAppearsCompleteOrNotAtAll) {
  std::optional<DosFile> file = CreateDosFile("NEWT.DAT");
  ASSERT_TRUE(file.has_value());
  AppendBytes(*file, Bytes{1, 2});
  // Hidden names count here too, so appended bytes leave no trace in the directory until
  // FinishDosFile.
  EXPECT_TRUE(Entries().empty());
  FinishDosFile(*file);
  EXPECT_EQ(Entries(), std::set<std::string>{"NEWT.DAT"});
  EXPECT_EQ(ReadBytes("NEWT.DAT"), (Bytes{1, 2}));

  struct Case {
    const char* what;
    // Runs after the append and before the finish, the gap in which a fault or another program can
    // interfere.
    std::function<void()> meanwhile;
    const char* error;
    Bytes left;  // in RACE.DAT afterwards; none: no such file
  };
  // The faults are set on the hidden ".creating" file, because that is where the bytes go first,
  // yet the error must name RACE.DAT, which the caller asked for. In the third case the single
  // byte 7 has to survive the 5000 bytes of the new file.
  const Case cases[] = {
      {"a failed write", [] { SetFaultHook(FailCall(SystemCall::Write, ".RACE.DAT.creating")); },
       "Runtime error 101 at write RACE.DAT", {}},
      {"a failed flush", [] { SetFaultHook(FailCall(SystemCall::Flush, ".RACE.DAT.creating")); },
       "Runtime error 101 at write RACE.DAT", {}},
      {"the name taken meanwhile", [] { WriteBytes("RACE.DAT", Bytes{7}); },
       "Runtime error 5 at create RACE.DAT", Bytes{7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what an earlier case left; removing a missing file is no error here.
    fs::remove("RACE.DAT");
    std::optional<DosFile> race = CreateDosFile("RACE.DAT");
    ASSERT_TRUE(race.has_value());
    AppendBytes(*race, Bytes(5000, 3));
    c.meanwhile();
    try {
      FinishDosFile(*race);
      // Marks the failure without leaving the test, so the hook is still cleared below.
      ADD_FAILURE() << "no failure reported";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    SetFaultHook({});
    // A missing file and an empty one look alike in this comparison; the listing that follows
    // tells them apart.
    EXPECT_EQ(fs::exists("RACE.DAT") ? ReadBytes("RACE.DAT") : Bytes{}, c.left);
    std::set<std::string> expected{"NEWT.DAT"};
    if (!c.left.empty()) expected.insert("RACE.DAT");
    EXPECT_EQ(Entries(), expected) << "no hidden file left";
  }

  // A crash's leftover goes at the next recovery; what no DOS name fits stays.
  WriteBytes(".GONE.DAT.creating", Bytes(10, 1));
  // Without the leading dot and the suffix this leaves "sysop-notes", whose eleven characters are
  // no DOS name, so recovery must not claim it.
  WriteBytes(".sysop-notes.creating", Bytes(10, 1));
  EXPECT_EQ(RecoverJournals().notes,
            std::vector<std::string>{
                "stumpmaint: removed .GONE.DAT.creating, left by a creation cut short"});
  EXPECT_FALSE(fs::exists(".GONE.DAT.creating"));
  EXPECT_TRUE(fs::exists(".sysop-notes.creating"));
}

// A name taken in another case by an entry that is no ordinary file is not
// created beside it, and the entry is never opened (a FIFO would hang).
TEST_F(DosFilesTest, CreationRefusedByAnyOtherEntryOfTheNameInAnyCase) {
  fs::create_directory("DIRX.DAT");
  // The link is made before its target exists, which is allowed. Once lions.dat is written, a
  // creation that followed the link would overwrite it, and the last check would show that.
  fs::create_symlink("lions.dat", "LINKX.DAT");
  WriteText("lions.dat", "lions");
  ASSERT_EQ(::mkfifo("PIPEX.DAT", 0666), 0);
  for (const char* typed : {"dirx.dat", "DIRX.DAT", "linkx.DAT", "pipex.dat"}) {
    EXPECT_FALSE(CreateDosFile(typed).has_value()) << typed;
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"DIRX.DAT", "LINKX.DAT", "lions.dat", "PIPEX.DAT"}));
  EXPECT_EQ(ReadText("lions.dat"), "lions");
}

// A leftover of a creation that recovery leaves alone (no ordinary file)
// is named, for the sysop to move away.
TEST_F(DosFilesTest, ALeftoverCreatingNameThatIsNoFileIsNamed) {
  // Occupies the hidden name that a whole creation of ZED.DAT needs. The error gives that name and
  // not ZED.DAT, since it is the entry in the way.
  fs::create_directory(".ZED.DAT.creating");
  EXPECT_EQ(CaughtError([] { CreateWhole("ZED.DAT", Bytes(10, 1)); }).location,
            "create .ZED.DAT.creating");
  EXPECT_FALSE(fs::exists("ZED.DAT"));
}

TEST_F(DosFilesTest, CreationRefusedByReadOnlyFileOrDirectory) {
  WriteText("TEAM1.DAT", "keep");
  fs::permissions("TEAM1.DAT", fs::perms::owner_read);
  EXPECT_FALSE(CreateDosFile("team1.dat").has_value());
  EXPECT_EQ(ReadText("TEAM1.DAT"), "keep");

  WriteText("TEAM2.DAT", "old");
  // Without the write bit the directory can be searched and its files opened, but no entry can be
  // added or removed, so neither a new file nor a journal is possible.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(CreateDosFile("NEW.DAT").has_value());
  // Replacing an existing file needs no new entry: it is written in place.
  std::optional<DosFile> file = CreateDosFile("TEAM2.DAT");
  ASSERT_TRUE(file.has_value());
  AppendBytes(*file, Bytes{'n', 'e', 'w'});
  FinishDosFile(*file);
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(Entries(), (std::set<std::string>{"TEAM1.DAT", "TEAM2.DAT"}));
  EXPECT_EQ(ReadText("TEAM2.DAT"), "new");
}

// In place under the journal: the same file, whatever its links, owner and
// mode, and no journal or other entry left; where the directory takes no
// new file, in place without a journal.
TEST_F(DosFilesTest, ReplaceKeepsTheFileItself) {
  struct Case {
    const char* why;
    bool hardLink;
    bool readOnlyDir;
  };
  const Case cases[] = {{"one link", false, false},
                        {"several hard links", true, false},
                        {"directory takes no new file", false, true}};
  // Giving a file to another user takes privilege, so the ownership part of the check has
  // substance only under root.
  const bool root = ::geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Comes before the removals, which would fail in a directory without its write bit.
    fs::permissions(dir, fs::perms::owner_all);
    for (const auto& name : Entries()) fs::remove(name);
    WriteBytes("Team1.Dat", Bytes(3000, 7));
    fs::permissions("Team1.Dat", fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read);
    // A linked file of another user is never written: another group only.
    if (root) {
      ASSERT_EQ(::chown("Team1.Dat", c.hardLink ? 0 : 1234, 5678), 0);
    }
    if (c.hardLink) fs::create_hard_link("Team1.Dat", "BACKUP");
    // Done last in the preparation, since the file and its second link could not be created
    // afterwards.
    if (c.readOnlyDir) fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    // Taken after the link is made, so the expected link count is already 2 in that case.
    const struct stat before = StatOf("Team1.Dat");

    ReplaceFile("team1.dat", Bytes(1190, 9));

    const struct stat after = StatOf("Team1.Dat");
    // An unchanged inode shows the data was written into the existing file; a new file renamed
    // over it would have another number and would cut the hard link.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    // The file shrinks from 3000 to 1190 bytes, so a missing truncation would leave old sevens at
    // the end.
    EXPECT_EQ(ReadBytes("Team1.Dat"), Bytes(1190, 9));
    if (c.hardLink) {
      EXPECT_EQ(ReadBytes("BACKUP"), Bytes(1190, 9));
    }
    EXPECT_EQ(Entries().size(), c.hardLink ? 2u : 1u);
  }
}

// The journal is written before the file: a write that fails there (here
// the file size limit, below the journal's size) leaves the file whole and
// no journal.
TEST_F(DosFilesTest, FailedJournalWriteLeavesOldFileWhole) {
  WriteBytes("TEAM1.DAT", Bytes(3000, 7));
  // Declared outside the inner block so that the checks run after the size limit is lifted.
  RuntimeError error(0, "");
  {
    FileSizeLimit limit(100);
    error = CaughtError([] { ReplaceFile("team1.dat", Bytes(2380, 9)); });
  }
  EXPECT_EQ(error.code, kErrorWriteFailed);
  // The write that failed was the journal's, but the report names the file being saved.
  EXPECT_EQ(error.location, "write TEAM1.DAT");
  EXPECT_EQ(ReadBytes("TEAM1.DAT"), Bytes(3000, 7));
  EXPECT_EQ(Entries(), std::set<std::string>{"TEAM1.DAT"});
}

// A save cut short by a signal needs no cleanup: what it left is a torn
// journal, which recovery removes, and the old file stays whole.
TEST_F(DosFilesTest, SignalDuringReplaceLeavesWhatRecoveryPutsRight) {
  WriteBytes("TEAM1.DAT", Bytes(3000, 7));
  // The handler and the limit are set in the child only, so the test process keeps its own.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // _exit may be called from a signal handler and runs no destructors, so nothing tidies up, as
    // in a real kill. Status 3 tells this end apart from the 0 below.
    std::signal(SIGXFSZ, [](int) { ::_exit(3); });
    rlimit limited{};
    ::getrlimit(RLIMIT_FSIZE, &limited);
    // The save carries 2380 bytes, so the journal hits the limit at 100 and stays incomplete.
    limited.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    // Whatever is thrown stays here, so the child always reaches its own exit and never runs on
    // into the remaining tests.
    try {
      ReplaceFile("TEAM1.DAT", Bytes(2380, 9));
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit status has meaning only after a normal exit, so this has to hold before it is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);  // the signal came mid-write
  RecoverJournals();
  EXPECT_EQ(ReadBytes("TEAM1.DAT"), Bytes(3000, 7));
  EXPECT_EQ(Entries(), std::set<std::string>{"TEAM1.DAT"});
}

TEST_F(DosFilesTest, ReplaceRefusesFileThatCannotBeOpenedForWriting) {
  WriteText("TEAM1.DAT", "keep");
  fs::permissions("TEAM1.DAT", fs::perms::owner_read | fs::perms::group_read);
  const RuntimeError error = CaughtError([] { ReplaceFile("TEAM1.DAT", Bytes(10, 1)); });
  // The refusal leaves no journal or other entry behind, as the listing below confirms.
  EXPECT_EQ(error.code, kErrorAccessDenied);
  EXPECT_EQ(error.location, "open TEAM1.DAT");
  EXPECT_EQ(ReadText("TEAM1.DAT"), "keep");
  EXPECT_EQ(Entries(), std::set<std::string>{"TEAM1.DAT"});
}

TEST_F(DosFilesTest, ReplaceCreatesMissingFileWhereTheDirectoryAllows) {
  // Fixes the mask so that the mode can be predicted: 0666 without 022 is 0644. The caller's mask
  // is put back afterwards.
  const mode_t mask = ::umask(022);
  ReplaceFile("CONFIG.PVL", Bytes(5, 1));
  EXPECT_EQ(ReadBytes("CONFIG.PVL"), Bytes(5, 1));
  EXPECT_EQ(StatOf("CONFIG.PVL").st_mode & 0777, 0644u);
  ::umask(mask);

  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  const RuntimeError error = CaughtError([] { ReplaceFile("SYSTEM.PVL", Bytes(5, 1)); });
  EXPECT_EQ(error.code, kErrorAccessDenied);
  // The location says "create" because no such file existed; a file that exists but is protected
  // reports "open" instead.
  EXPECT_EQ(error.location, "create SYSTEM.PVL");
  // A name with a directory part is refused as access denied here, whereas reading such a name
  // reports a file not found.
  EXPECT_EQ(CaughtError([] { ReplaceFile("../X.PVL", Bytes(5, 1)); }).code, kErrorAccessDenied);
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(Entries(), std::set<std::string>{"CONFIG.PVL"});
}

TEST_F(DosFilesTest, DeleteFindsAnyCaseAndSparesProtectedEntries) {
  WriteText("champ.pvl", "");
  WriteText("RECORD.PVL", "");
  fs::permissions("RECORD.PVL", fs::perms::owner_read);
  fs::create_directory("WORLD.MSG");
  WriteText("TEAM1.DAT", "");
  fs::create_symlink("TEAM1.DAT", "LINK.DAT");

  EXPECT_TRUE(DeleteDosFile("CHAMP.PVL"));
  // The first call removed champ.pvl, so nothing of that name is left in any case.
  EXPECT_FALSE(DeleteDosFile("CHAMP.PVL"));
  // The system would allow this removal, which depends on the directory's permissions and not the
  // file's; the refusal is the DOS rule for read-only files.
  EXPECT_FALSE(DeleteDosFile("RECORD.PVL"));
  EXPECT_FALSE(DeleteDosFile("WORLD.MSG"));
  EXPECT_FALSE(DeleteDosFile("LINK.DAT"));
  EXPECT_EQ(Entries(), (std::set<std::string>{"LINK.DAT", "RECORD.PVL", "TEAM1.DAT", "WORLD.MSG"}));

  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(DeleteDosFile("TEAM1.DAT"));
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_TRUE(FileExists("TEAM1.DAT"));
}

}  // namespace

// CONFIG.PVL and SYSTEM.PVL shared from a directory beside this one.
class SettingsFilesTest : public GameDirTest {
 protected:
  // Both directories are made relative to the current one, so the base set-up comes first and the
  // move into "game" last. From there "../shared" is the neighbour.
  void SetUp() override {
    GameDirTest::SetUp();
    fs::create_directory("shared");
    fs::create_directory("game");
    fs::current_path("game");
  }
};

TEST_F(SettingsFilesTest, LinkToAFileIsFollowedAndStaysALink) {
  WriteText("../shared/CONFIG.PVL", "Shared BBS\r\n");
  fs::create_symlink("../shared/CONFIG.PVL", "config.pvl");
  // Unlike a .DAT name, a settings name may be a link. The result is the link's own name, not that
  // of its target.
  EXPECT_EQ(FindDosFile("CONFIG.PVL"), "config.pvl");
  EXPECT_TRUE(CanOpenForUpdate("CONFIG.PVL"));
  EXPECT_EQ(ReadTextFile("CONFIG.PVL"), "Shared BBS\r\n");

  ReplaceFile("CONFIG.PVL", Bytes{'n', 'e', 'w'});
  EXPECT_TRUE(fs::is_symlink("config.pvl"));
  EXPECT_EQ(fs::read_symlink("config.pvl"), "../shared/CONFIG.PVL");
  EXPECT_EQ(ReadText("../shared/CONFIG.PVL"), "new");
  EXPECT_EQ(Entries(), std::set<std::string>{"config.pvl"});
  EXPECT_EQ(Entries("../shared"), std::set<std::string>{"CONFIG.PVL"});  // no temporary file left

  // A link to a link is followed to the end; the delete takes the link only.
  fs::create_symlink("../shared/CONFIG.PVL", "../shared/SYSTEM.PVL");
  // Makes a chain of two: this link leads to the one in shared, which leads to CONFIG.PVL. Each
  // relative target is resolved from the directory holding its link.
  fs::create_symlink("../shared/SYSTEM.PVL", "SYSTEM.PVL");
  ReplaceFile("system.pvl", Bytes{'1'});
  EXPECT_TRUE(fs::is_symlink("../shared/SYSTEM.PVL"));
  EXPECT_EQ(ReadText("../shared/CONFIG.PVL"), "1");
  EXPECT_TRUE(DeleteDosFile("SYSTEM.PVL"));
  EXPECT_EQ(Entries(), std::set<std::string>{"config.pvl"});
  EXPECT_EQ(ReadText("../shared/CONFIG.PVL"), "1");

  // Team files keep to ordinary files.
  WriteText("../shared/TEAM1.DAT", "team");
  // The same kind of link that works for CONFIG.PVL counts as no file under a team name.
  fs::create_symlink("../shared/TEAM1.DAT", "TEAM1.DAT");
  EXPECT_FALSE(FileExists("TEAM1.DAT"));
}

// A settings file that cannot be written in its directory is written in
// place, still through the link.
TEST_F(SettingsFilesTest, LinkIntoADirectoryTakingNoNewFileIsWrittenInPlace) {
  WriteText("../shared/CONFIG.PVL", "old contents");
  fs::create_symlink("../shared/CONFIG.PVL", "CONFIG.PVL");
  // Blocks new entries beside the target, while the directory holding the link stays writable;
  // what matters for the save is where the target lives.
  fs::permissions("../shared", fs::perms::owner_read | fs::perms::owner_exec);
  ReplaceFile("CONFIG.PVL", Bytes{'n', 'e', 'w'});
  fs::permissions("../shared", fs::perms::owner_all);
  EXPECT_TRUE(fs::is_symlink("CONFIG.PVL"));
  EXPECT_EQ(ReadText("../shared/CONFIG.PVL"), "new");
}

TEST_F(SettingsFilesTest, AnyOtherEntryOfTheNameIsError5AndIsNeverReplaced) {
  struct Kind {
    const char* what;
    void (*make)(const char* name);
  };
  // A name that resolves to no ordinary file must raise an error, not count as missing. The FIFO
  // also catches a careless open, which could block with no partner at the other end.
  const Kind kinds[] = {
      {"dangling link", [](const char* n) { fs::create_symlink("../shared/MISSING", n); }},
      {"link to a directory", [](const char* n) { fs::create_symlink("../shared", n); }},
      {"directory", [](const char* n) { fs::create_directory(n); }},
      {"FIFO", [](const char* n) { ASSERT_EQ(::mkfifo(n, 0666), 0); }},
      {"device",
       [](const char* n) { static_cast<void>(::mknod(n, S_IFCHR | 0666, makedev(1, 3))); }},
  };
  for (const char* entry : {"CONFIG.PVL", "system.pvl"}) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(kind.what) + " named " + entry);
      // Entries returns a finished set, so removing while looping is fine, and removing a link
      // leaves its target alone.
      for (const auto& name : Entries()) fs::remove(name);
      kind.make(entry);
      if (Entries().empty()) continue;  // no device without root
      // Calls are made in upper case while the error must carry the spelling on disk, so
      // "system.pvl" also tests the lookup without case.
      const std::string upper = UpperAscii(entry);
      const std::string location = std::string("open ") + entry;
      for (const auto& call : std::initializer_list<std::function<void()>>{
               [&] { FileExists(upper); }, [&] { ReadTextFile(upper); },
               [&] { ReplaceFile(upper, Bytes{'x'}); }, [&] { DeleteDosFile(upper); },
               [&] { CanOpenForUpdate(upper); }}) {
        const RuntimeError error = CaughtError(call);
        EXPECT_EQ(error.code, kErrorAccessDenied);
        EXPECT_EQ(error.location, location);
      }
      EXPECT_EQ(Entries(), std::set<std::string>{entry});
      // symlink_status does not follow links, so this shows that the entry itself was not swapped
      // for an ordinary file.
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(entry)));
    }
  }
}
