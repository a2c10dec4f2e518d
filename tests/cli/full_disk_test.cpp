// A full disk at each write of a command, and a signal at each call the
// system-call layer retries. The first is said in words and exits 74 (or,
// before the complete reset is decided, refuses it), and once the command
// is run again the files are as one whole run leaves them: nothing lost.
// The second changes nothing at all.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/backup_league.h"
#include "cli/command_child.h"
#include "core/files/fault_points.h"

namespace {

struct Job {
  const char* what;
  std::vector<std::string> args;
  bool retriedCallsToo;  // signals at every retried call (a few are enough)
};

const Job kJobs[] = {
    {"a team save", {"team", "LIONS.DAT", "--games-left", "4"}, true},
    {"a settings save", {"config", "--max-games", "5"}, true},
    {"a new team over an old one", {"new", "TIGERS", "--slots", "12", "--replace"}, false},
    {"the complete reset", {"reset", "--yes", "--no-backup"}, true},
    {"the complete reset and its backup", {"reset", "--yes"}, false},
};

bool IsWrite(SystemCall call, std::string_view) { return call == SystemCall::Write; }

// The calls the layer makes again after EINTR.
bool IsRetried(SystemCall call, std::string_view) {
  return call == SystemCall::Read || call == SystemCall::Write || call == SystemCall::Flush ||
         call == SystemCall::Lock || call == SystemCall::Truncate;
}

class FullDiskTest : public LeagueTest {
 protected:
  // The game directory once the job has run whole.
  std::map<std::string, std::string> Reference(const Job& job) {
    Fresh("reference");
    EXPECT_EQ(RunInChild(job.args).status, 0);
    return DirectoryState();
  }
};

TEST_F(FullDiskTest, AFullDiskAtAnyWriteIsSaidAndTheNextRunLosesNothing) {
  for (const Job& job : kJobs) {
    SCOPED_TRACE(job.what);
    const auto whole = Reference(job);
    Fresh("count");
    const int writes = CountedCalls(job.args, IsWrite);
    ASSERT_GT(writes, 0);
    for (int n = 1; n <= writes; ++n) {
      SCOPED_TRACE("disk full at write " + std::to_string(n) + " of " + std::to_string(writes));
      Fresh("game");
      const ChildRun full = RunInChild(job.args, FailAtCall(n, IsWrite, ENOSPC));
      EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
      const bool refusedReset =
          job.args[0] == "reset" && full.status == 1 &&
          full.err.find("Nothing was reset") != std::string::npos;
      EXPECT_TRUE(full.status == 74 || refusedReset) << full.status << " " << full.err;
      const ChildRun again = RunInChild(job.args);
      ASSERT_EQ(again.status, 0) << again.err;
      EXPECT_EQ(DirectoryState(), whole);
    }
  }
}

TEST_F(FullDiskTest, ASignalAtAnyRetriedCallChangesNothing) {
  for (const Job& job : kJobs) {
    if (!job.retriedCallsToo) continue;
    SCOPED_TRACE(job.what);
    const auto whole = Reference(job);
    Fresh("count");
    const int calls = CountedCalls(job.args, IsRetried);
    ASSERT_GT(calls, 0);
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE("interrupted at call " + std::to_string(n) + " of " + std::to_string(calls));
      Fresh("game");
      const ChildRun run = RunInChild(job.args, FailAtCall(n, IsRetried, EINTR));
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(DirectoryState(), whole);
    }
  }
}

}  // namespace
