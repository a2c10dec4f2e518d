// The current directory as DOS saw it. Every file is reached through a DOS
// 8.3 name compared without regard to case; only ordinary files exist
// (directories and symbolic links do not); a name is never a path.
// Failures that the screens do not test for are thrown as RuntimeError.
// A file or directory with no write bit for anyone is read-only as DOS's
// attribute was: for root too, it is not written, emptied or deleted, and a
// directory so marked takes no new file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/dos_names.h"
#include "core/files/system_calls.h"

// The real name of the ordinary file the DOS name denotes, if there is one.
// Where two real names differ only in case, the exact spelling wins, else the
// first by name. A name with '/' or NUL, "." or "..", or one that is not a
// DOS name denotes nothing.
std::optional<std::string> FindDosFile(std::string_view name);

// Something of the DOS name, in any case, that is not an ordinary file (a
// directory, link, FIFO or device): no file to replace, and a second
// spelling beside it would be a second file.
bool TakenByOtherThanFile(std::string_view name);

// One lookup of exactly that name; hidden and read-only files count.
bool FileExists(std::string_view name);

// Exists and can be opened for reading and writing: how the team-file
// prompts decide that a typed name "exists".
bool CanOpenForUpdate(std::string_view name);

struct ListedFile {
  std::string displayName;     // upper case, as the listing shows it
  std::string realName;        // as it stands in the directory
  bool journalListed = false;  // a save's journal for it was listed too
};
// Every ordinary, non-hidden file whose DOS name has the given extension
// (compared without regard to case), sorted by name. One directory read
// and no stat where the file system gives each entry's kind, for callers
// that would otherwise look names up one at a time.
std::vector<ListedFile> FindDosFiles(std::string_view extension);

// The same files held compactly, for a walk of every team of a league:
// each name once in one text, a few bytes besides.
class ListedFiles {
 public:
  struct File {
    std::string_view realName;
    bool journalListed = false;
    std::string DisplayName() const;  // upper case
  };
  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  File operator[](std::size_t i) const {
    return {std::string_view(names_).substr(slots_[i].at, slots_[i].size), slots_[i].journal};
  }

 private:
  friend ListedFiles FindListedFiles(std::string_view extension);
  struct Slot {
    std::uint32_t at;
    std::uint8_t size;
    bool journal;
  };
  std::string names_;
  std::vector<Slot> slots_;
};
ListedFiles FindListedFiles(std::string_view extension);
// The team files: FindDosFiles("DAT").
std::vector<ListedFile> FindTeamFiles();

// Every read takes a shared flock on the file for its length.
// Opens for reading and writing (as the team loads do) and reads at most
// maxBytes. A missing file is run-time error 2, one that cannot be opened so
// error 5.
std::vector<std::uint8_t> ReadFileForUpdate(std::string_view name,
                                            std::size_t maxBytes = SIZE_MAX);
// Read-only, for the text files. A missing file is run-time error 2; one
// over kMostSettingsBytes is SettingsTooLong, read no further.
std::string ReadTextFile(std::string_view name);

// Gives the file exactly these bytes, creating it when missing, in place
// under the redo journal (WriteThroughJournal): the file keeps its inode,
// links, owner, mode and attributes. One that cannot be opened for writing
// (or a missing one that cannot be created) is run-time error 5, a failed
// write error 101.
void ReplaceFile(std::string_view name, std::span<const std::uint8_t> bytes);
// ReplaceFile of bytes worked out from old, the text as last read: false,
// nothing written, where the file holds another by the time of the write
// (WriteOverBase). A missing file is created as by ReplaceFile.
bool ReplaceFileOver(std::string_view name, std::span<const std::uint8_t> bytes,
                     std::span<const std::uint8_t> old);

// How a new name is written: whole at the end (it appears complete or not
// at all), or record by record as team creation C always has.
enum class NewFileWrite { Whole, RecordByRecord };

// A file being written record by record (team creation). A new name either
// appears whole at FinishDosFile (CreateWhole) or, record by record, is
// created at once and takes each record as it comes; an existing file of
// the name is left as it was until FinishDosFile replaces it whole, so an
// interrupted or failed creation never destroys it half way.
struct DosFile {
  Descriptor file;   // the new name, while it is written record by record
  std::string name;  // real name
  bool replacing = false;
  bool whole = false;                 // a new name, created at the finish
  std::vector<std::uint8_t> pending;  // the records meant for an existing file or a whole one
};
// Creates the file, or takes an existing ordinary one of that name in any
// case (keeping its spelling) for replacing. Empty when the name cannot be
// created: not a DOS name, a device, a path, a read-only file, a directory
// taking no new file, or a directory, link, FIFO or device of that name in
// any case.
std::optional<DosFile> CreateDosFile(std::string_view name, NewFileWrite how = NewFileWrite::Whole);
void AppendBytes(DosFile& file, std::span<const std::uint8_t> bytes);  // error 101 on failure
// Puts what was appended on the disk: the created file synced and closed,
// or the existing one replaced by ReplaceFile. A failed write, sync or
// close is run-time error 101 at write NAME.
void FinishDosFile(DosFile& file);

// Makes a file of a name that does not exist appear whole: the bytes are
// written and flushed under a hidden name (".NAME.creating", which the
// next run's recovery removes if a crash left it), which then takes the
// name without replacing anything: a name taken meanwhile, in any case, or
// one that cannot be created is run-time error 5 at create NAME; a failed
// write error 101 at write NAME.
void CreateWhole(std::string_view name, std::span<const std::uint8_t> bytes);

// Deletes the ordinary file the DOS name denotes. False when there is none
// or it cannot be deleted (read-only, like the directory).
bool DeleteDosFile(std::string_view name);
// Deletes a file that is known to exist; one that cannot be deleted ends the
// run with the run-time error report, as every unguarded file step does.
void DeleteOrFail(std::string_view name);

// Whether the directory can be listed at all: the complete reset's first
// check.
bool CanReadDirectory();

// Read-only, at most maxBytes: for looking at a file without the right to
// change it. A missing file is run-time error 2, an unreadable one error 5.
std::vector<std::uint8_t> ReadFileBytes(std::string_view name, std::size_t maxBytes = SIZE_MAX);
