/*
 * Does the utility's jobs in plain C calls, as a yardstick for its running time. RunBaseline picks
 * one job by name, and the job works on the game in the current directory and prints its result.
 * Jobs that write hold a lock on the directory throughout; team and config save through a journal,
 * while reset builds a backup folder and flushes the file system before and after its changes. A
 * failed call goes to Fail, which ends the program with status 1 and leaves files as they are at
 * that moment.
 */
#include "scale_baseline.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/record/team_record.h"

namespace {

// Room for 16 records, the largest squad. Reset also reads settings and message files through a
// buffer of this size.
constexpr std::size_t kTeamBytes = 16 * kTeamRecordSize;
constexpr std::size_t kNeverDelete = offsetof(TeamRecord, NeverDelete);
constexpr std::size_t kMessageFile = offsetof(TeamRecord, MessageFile);
constexpr std::size_t kGamesLeft = offsetof(TeamRecord, GamesLeftToday);

// Prints errno, so call it before anything else can change that value.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "baseline: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

std::vector<std::string> TeamNames() {
  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  if (!dir) Fail("opendir");
  while (const dirent* entry = ::readdir(dir)) {
    const std::size_t n = std::strlen(entry->d_name);
    // Takes the type from the directory entry, which saves a stat per file. Journals such as
    // .T0000002.DAT.journal end differently and are left out.
    if (entry->d_type == DT_REG && n > 4 && strcasecmp(entry->d_name + n - 4, ".DAT") == 0)
      names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// A single read: a longer file is cut at `size`, and a shorter one gives a smaller result, which
// callers use to spot files without a whole record.
std::size_t ReadFile(const std::string& name, std::uint8_t* bytes, std::size_t size) {
  const int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) Fail("open " + name);
  const ssize_t n = ::read(fd, bytes, size);
  ::close(fd);
  if (n < 0) Fail("read " + name);
  return static_cast<std::size_t>(n);
}

void WriteNew(int dir, const std::string& name, const void* bytes, std::size_t size) {
  // `dir` may be AT_FDCWD for the current directory. An existing file of that name is an error.
  const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0 || ::write(fd, bytes, size) != static_cast<ssize_t>(size)) Fail("write " + name);
  ::close(fd);
}

// Text is stored as a length byte followed by the characters: 3, A, B, C gives "ABC".
std::string Field(const std::uint8_t* record, std::size_t offset) {
  const std::size_t length = record[offset];
  return std::string(reinterpret_cast<const char*>(record + offset + 1), length);
}

// Flushing a file does not by itself make its name durable; creating or removing one needs the
// directory flushed too.
void FlushDirectory() {
  const int dir = ::open(".", O_RDONLY | O_DIRECTORY);
  if (dir < 0 || ::fsync(dir) != 0) Fail("fsync .");
  ::close(dir);
}

// A save as a journalled write does it: the old bytes journalled and made
// durable with their entry, the new ones written and flushed, the journal
// gone and the directory flushed again.
void SaveWithJournal(const std::string& name, const std::uint8_t* old, std::size_t oldSize,
                     const void* fresh, std::size_t freshSize, std::size_t at, bool cut) {
  // Writes `fresh` at offset `at`; `cut` also ends the file there, for when the new text replaces
  // all of the old. The lock lasts until `file` is closed.
  const int file = ::open(name.c_str(), O_RDWR);
  if (file < 0 || ::flock(file, LOCK_EX) != 0) Fail("open " + name);
  const std::string journal = "." + name + ".journal";
  // A journal left by an interrupted save makes this fail, so the old bytes it holds are not
  // overwritten.
  const int j = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (j < 0 || ::write(j, old, oldSize) != static_cast<ssize_t>(oldSize) || ::fsync(j) != 0)
    Fail("journal " + name);
  ::close(j);
  FlushDirectory();
  if (::pwrite(file, fresh, freshSize, static_cast<off_t>(at)) != static_cast<ssize_t>(freshSize))
    Fail("write " + name);
  if (cut && ::ftruncate(file, static_cast<off_t>(at + freshSize)) != 0) Fail("truncate " + name);
  // Must come before the unlink: until the new bytes are on disk, the journal is the way back to
  // the old ones.
  if (::fsync(file) != 0) Fail("fsync " + name);
  ::close(file);
  if (::unlink(journal.c_str()) != 0) Fail("unlink " + journal);
  FlushDirectory();
}

// The lock belongs to the returned descriptor, so the caller keeps it open until the job is done.
int LockDirectory() {
  const int dir = ::open(".", O_RDONLY | O_DIRECTORY);
  if (dir < 0 || ::flock(dir, LOCK_EX) != 0) Fail("lock .");
  return dir;
}

int Team(int value) {
  const int dir = LockDirectory();
  std::array<std::uint8_t, 65536> config{};
  // Read for its cost alone; the contents are not used.
  ReadFile("CONFIG.PVL", config.data(), config.size());
  std::array<std::uint8_t, kTeamBytes> bytes{};
  const std::string name = "T0000002.DAT";
  const std::size_t size = ReadFile(name, bytes.data(), bytes.size());
  // Just these two bytes of the team change, yet the journal takes the whole old file.
  const auto games = static_cast<std::int16_t>(value);
  SaveWithJournal(name, bytes.data(), size, &games, sizeof games, kGamesLeft, false);
  std::printf("%s\nGamesLeftToday: %d\n", Field(bytes.data(), offsetof(TeamRecord, ClubName)).c_str(),
              value);
  ::close(dir);
  return 0;
}

int Config(int value) {
  const int dir = LockDirectory();
  std::array<std::uint8_t, 65536> old{};
  const std::size_t size = ReadFile("CONFIG.PVL", old.data(), old.size());
  // The value goes on the second line: "config:5" writes 5 there.
  const std::string text = "Cost BBS\r\n" + std::to_string(value) + "\r\n14\r\n200\r\n 1.5000000000E+00\r\n";
  SaveWithJournal("CONFIG.PVL", old.data(), size, text.data(), text.size(), 0, true);
  std::printf("MaxGamesPerDay: %d\n", value);
  ::close(dir);
  return 0;
}

// The first record of each team, a row (or an object) each.
int List(bool json) {
  std::array<std::uint8_t, kTeamRecordSize> record{};
  if (json) std::fputs("{\"schema\":\"list\",\"teams\":[", stdout);
  bool first = true;
  for (const std::string& name : TeamNames()) {
    if (ReadFile(name, record.data(), record.size()) < kTeamRecordSize) continue;
    const std::string club = Field(record.data(), offsetof(TeamRecord, ClubName));
    const std::string manager = Field(record.data(), offsetof(TeamRecord, Manager));
    if (json)
      std::printf("%s{\"file\":\"%s\",\"team\":true,\"club\":\"%s\",\"manager\":\"%s\"}",
                  first ? "" : ",", name.c_str(), club.c_str(), manager.c_str());
    else
      std::printf("%-12s %-30s %-20s\n", name.c_str(), club.c_str(), manager.c_str());
    // Cleared after a team is printed, not after one is skipped, so a short file at the start
    // leaves no stray comma.
    first = false;
  }
  if (json) std::fputs("]}\n", stdout);
  return 0;
}

// Every record of each team read.
int Check() {
  std::array<std::uint8_t, kTeamBytes> bytes{};
  for (const std::string& name : TeamNames())
    if (ReadFile(name, bytes.data(), bytes.size()) % kTeamRecordSize != 0)
      std::printf("%s: not whole records\n", name.c_str());
  std::puts("check: no problems found");
  return 0;
}

// One team as read before anything is changed. The steps work from this, so they need not list the
// directory again while files are leaving it.
struct Planned {
  std::string team;
  bool kept = false;
  std::string message;  // empty: none there
};

void Say(const std::string& line) {
  std::puts(line.c_str());
  // Flushed line by line, so each step costs a write of its own, even into a pipe.
  std::fflush(stdout);
}

void MoveInto(int folder, const std::string& name) {
  if (::renameat(AT_FDCWD, name.c_str(), folder, name.c_str()) != 0) Fail("rename " + name);
}

// The complete reset with its backup: the plan read, the kept teams and
// the rewritten settings copied and every deleted file read for the
// manifest, the manifest and the journal written, one syncfs; then the
// steps, the folder named, a second syncfs, the journal gone.
int Reset() {
  const int dir = LockDirectory();
  std::array<std::uint8_t, kTeamBytes> bytes{};
  std::vector<Planned> plan;
  for (const std::string& name : TeamNames()) {
    if (ReadFile(name, bytes.data(), bytes.size()) < kTeamRecordSize) continue;
    Planned p{name, bytes[kNeverDelete] == 'Y', Field(bytes.data(), kMessageFile)};
    struct stat st {};
    // Clearing the name marks the message file as absent, and the later loops then skip it.
    if (::lstat(p.message.c_str(), &st) != 0) p.message.clear();
    plan.push_back(std::move(p));
  }
  // The outer folder may remain from an earlier reset, but .partial must be new: its presence
  // means one did not finish.
  if (::mkdir(".baseline-reset", 0700) != 0 && errno != EEXIST) Fail("mkdir");
  if (::mkdir(".baseline-reset/.partial", 0700) != 0) Fail("mkdir");
  const int folder = ::open(".baseline-reset/.partial", O_RDONLY | O_DIRECTORY);
  if (folder < 0) Fail("open folder");
  std::string manifest;
  for (const char* settings : {"SYSTEM.PVL", "CONFIG.PVL"}) {
    const std::size_t size = ReadFile(settings, bytes.data(), bytes.size());
    WriteNew(folder, settings, bytes.data(), size);
    manifest += std::string(settings) + "\n";
  }
  ReadFile("CHAMP.PVL", bytes.data(), bytes.size());
  for (const Planned& p : plan) {
    const std::size_t size = ReadFile(p.team, bytes.data(), bytes.size());
    // Only kept teams are copied, because deleted ones are moved into the folder later. The copy
    // must precede the message read, which reuses the buffer.
    if (p.kept) WriteNew(folder, p.team, bytes.data(), size);
    if (!p.message.empty()) ReadFile(p.message, bytes.data(), bytes.size());
    manifest += p.team + " " + p.message + "\n";
  }
  WriteNew(folder, ".manifest", manifest.data(), manifest.size());
  WriteNew(AT_FDCWD, ".baseline-reset.journal", manifest.data(), manifest.size());
  // The copies, manifest and journal must be on disk before the first change, or a crash could
  // leave neither old data nor a record of it.
  if (::syncfs(folder) != 0) Fail("syncfs");
  MoveInto(folder, "CHAMP.PVL");
  Say("delete CHAMP.PVL");
  for (const char* settings : {"SYSTEM.PVL"}) {
    const int fd = ::open(settings, O_RDWR);
    const char text[] = "30\r\n30\r\n";
    // The - 1 leaves out the string's terminator, so the file is exactly 8 bytes long.
    if (fd < 0 || ::pwrite(fd, text, sizeof text - 1, 0) < 0 || ::ftruncate(fd, sizeof text - 1) != 0)
      Fail("write SYSTEM.PVL");
    ::close(fd);
    Say("set SYSTEM.PVL end day 30");
  }
  for (const Planned& p : plan) {
    if (p.kept) {
      const int fd = ::open(p.team.c_str(), O_RDWR);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) Fail("open " + p.team);
      // Read again under the lock, because the buffer by now holds some other file.
      const ssize_t n = ::read(fd, bytes.data(), bytes.size());
      if (n < static_cast<ssize_t>(kTeamRecordSize)) Fail("read " + p.team);
      TeamRecord first;
      std::memcpy(RecordBytes(first), bytes.data(), kTeamRecordSize);
      first.Manager = "[Vacant]";
      first.BbsTextA = "[Empty]";
      first.BbsTextB = "[Empty]";
      first.LastPlayed = 0;
      std::memcpy(bytes.data(), RecordBytes(first), kTeamRecordSize);
      // Writes back the n bytes read, so later records and the file's length stay the same.
      if (::pwrite(fd, bytes.data(), static_cast<std::size_t>(n), 0) != n) Fail("write " + p.team);
      ::close(fd);
      Say("reset " + p.team);
    } else {
      MoveInto(folder, p.team);
      Say("delete " + p.team);
    }
    if (!p.message.empty()) {
      MoveInto(folder, p.message);
      Say("delete " + p.message);
    }
  }
  const std::string config = "Cost BBS\r\n3\r\n14\r\n200\r\n 1.5000000000E+00\r\n";
  const int fd = ::open("CONFIG.PVL", O_RDWR);
  if (fd < 0 || ::read(fd, bytes.data(), bytes.size()) < 0 ||
      ::pwrite(fd, config.data(), config.size(), 0) < 0 || ::ftruncate(fd, static_cast<off_t>(config.size())) != 0)
    Fail("write CONFIG.PVL");
  ::close(fd);
  Say("set CONFIG.PVL CurrentDay 0");
  // The new name marks the backup as complete. `folder` refers to the directory, not its name, so
  // it still works for the syncfs below.
  if (::renameat(AT_FDCWD, ".baseline-reset/.partial", AT_FDCWD, ".baseline-reset/done") != 0)
    Fail("rename folder");
  if (::syncfs(folder) != 0) Fail("syncfs");
  // Removed only after the second syncfs: until the steps are durable, the journal must show that
  // a reset was under way.
  if (::unlink(".baseline-reset.journal") != 0) Fail("unlink journal");
  FlushDirectory();
  ::close(folder);
  Say("reset: done");
  ::close(dir);
  return 0;
}

}  // namespace

int RunBaseline(std::string_view job) {
  const std::string_view::size_type colon = job.find(':');
  // The number after a colon is the value: "team:5" gives job team and 5. Without a colon it is 3,
  // and substr below keeps the whole name.
  const int value = colon == std::string_view::npos ? 3 : std::atoi(std::string(job.substr(colon + 1)).c_str());
  job = job.substr(0, colon);
  if (job == "team") return Team(value);
  if (job == "config") return Config(value);
  if (job == "list") return List(false);
  if (job == "list-json") return List(true);
  if (job == "check") return Check();
  if (job == "reset") return Reset();
  std::fprintf(stderr, "baseline: no job %.*s\n", static_cast<int>(job.size()), job.data());
  return 2;
}
