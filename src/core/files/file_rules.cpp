#include "core/files/file_rules.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/files/dos_names.h"

namespace {

bool DirectoryStat(struct stat& st) { return StatAt(".", st, true); }

std::string ErrorText() { return std::strerror(errno); }

// The path of what the descriptor is, links resolved, as the kernel has it.
std::string ResolvedPath(int fd) {
  return ReadLinkPath("/proc/self/fd/" + std::to_string(fd)).value_or(std::string());
}

std::string ResolvedPath(const Descriptor& directory) { return ResolvedPath(directory.fd); }

// Owned by root or by the game directory's owner, and writable by nobody
// else; root's sticky directories let nobody else rename an entry.
bool TrustedAbove(const struct stat& st, uid_t directoryOwner) {
  if (st.st_uid == 0 && (st.st_mode & S_ISVTX)) return true;
  return (st.st_uid == 0 || st.st_uid == directoryOwner) && (st.st_mode & 022) == 0;
}

// Each directory above the one opened, up to /, as its `..` entries lead:
// the real ancestors, whatever names are renamed meanwhile.
std::string CheckPathAbove(const Descriptor& directory, const std::string& given) {
  struct stat target {
  }, st{}, parentStat{};
  if (!StatOf(directory, target)) return "stumpmaint: cannot work in " + given + ": " + ErrorText();
  const std::string path = ResolvedPath(directory);
  if (path.empty() || path[0] != '/')
    return "stumpmaint: cannot work in " + given + ": its path is unknown";
  Descriptor step = OpenBelow(directory, "..", O_RDONLY | O_DIRECTORY);
  for (st = target;;) {
    const struct stat below = st;
    if (!step || !StatOf(step, st))
      return "stumpmaint: cannot work in " + given + ": " + ErrorText();
    if (st.st_dev == below.st_dev && st.st_ino == below.st_ino) break;  // / is its own parent
    if (!TrustedAbove(st, target.st_uid))
      return "stumpmaint: not working in " + path + ": " + ResolvedPath(step) +
             " can be changed by a user other than root and the directory's owner";
    Descriptor parent = OpenBelow(step, "..", O_RDONLY | O_DIRECTORY);
    if (parent && StatOf(parent, parentStat) && parentStat.st_dev == st.st_dev &&
        parentStat.st_ino == st.st_ino)
      break;
    step = std::move(parent);
  }
  return {};
}

// The kernel's own bound on links in one lookup.
constexpr int kMostLinks = 40;

std::string Joined(const std::string& at, const std::string& component) {
  if (at.empty()) return component;
  return at.back() == '/' ? at + component : at + "/" + component;
}

std::string UserName(uid_t uid) {
  if (const passwd* pw = ::getpwuid(uid)) return pw->pw_name;
  return "uid " + std::to_string(uid);
}

struct Walked {
  Descriptor directory;  // empty when the walk stopped
  StartProblem problem;
};

// The path walked one directory at a time from `at` (from / where it is
// absolute), each step opened below the last without following a link,
// `..` taken on the directory reached. A link met on the way is read
// through its own descriptor, walked by the same rule, and followed only
// when root owns it or its owner owns where it leads: the board's account
// may point its own names at its own directories, never at another's.
// Whether the run began as root: its walks judge links even once it acts
// as the directory's owner.
bool rootRun = false;

Walked WalkPath(Descriptor at, std::string shown, const std::string& path, int& linksLeft) {
  const auto failed = [](const std::string& where) {
    return Walked{{}, {2, "stumpmaint: cannot work in " + where + ": " + ErrorText()}};
  };
  if (!path.empty() && path[0] == '/') {
    at = OpenDirectoryPath("/");
    shown = "/";
  }
  if (!at) return failed(shown);
  for (std::size_t pos = 0; pos < path.size();) {
    const std::size_t slash = path.find('/', pos);
    const std::string component =
        path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    pos = slash == std::string::npos ? path.size() : slash + 1;
    if (component.empty() || component == ".") continue;
    const std::string here = Joined(shown, component);
    // One look at the entry, whatever is renamed over it meanwhile: the
    // directory is reopened through that look, the link read through it.
    const Descriptor entry = OpenBelow(at, component, O_PATH | O_NOFOLLOW);
    struct stat entryStat {};
    if (!entry || !StatOf(entry, entryStat)) return failed(here);
    Descriptor next;
    if (S_ISDIR(entryStat.st_mode)) {
      next = OpenBelow(entry, ".", O_RDONLY | O_DIRECTORY);
      if (!next) return failed(here);
    } else {
      if (!S_ISLNK(entryStat.st_mode)) {
        errno = ENOTDIR;
        return failed(here);
      }
      std::string text;
      if (--linksLeft < 0) errno = ELOOP;
      if (linksLeft < 0 || !ReadLinkOf(entry, text)) return failed(here);
      Walked target = WalkPath(OpenBelow(at, ".", O_RDONLY | O_DIRECTORY), shown, text, linksLeft);
      if (!target.directory) return target;
      struct stat leads {};
      if (!StatOf(target.directory, leads)) return failed(here);
      if (rootRun && entryStat.st_uid != 0 && entryStat.st_uid != leads.st_uid)
        return {
            {},
            {kExitNotPermitted, "stumpmaint: not following " + here + ": the link belongs to " +
                                    UserName(entryStat.st_uid) + " and leads to a directory of " +
                                    UserName(leads.st_uid) + "'s; to work there, pass -C " +
                                    ResolvedPath(target.directory)}};
      next = std::move(target.directory);
    }
    at = std::move(next);
    shown = here;
  }
  return {std::move(at), {}};
}

// The path a root run is to walk: a relative one from the current
// directory; where none is given, the shell's $PWD when it names the
// current directory, so a link the sysop's `cd` went through is judged too.
std::string PathToWalk(const std::string& given) {
  if (given != ".") return given;
  const char* pwd = std::getenv("PWD");
  struct stat named {
  }, current{};
  if (pwd && pwd[0] == '/' && StatPath(pwd, named) && StatPath(".", current) &&
      named.st_dev == current.st_dev && named.st_ino == current.st_ino)
    return pwd;
  return given;
}

bool InGroup(uid_t uid, gid_t gid) {
  const passwd* pw = ::getpwuid(uid);
  if (!pw) return false;
  if (pw->pw_gid == gid) return true;
  const group* gr = ::getgrgid(gid);
  if (!gr) return false;
  for (char** member = gr->gr_mem; *member; ++member)
    if (std::strcmp(*member, pw->pw_name) == 0) return true;
  return false;
}

// The group holds someone besides the acting user: any member of another
// name, or a group that is not the acting user's own primary one.
bool GroupHoldsOthers(gid_t gid) {
  const passwd* self = ::getpwuid(::geteuid());
  if (!self || self->pw_gid != gid) return true;
  const group* gr = ::getgrgid(gid);
  if (!gr) return false;
  for (char** member = gr->gr_mem; *member; ++member)
    if (std::strcmp(*member, self->pw_name) != 0) return true;
  return false;
}

// A user whose links and files a settings name may lead through: the
// acting user, or in a root-owned directory that its group may write, a
// member of that group.
bool TrustedOwner(uid_t uid, const struct stat& directory) {
  if (uid == ::geteuid()) return true;
  return directory.st_uid == 0 && (directory.st_mode & S_IWGRP) && InGroup(uid, directory.st_gid);
}

bool LinkMayBeFollowed(const struct stat& link, const struct stat& file) {
  struct stat directory {};
  if (!DirectoryStat(directory)) return false;
  if (!TrustedOwner(link.st_uid, directory) || !TrustedOwner(file.st_uid, directory)) return false;
  // Another user's link reaches only that user's own files.
  return link.st_uid == ::geteuid() || link.st_uid == file.st_uid;
}

// The entry is the file itself, or a link the rule lets us follow to it.
// The second look at the name keeps a link renamed into place meanwhile
// from vouching for a file another link reached.
bool MayBeFollowed(std::string_view name, const struct stat& file) {
  struct stat entry {
  }, again{};
  if (!StatAt(name, entry)) return false;
  if (!S_ISLNK(entry.st_mode)) return entry.st_dev == file.st_dev && entry.st_ino == file.st_ino;
  return LinkMayBeFollowed(entry, file) && StatAt(name, again, true) &&
         again.st_dev == file.st_dev && again.st_ino == file.st_ino;
}

}  // namespace

bool LeadsToUsableFile(std::string_view name) {
  struct stat file {};
  return StatAt(name, file, true) && S_ISREG(file.st_mode) && MayBeFollowed(name, file);
}

StartProblem EnterGameDirectory(const std::string& path) {
  Descriptor directory;
  if (::geteuid() != 0) {
    directory = OpenDirectoryPath(path);
    if (!directory) return {2, "stumpmaint: cannot work in " + path + ": " + ErrorText()};
  } else {
    rootRun = true;
    int linksLeft = kMostLinks;
    const std::string walked = PathToWalk(path);
    Walked walk = WalkPath(OpenDirectoryPath("."), "", walked, linksLeft);
    if (!walk.directory) return walk.problem;
    directory = std::move(walk.directory);
  }
  if (::geteuid() == 0)
    if (std::string problem = CheckPathAbove(directory, path); !problem.empty())
      return {kExitNotPermitted, problem};
  if (!UseGameDirectory(std::move(directory)))
    return {2, "stumpmaint: cannot work in " + path + ": " + ErrorText()};
  return {};
}

StartProblem ActAsDirectoryOwner() {
  if (::geteuid() != 0) return {};
  struct stat directory {};
  if (!DirectoryStat(directory))
    return {kExitNotPermitted, "stumpmaint: cannot work here: " + ErrorText()};
  if (directory.st_uid == 0) return {};
  const uid_t uid = directory.st_uid;
  gid_t gid = directory.st_gid;
  std::vector<gid_t> groups{gid};
  const passwd* pw = ::getpwuid(uid);
  if (pw) {
    gid = pw->pw_gid;
    int count = 32;
    groups.assign(static_cast<std::size_t>(count), 0);
    while (::getgrouplist(pw->pw_name, gid, groups.data(), &count) < 0)
      groups.assign(static_cast<std::size_t>(count), 0);
    groups.resize(static_cast<std::size_t>(count));
  }
  // Root's group is root's to act with, never the board's.
  if (gid == 0)
    return {kExitNotPermitted,
            "stumpmaint: not acting as the directory's owner (" + UserName(uid) + "): " +
                (pw ? std::string("its group is root's")
                    : std::string("it has no user entry and the directory's group is root's")) +
                "; give the directory the board's group"};
  std::erase(groups, gid_t{0});
  // Groups first: once the uid is given up, so is the right to set them.
  if (!ActAs(uid, gid, groups))
    return {kExitNotPermitted, "stumpmaint: cannot act as the directory's owner (uid " +
                                   std::to_string(uid) + "): " + ErrorText()};
  return {};
}

namespace {

// A named file's directory, walked as the game directory's path is, and
// the last part of its name; no directory when the walk stopped (errno
// set, or EACCES for a link the walk would not follow).
Descriptor NamedFileDirectory(const std::string& path, std::string& leaf) {
  const std::size_t slash = path.rfind('/');
  leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string parent = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  int linksLeft = kMostLinks;
  Walked walk = WalkPath(OpenDirectoryPath("."), "", parent.empty() ? "." : parent, linksLeft);
  if (!walk.directory && walk.problem.status == kExitNotPermitted) errno = EACCES;
  return std::move(walk.directory);
}

// The directory is the game directory or lies below it.
bool InGameDirectoryTree(const Descriptor& directory) {
  struct stat game {
  }, st{}, parent{};
  if (!DirectoryStat(game) || !StatOf(directory, st)) return false;
  Descriptor step = OpenBelow(directory, ".", O_RDONLY | O_DIRECTORY);
  for (int depth = 0; step && depth < 4096; ++depth) {
    if (st.st_dev == game.st_dev && st.st_ino == game.st_ino) return true;
    Descriptor up = OpenBelow(step, "..", O_RDONLY | O_DIRECTORY);
    if (!up || !StatOf(up, parent) || (parent.st_dev == st.st_dev && parent.st_ino == st.st_ino))
      return false;
    step = std::move(up);
    st = parent;
  }
  return false;
}

}  // namespace

NamedFile OpenNamedFile(const std::string& path, int flags) {
  NamedFile named;
  named.tried = path;
  if (!path.empty() && path[0] != '/') {
    const std::string here = GameDirectoryFd() == AT_FDCWD ? ResolvedPath(OpenDirectoryPath("."))
                                                           : ResolvedPath(GameDirectoryFd());
    if (!here.empty()) named.tried = Joined(here, path);
  }
  std::string leaf;
  const Descriptor directory = NamedFileDirectory(path, leaf);
  if (!directory) return named;
  if (leaf.empty() || leaf == "." || leaf == "..") {
    errno = EISDIR;
    named.ordinary = false;
    return named;
  }
  // Where another user may plant a link, the last name is never one.
  struct stat st {};
  const bool othersMayWrite = !StatOf(directory, st) || st.st_uid != ::geteuid() ||
                              (st.st_mode & 022) || InGameDirectoryTree(directory);
  // O_NONBLOCK: a FIFO or a device is opened without waiting, then refused.
  Descriptor file = OpenBelow(
      directory, leaf, flags | O_NONBLOCK | O_NOCTTY | (othersMayWrite ? O_NOFOLLOW : 0), 0666);
  if (!file) {
    if (errno == ENXIO || errno == ELOOP) named.ordinary = false;
    return named;
  }
  if (!StatOf(file, st) || !S_ISREG(st.st_mode)) {
    errno = EINVAL;
    named.ordinary = false;
    return named;
  }
  named.file = std::move(file);
  return named;
}

bool NamesGameDirectoryEntry(const std::string& path) {
  std::string leaf;
  const Descriptor directory = NamedFileDirectory(path, leaf);
  struct stat st {
  }, game{};
  if (!directory || !StatOf(directory, st) || !DirectoryStat(game)) return false;
  return InGameDirectoryTree(directory) || (game.st_uid != ::geteuid() && st.st_uid == game.st_uid);
}

namespace {

// One rule for the open and the reset's check.
bool HardLinkRuleRefuses(const struct stat& st) {
  return st.st_nlink > 1 && (st.st_uid != ::geteuid() || OthersMayWriteDirectory());
}

}  // namespace

bool BelongsToAnotherUser(std::string_view name) {
  struct stat st {};
  return StatAt(name, st, IsSettingsFileName(name)) && S_ISREG(st.st_mode) &&
         HardLinkRuleRefuses(st);
}

Descriptor OpenOrdinaryFile(std::string_view name, int flags, struct stat* seen) {
  const bool followLink = IsSettingsFileName(name);
  Descriptor file = OpenAt(name, flags | (followLink ? 0 : O_NOFOLLOW) | O_NONBLOCK);
  if (!file) return file;
  struct stat st {};
  if (!StatOf(file, st) || !S_ISREG(st.st_mode)) {
    errno = EACCES;
    return {};
  }
  if (followLink && !MayBeFollowed(name, st)) {
    errno = EACCES;
    return {};
  }
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  if (writing && (ReadOnlyMode(st) || HardLinkRuleRefuses(st))) {
    errno = EACCES;
    return {};
  }
  if (seen) *seen = st;
  return file;
}

void ShareWithTheGame(const Descriptor& file) {
  struct stat directory {
  }, like{}, st{};
  if (!StatOf(file, st)) return;
  gid_t group = st.st_gid;
  mode_t mode = st.st_mode & 07777 & ~S_IWOTH;
  if (DirectoryStat(directory) && (directory.st_mode & S_IWGRP)) {
    // The game's files there set the pattern; the directory where none is.
    if (!LeadsToUsableFile("CONFIG.PVL") || !StatAt("CONFIG.PVL", like, true)) like = directory;
    group = like.st_gid;
    mode = (mode & ~S_IWGRP) | (like.st_mode & S_IWGRP);
  }
  if (group != st.st_gid || mode != (st.st_mode & 07777)) SetGroupAndMode(file, group, mode);
}

bool OthersMayWriteDirectory() {
  struct stat st {};
  if (!DirectoryStat(st)) return true;
  if (st.st_uid != ::geteuid() || (st.st_mode & S_IWOTH)) return true;
  return (st.st_mode & S_IWGRP) && GroupHoldsOthers(st.st_gid);
}
