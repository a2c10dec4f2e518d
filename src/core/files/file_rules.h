// Whom the utility acts as, and which files of the game directory it will
// open. On a board the game runs as the board's account, which can write
// the game directory; the sysop runs this utility as root by hand or from
// cron. So, as logrotate's `su` does, a root run in a directory that
// another user owns takes that user's identity, and the kernel refuses
// what the board's account may not do. Where no identity is taken (a
// root-owned directory that a group may write), the rules below keep a
// root run from writing, through any name of the directory, a file that
// the users who can write the directory could not write themselves.
#pragma once

#include <string>
#include <string_view>

#include "core/files/system_calls.h"

// Why a run cannot start in the directory: the line to print and the exit
// status (2 when the directory cannot be opened, as for a usage error; 77,
// EX_NOPERM, when its path or its owner cannot be trusted). status 0: none.
struct StartProblem {
  int status = 0;
  std::string line;
};
inline constexpr int kExitNotPermitted = 77;

// Opens the directory once: it becomes the game directory (every later
// call is relative to it) and the current one. As root the path is walked
// a directory at a time from / (or the current directory; with no path,
// the shell's $PWD where it names it), never following a link but one
// that root owns or whose owner owns where it leads, `..` taken on the
// directory reached; a refusal names the link and the real path to pass.
// Then each directory above it on its real path must be owned by root or
// by the directory's owner and writable by nobody else, a root-owned one
// with the sticky bit (as /tmp) excepted, as OpenSSH checks the path to a
// user's keys; else nothing is opened in it.
StartProblem EnterGameDirectory(const std::string& path);

// As root in a game directory owned by another user: that user's uid and
// its primary and supplementary groups from the user database (or the
// directory's group where the uid has no entry), for the rest of the run;
// never root's group (77 where it would be the one acted with, dropped
// from the supplementary ones). Otherwise nothing.
StartProblem ActAsDirectoryOwner();

// A file the sysop names on the command line (import's input, export -o):
// a relative name is taken in the game directory, as `make -C` takes it.
// Its directory is walked as the game directory's path is; the last name
// is never followed as a link where another user may write its directory
// or it lies in the game directory's tree. Only an ordinary file is
// opened, and a FIFO or device never waited on. Opened as the invoking
// user before ActAsDirectoryOwner, so a root cron job may still write its
// backups under /root.
struct NamedFile {
  Descriptor file;       // empty: errno says why
  std::string tried;     // the path tried, a relative name below the directory's real path
  bool ordinary = true;  // false: there, but no ordinary file (or a link not followed)
};
NamedFile OpenNamedFile(const std::string& path, int flags);

// Whether such a path names a file in the game directory or below it, or
// in a directory of the game directory's owner (not the invoking user's).
// That is the board's ground, not the sysop's: such a file is opened only once
// the owner's identity is taken.
bool NamesGameDirectoryEntry(const std::string& path);

// Opens an entry of the game directory that must be an ordinary file,
// without hanging on a FIFO; empty with errno EACCES when it is anything
// else or a rule below says no, ENOENT when it is not there. A symbolic
// link is followed only for CONFIG.PVL and SYSTEM.PVL (sysops share them
// between nodes so), and only when the link and the file are the acting
// user's (in a root-owned directory its group may write, also a member's
// of that group) and another user's link leads to that user's own file: a
// link planted by the board's account reaches only what it could reach.
// For writing, a file must not be read-only (DOS's mark), and may have more
// than one hard link only when the acting user owns it and no other user
// can write the directory: a link planted there may reach any file.
// seen, when given, gets the stat the open judged by.
Descriptor OpenOrdinaryFile(std::string_view name, int flags, struct stat* seen = nullptr);

// What a lookup of a settings name takes for the file: an ordinary file,
// or a link that OpenOrdinaryFile would follow to one.
bool LeadsToUsableFile(std::string_view name);

// The hard-link rule above refuses writing the file (a settings file
// through its link): what the reset's check names as "NAME belongs to
// another user".
bool BelongsToAnotherUser(std::string_view name);

// A file just made: never others' write bit; in a directory its group may
// write, the group of the game's files there (CONFIG.PVL's, else the
// directory's) and their group write bit, so the game's account can write
// what a root run made. Where the kernel refuses, it stays as it was made.
void ShareWithTheGame(const Descriptor& file);

// Whether a user other than the acting one can write the game directory:
// its owner, its group (unless that is only the acting user's own group)
// or anyone.
bool OthersMayWriteDirectory();
