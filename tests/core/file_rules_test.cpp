#include "core/file_rules.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "support/game_dir.h"

namespace fs = std::filesystem;

namespace {

// In a child, so this process stays root: enters the directory, takes its
// owner's identity, and exits 0 when uid, gid and groups are as expected.
int IdentityTakenIn(const fs::path& dir, uid_t uid, gid_t gid, std::vector<gid_t> groups) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (EnterGameDirectory(dir.string()).status || ActAsDirectoryOwner().status) ::_exit(10);
    uid_t r, e, s;
    gid_t gr, ge, gs;
    ::getresuid(&r, &e, &s);
    ::getresgid(&gr, &ge, &gs);
    if (r != uid || e != uid || s != uid) ::_exit(11);
    if (gr != gid || ge != gid || gs != gid) ::_exit(12);
    std::vector<gid_t> have(64);
    have.resize(static_cast<std::size_t>(::getgroups(64, have.data())));
    ::_exit(have == groups ? 0 : 13);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FileRulesTest : public GameDirTest {};

TEST_F(FileRulesTest, RootTakesTheIdentityOfTheDirectorysOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "skipped: needs root";
  struct Case {
    const char* what;
    uid_t owner;
    gid_t group;
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
  };
  const Case cases[] = {
      // The user database's primary group, whatever the directory's group.
      {"a user of the database", 65534, 0, 65534, 65534, {65534}},
      {"a uid with no entry: the directory's group", 4242, 4343, 4242, 4343, {4343}},
      // The exit code 0 with root's own uid: nothing changed.
      {"root's own directory", 0, 4343, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path game = dir / ("game" + std::to_string(c.owner));
    fs::create_directory(game);
    ASSERT_EQ(::chown(game.c_str(), c.owner, c.group), 0);
    ::chmod(dir.c_str(), 0755);
    std::vector<gid_t> groups = c.groups;
    if (c.owner == 0) {
      groups.resize(static_cast<std::size_t>(::getgroups(0, nullptr)));
      ::getgroups(static_cast<int>(groups.size()), groups.data());
    }
    EXPECT_EQ(IdentityTakenIn(game, c.uid, c.gid, groups), 0);
  }
}

}  // namespace
