// The command line's own surface: how each failure is reported, and the
// forms a sysop types besides the commands (help COMMAND, --version,
// --directory).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/command_child.h"
#include "cli/commands.h"
#include "core/files/dos_names.h"
#include "core/journal/journal.h"
#include "core/reset/reset_journal.h"
#include "core/files/runtime_error.h"
#include "support/game_dir.h"

namespace {

class CommandLineTest : public GameDirTest {};

struct Reported {
  int status;
  std::string stderrText;
};

// A template, because make_exception_ptr keeps the static type of its argument: taken as a
// std::exception, a RuntimeError would be sliced and reported as something else.
template <typename Thrown>
Reported Report(const Thrown& thrown) {
  testing::internal::CaptureStderr();
  const int status = ReportFailure(std::make_exception_ptr(thrown));
  return {status, testing::internal::GetCapturedStderr()};
}

TEST(ReportFailure, EachFailureHasItsStatusAndPrefixedLines) {
  const std::string hint = "Try 'stumpmaint --help'.\n";
  struct Case {
    const char* what;
    Reported reported;
    Reported expected;
  };
  // Each line of a message gets the program's prefix, but one that has it already gets no second.
  // A run-time error normally ends with its own number, as 101 does here, while a file not found
  // ends with kExitNoInput though its text still says 2. The thrown 7 stands for whatever is no
  // std::exception and so has no text to show.
  const Case cases[] = {
      {"usage", Report(UsageFailure("'A/B' is not a DOS file name")),
       {kExitUsage, "stumpmaint: 'A/B' is not a DOS file name\n" + hint}},
      {"lines", Report(CommandFailure(kExitProblem, "Nothing was reset:\nA.DAT is read-only")),
       {kExitProblem, "stumpmaint: Nothing was reset:\nstumpmaint: A.DAT is read-only\n"}},
      {"prefixed already", Report(CommandFailure(75, "stumpmaint: busy")),
       {75, "stumpmaint: busy\n"}},
      {"gone meanwhile", Report(RuntimeError(kErrorFileNotFound, "open T.DAT")),
       {kExitNoInput, "stumpmaint: Runtime error 2 at open T.DAT\n"}},
      {"run-time error", Report(RuntimeError(kErrorWriteFailed, "write T.DAT")),
       {kErrorWriteFailed, "stumpmaint: Runtime error 101 at write T.DAT\n"}},
      {"exception", Report(std::bad_alloc()),
       {kExitInternal, "stumpmaint: internal error: std::bad_alloc\n"}},
      {"anything", Report(7), {kExitInternal, "stumpmaint: internal error\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.reported.status, c.expected.status);
    EXPECT_EQ(c.reported.stderrText, c.expected.stderrText);
  }
}

// What the parse of the line prints, and its status when it ends there.
struct Parsed {
  // Empty when the line parsed to a command that is still to be run.
  std::optional<int> status;
  bool runsCommand;
  std::string out;
  std::string err;
};

// Only parses: the command found is not run, just noted as present. The parse does carry out -C,
// though, so the working directory may differ afterwards. The list is taken by value so that the
// program's name can be put in front.
Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "stumpmaint");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const Invocation invocation =
      ParseCommandLine(static_cast<int>(argv.size()), argv.data(), "1.0.0");
  return {invocation.exitStatus, static_cast<bool>(invocation.command),
          testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

TEST_F(CommandLineTest, HelpCommandIsHelpOption) {
  for (const std::string& name : CommandNames()) {
    SCOPED_TRACE(name);
    const Parsed help = Parse({"help", name});
    EXPECT_EQ(help.status, kExitOk);
    // The space after the name ends it, so a longer command name that starts the same does not
    // match.
    EXPECT_NE(help.out.find("Usage: stumpmaint " + name + " "), std::string::npos) << help.out;
    EXPECT_EQ(help.out, Parse({name, "--help"}).out);
  }
  EXPECT_EQ(Parse({"help"}).out, Parse({"--help"}).out);
  // An unknown name after help is a usage error like any other, with nothing on standard output
  // and the nearest command suggested.
  const Parsed unknown = Parse({"help", "lsit"});
  EXPECT_EQ(unknown.status, kExitUsage);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err,
            "stumpmaint: unknown command 'lsit' (did you mean 'list'?)\nTry 'stumpmaint --help'.\n");
}

TEST_F(CommandLineTest, VersionIsOneLine) {
  const Parsed version = Parse({"--version"});
  EXPECT_EQ(version.status, kExitOk);
  EXPECT_EQ(version.out, "stumpmaint 1.0.0\n");
  // With a word after it, --version is refused rather than the word ignored.
  EXPECT_EQ(Parse({"--version", "list"}).status, kExitUsage);
}

TEST_F(CommandLineTest, UsageErrorsAreOneLineAndTheHint) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // The numbers sit just outside their ranges: 32768 is one above the top, -1 one below 0, and 0
  // one below the 1 a championship length starts at. The -1 is also read as the option's value,
  // not as an option of its own. nan needs its own case because every ordered comparison with it
  // is false, and 1e3 is refused for its form, as 1000 would be within the range.
  const Case cases[] = {
      {{"lst"}, "unknown command 'lst' (did you mean 'list'?)"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"list", "--jsno"}, "list: unknown option '--jsno' (did you mean '--json'?)"},
      {{"list", "jg", "-C"}, "list: unexpected argument 'jg'"},
      {{"config", "--max-games", "3", "--max-games", "4"}, "config: --max-games is given more than once"},
      {{"config", "--max-games"}, "config: --max-games needs a value"},
      {{"config", "--max-games", "32768"}, "--max-games: '32768' is not a whole number of 0 to 32767"},
      {{"team", "A.DAT", "--games-left", "-1"}, "--games-left: '-1' is not a whole number of 0 to 32767"},
      {{"length", "--championship", "0"}, "--championship: '0' is not a whole number of 1 to 32767"},
      {{"config", "--wait", "nan"}, "--wait: 'nan' is not a number of seconds of 0 to 86400"},
      {{"config", "--wait", "inf"}, "--wait: 'inf' is not a number of seconds of 0 to 86400"},
      {{"config", "--wait", "1e3"}, "--wait: '1e3' is not a number of seconds of 0 to 86400"},
      {{"list", "--json=x"}, "list: --json takes no value"},
      {{"reset", "--yes", "--dry-run"}, "reset: --dry-run and --yes exclude each other"},
      {{"show"}, "show: NAME is missing"},
      {{"help", "show", "list"}, "help takes one command at most"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Parsed parsed = Parse(c.args);
    EXPECT_EQ(parsed.status, kExitUsage);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err, "stumpmaint: " + c.line + "\nTry 'stumpmaint --help'.\n");
  }
}

TEST_F(CommandLineTest, DirectoryIsTheLongFormOfC) {
  std::filesystem::create_directory("game");
  const std::filesystem::path here = std::filesystem::current_path();
  // The first element spells out its type because the loop's list type cannot be deduced from bare
  // braces.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-C", "game", "list"}, {"--directory", "game", "list"},
        {"--directory=game", "list"}}) {
    const Parsed parsed = Parse(args);
    EXPECT_FALSE(parsed.status);
    EXPECT_TRUE(parsed.runsCommand);
    EXPECT_EQ(std::filesystem::current_path(), here / "game");
    // The parse moved the whole process into game, so without going back the next form would look
    // for game inside game.
    std::filesystem::current_path(here);
  }
  // A directory that is not there counts as missing input, not as misuse, so no hint to try --help
  // follows.
  const Parsed missing = Parse({"--directory", "nowhere", "list"});
  EXPECT_EQ(missing.status, kExitNoInput);
  EXPECT_EQ(missing.err, "stumpmaint: cannot work in nowhere: No such file or directory\n");
}


// list and check trust the listing for the journals there are; a save's
// journal made while they walk the league (here as the first team is
// opened) is still read through, whether its file is read in the same
// batch as that open or in a later one.
TEST_F(CommandLineTest, AJournalMadeDuringTheWalkIsReadThrough) {
  // Four digits with leading zeros make the names sort as the numbers do, T0001.DAT first and
  // T0070.DAT last.
  const auto teamName = [](int i) {
    char name[16];
    std::snprintf(name, sizeof name, "T%04d.DAT", i);
    return std::string(name);
  };
  const std::vector<TeamRecord> squad = BalancedSquad();
  for (int i = 1; i <= 70; ++i) WriteTeamFile(teamName(i), squad, "Club " + std::to_string(i));
  // T0003.DAT stands for a file read in the same batch as the first open, T0069.DAT for one read
  // in a later batch.
  for (const int late : {3, 69}) {
    SCOPED_TRACE(late);
    const std::string name = teamName(late);
    const Bytes old = ReadBytes(name);
    // The journal holds the whole file with a new club name in its first record, based on the old
    // bytes. The file itself keeps the old name, so Saved Club can reach the output only through
    // the journal.
    TeamRecord first = RecordAt(old, 0);
    first.ClubName = "Saved Club";
    Bytes fresh = old;
    std::copy(RecordBytes(first), RecordBytes(first) + kTeamRecordSize, fresh.begin());
    const Bytes journal = EncodeJournal(WithBase(WholeFileWrite(name, fresh), old));
    bool made = false;
    // Writes the journal once, at the first open of T0001.DAT, and returns false so that no call
    // is made to fail. It runs in the child, so the made it sets there is the child's copy.
    const auto makeJournal = [&](SystemCall call, std::string_view opened) -> Fault {
      if (!made && call == SystemCall::Open && opened == "T0001.DAT") {
        made = true;
        WriteBytes("." + name + ".journal", journal);
      }
      return false;
    };
    const ChildRun list = RunInChild({"list"}, makeJournal);
    EXPECT_EQ(list.status, 0) << list.err;
    const std::size_t row = list.out.find("\n" + name + "  ");
    ASSERT_NE(row, std::string::npos) << list.out;
    // Cuts out the row without its line ends: with row at 10 and the next newline at 60, it takes
    // the 49 characters from 11 to 59.
    const std::string line = list.out.substr(row + 1, list.out.find('\n', row + 1) - row - 1);
    EXPECT_NE(line.find("  11         Saved Club  "), std::string::npos) << line;
    made = false;
    const ChildRun json = RunInChild({"list", "--json"}, makeJournal);
    EXPECT_NE(json.out.find("\"ClubName\": \"Saved Club\""), std::string::npos) << json.out;
    // The next pass must start without this journal, and the file is then compared to show that
    // reading through a journal leaves the team file alone.
    std::filesystem::remove("." + name + ".journal");
    EXPECT_EQ(ReadBytes(name), old) << "a reader wrote";
  }
}

// What opening the directory has to say comes in the order it happened: the
// save recovered first, then what the reset's recovery found after it.
TEST_F(CommandLineTest, TheRunsNotesComeInTheOrderTheyHappened) {
  // The two texts differ in the first line only, so that line tells which of them the run ended
  // with.
  const std::string old = "Old BBS\r\n3\r\n14\r\n200\r\n 0.0000000000E+00\r\n";
  const std::string saved = "New BBS\r\n3\r\n14\r\n200\r\n 0.0000000000E+00\r\n";
  WriteText(kConfigFileName, old);
  // One write at offset 0 that replaces the whole file, tied by WithBase to the old text that is
  // on disk.
  const JournalWrite write{kConfigFileName, saved.size(), {{0, Bytes(saved.begin(), saved.end())}}};
  WriteBytes(".CONFIG.PVL.journal", EncodeJournal(WithBase(write, Bytes(old.begin(), old.end()))));
  // A staging folder with no reset journal beside it is what a reset leaves when it is cut short
  // before it was decided, so it is removed and not finished.
  const std::filesystem::path staging =
      std::filesystem::path(kBackupRootName) / ".partial-2020-01-01T04-00-00Z";
  std::filesystem::create_directories(staging);
  std::filesystem::permissions(kBackupRootName, std::filesystem::perms::owner_all);
  std::filesystem::permissions(staging, std::filesystem::perms::owner_all);

  const ChildRun run = RunInChild({"config", "--grace-days", "12"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The whole of standard error is compared, so a swapped order, a repeated note or an extra one
  // fails the test.
  EXPECT_EQ(run.err,
            "stumpmaint: finished an interrupted save of CONFIG.PVL\n"
            "stumpmaint: removed .stumpmaint-reset/.partial-2020-01-01T04-00-00Z, a backup a "
            "reset cut short before it began\n");
  // The nine characters are the seven of the name and its line end. The command sets only the
  // grace days, so the new name shows that it worked on the recovered file, not on the old one.
  EXPECT_EQ(ReadText(kConfigFileName).substr(0, 9), "New BBS\r\n");
  EXPECT_FALSE(std::filesystem::exists(staging));
}

}  // namespace
