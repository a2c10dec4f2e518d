#include "core/journal/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/text/dos_text.h"
#include "core/files/file_rules.h"
#include "core/journal/journal.h"
#include "core/files/runtime_error.h"
#include "core/files/system_calls.h"

namespace {

bool IsOrdinaryEntry(const std::string& realName) {
  struct stat st {};
  return StatAt(realName, st) && S_ISREG(st.st_mode);
}

// An ordinary file, or a link that may be followed to one.
bool LeadsToOrdinaryFile(const std::string& realName) { return LeadsToUsableFile(realName); }

bool AnyEntry(const std::string& realName) {
  struct stat st {};
  return StatAt(realName, st);
}

// The entries of the directory that spell this DOS name in another case,
// by name: one listing.
std::vector<std::string> OtherSpellings(std::string_view name) {
  std::vector<std::string> spellings;
  if (const DirectoryListing* entries = ListEntries())
    for (const DirectoryEntry entry : *entries)
      if (entry.name != name && SameDosName(entry.name, name)) spellings.emplace_back(entry.name);
  std::sort(spellings.begin(), spellings.end());
  return spellings;
}

// The entry of this DOS name that accept takes: the exact spelling first
// (no listing where it is taken), else the first by name.
std::optional<std::string> FindEntry(std::string_view name, bool (*accept)(const std::string&)) {
  if (!IsValidDosName(name)) return std::nullopt;
  const std::string exact(name);
  if (accept(exact)) return exact;
  for (const std::string& candidate : OtherSpellings(name))
    if (accept(candidate)) return candidate;
  return std::nullopt;
}

Descriptor OpenOrdinary(const std::string& realName, int flags) {
  return OpenOrdinaryFile(realName, flags);
}

// A save holds an exclusive flock while it writes the file itself: our
// reads take a shared one, so they never see the middle of a save.
std::vector<std::uint8_t> ReadLocked(const Descriptor& file, std::size_t maxBytes) {
  const FileLock lock(file, LOCK_SH);
  std::vector<std::uint8_t> bytes;
  if (!ReadUpTo(file, bytes, maxBytes)) throw RuntimeError(kErrorReadPastEnd, "read " + file.name);
  return bytes;
}

// Missing: error 2; there but not openable so: error 5.
Descriptor OpenExisting(std::string_view name, int flags) {
  const std::optional<std::string> real = FindDosFile(name);
  if (!real) throw RuntimeError(kErrorFileNotFound, "open " + std::string(name));
  Descriptor file = OpenOrdinary(*real, flags);
  if (!file)
    throw RuntimeError(errno == ENOENT ? kErrorFileNotFound : kErrorAccessDenied, "open " + *real);
  return file;
}

}  // namespace

std::optional<std::string> FindDosFile(std::string_view name) {
  if (!IsSettingsFileName(name)) return FindEntry(name, IsOrdinaryEntry);
  const std::string exact(name);
  if (LeadsToOrdinaryFile(exact)) return exact;
  std::vector<std::string> spellings = OtherSpellings(name);
  for (const std::string& candidate : spellings)
    if (LeadsToOrdinaryFile(candidate)) return candidate;
  // Taken for "no file", it would be replaced by a new one and lost.
  spellings.insert(spellings.begin(), exact);
  for (const std::string& candidate : spellings)
    if (AnyEntry(candidate)) throw RuntimeError(kErrorAccessDenied, "open " + candidate);
  return std::nullopt;
}

bool TakenByOtherThanFile(std::string_view name) {
  if (!IsValidDosName(name)) return false;
  std::vector<std::string> spellings = OtherSpellings(name);
  spellings.insert(spellings.begin(), std::string(name));
  return std::any_of(spellings.begin(), spellings.end(), [](const std::string& spelling) {
    return AnyEntry(spelling) && !IsOrdinaryEntry(spelling);
  });
}

bool FileExists(std::string_view name) { return FindDosFile(name).has_value(); }

bool CanOpenForUpdate(std::string_view name) {
  const std::optional<std::string> real = FindDosFile(name);
  return real && static_cast<bool>(OpenOrdinary(*real, O_RDWR));
}

std::string ListedFiles::File::DisplayName() const { return UpperAscii(realName); }

namespace {

// Whether the name ends in "." and the extension (upper case), in any case.
bool HasExtension(std::string_view name, std::string_view upperExtension) {
  if (name.size() <= upperExtension.size() + 1) return false;
  const std::size_t dot = name.size() - upperExtension.size() - 1;
  if (name[dot] != '.') return false;
  for (std::size_t i = 0; i < upperExtension.size(); ++i)
    if (UpperAscii(name[dot + 1 + i]) != upperExtension[i]) return false;
  return true;
}

// By the upper-case name, then the real one, in one pass and with no copy.
bool ListedBefore(std::string_view x, std::string_view y) {
  const std::size_t common = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto a = static_cast<unsigned char>(UpperAscii(x[i]));
    const auto b = static_cast<unsigned char>(UpperAscii(y[i]));
    if (a != b) return a < b;
  }
  if (x.size() != y.size()) return x.size() < y.size();
  return x < y;
}

}  // namespace

ListedFiles FindListedFiles(std::string_view extension) {
  ListedFiles files;
  const std::string wanted = UpperAscii(extension);
  const DirectoryListing* entries = ListEntries();
  if (!entries) return files;
  // The names the listed journals are for: ".NAME.journal" gives NAME.
  const std::string_view journalSuffix = ".journal";
  std::vector<std::string_view> journalsFor;
  // Room for every entry, of which only what is used is ever touched: no
  // copy of a doubling.
  std::size_t names = 0;
  for (const DirectoryEntry entry : *entries) names += entry.name.size();
  files.slots_.reserve(entries->size());
  files.names_.reserve(names);
  for (const DirectoryEntry entry : *entries) {
    const std::string_view real = entry.name;
    if (real.size() > journalSuffix.size() + 1 && real.starts_with('.') && real.ends_with(journalSuffix))
      journalsFor.push_back(real.substr(1, real.size() - 1 - journalSuffix.size()));
    if (!HasExtension(real, wanted) || !IsValidDosName(real)) continue;
    const bool ordinary =
        entry.type == DT_REG || (entry.type == DT_UNKNOWN && IsOrdinaryEntry(std::string(real)));
    // A file a pending reset deletes is shown gone, as it will be.
    if (!ordinary || PendingDeletes(real)) continue;
    files.slots_.push_back({static_cast<std::uint32_t>(files.names_.size()),
                            static_cast<std::uint8_t>(real.size()), false});
    files.names_.append(real);
  }
  std::sort(journalsFor.begin(), journalsFor.end());
  const auto name = [&files](const ListedFiles::Slot& slot) {
    return std::string_view(files.names_).substr(slot.at, slot.size);
  };
  if (!journalsFor.empty())
    for (ListedFiles::Slot& slot : files.slots_)
      slot.journal = std::binary_search(journalsFor.begin(), journalsFor.end(), name(slot));
  // Sorted by the first eight upper-case characters as one number (most of
  // a DOS name, and where a league's names differ), the whole names only
  // where those are the same.
  std::vector<std::pair<std::uint64_t, ListedFiles::Slot>> keyed;
  keyed.reserve(files.slots_.size());
  for (const ListedFiles::Slot& slot : files.slots_) {
    const std::string_view real = name(slot);
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
      key = key << 8 | (i < real.size() ? static_cast<unsigned char>(UpperAscii(real[i])) : 0u);
    keyed.emplace_back(key, slot);
  }
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return ListedBefore(name(a.second), name(b.second));
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) files.slots_[i] = keyed[i].second;
  return files;
}

std::vector<ListedFile> FindDosFiles(std::string_view extension) {
  const ListedFiles listed = FindListedFiles(extension);
  std::vector<ListedFile> files;
  files.reserve(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const ListedFiles::File file = listed[i];
    files.push_back({file.DisplayName(), std::string(file.realName), file.journalListed});
  }
  return files;
}

std::vector<ListedFile> FindTeamFiles() { return FindDosFiles("DAT"); }

std::vector<std::uint8_t> ReadFileForUpdate(std::string_view name, std::size_t maxBytes) {
  return ReadLocked(OpenExisting(name, O_RDWR), maxBytes);
}

std::string ReadTextFile(std::string_view name) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(name, kMostSettingsBytes + 1);
  if (bytes.size() > kMostSettingsBytes) throw SettingsTooLong(std::string(name));
  return std::string(bytes.begin(), bytes.end());
}

void ReplaceFile(std::string_view name, std::span<const std::uint8_t> bytes) {
  const std::optional<std::string> real = FindDosFile(name);
  if (!real && !IsValidDosName(name))
    throw RuntimeError(kErrorAccessDenied, "create " + std::string(name));
  if (!real) {
    CreateWhole(name, bytes);
    return;
  }
  WriteThroughJournal(WholeFileWrite(*real, bytes));
}

bool ReplaceFileOver(std::string_view name, std::span<const std::uint8_t> bytes,
                     std::span<const std::uint8_t> old) {
  const std::optional<std::string> real = FindDosFile(name);
  if (!real) {
    ReplaceFile(name, bytes);
    return true;
  }
  return WriteOverBase(WholeFileWrite(*real, bytes), old);
}

void CreateWhole(std::string_view name, std::span<const std::uint8_t> bytes) {
  const std::string real(name);
  const auto refused = [&real] { return RuntimeError(kErrorAccessDenied, "create " + real); };
  if (!IsValidDosName(name) || FindEntry(name, AnyEntry) || !DirectoryTakesWrites())
    throw refused();
  const std::string temporary = CreatingName(real);
  Descriptor file = OpenAt(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  struct stat left {};
  // A leftover recovery would not remove: named, for the sysop to move.
  if (!file && errno == EEXIST && StatAt(temporary, left) && !S_ISREG(left.st_mode))
    throw RuntimeError(kErrorAccessDenied, "create " + temporary);
  if (!file) {
    const bool denied = errno == EACCES || errno == EPERM || errno == EROFS || errno == EEXIST;
    throw denied ? refused() : RuntimeError(kErrorWriteFailed, "write " + real);
  }
  ShareWithTheGame(file);
  const bool written = WriteAll(file, bytes) && Flush(file);
  if (!Close(file) || !written) {
    UnlinkAt(temporary);
    throw RuntimeError(kErrorWriteFailed, "write " + real);
  }
  // Never over a file that appeared meanwhile; where the file system has
  // no RENAME_NOREPLACE, a link refuses an existing name just the same.
  bool named = RenameAt(temporary, real, RENAME_NOREPLACE);
  if (!named && errno == EINVAL) named = LinkAt(temporary, real) && UnlinkAt(temporary);
  if (!named) {
    const bool taken = errno == EEXIST;
    UnlinkAt(temporary);
    throw taken ? refused() : RuntimeError(kErrorWriteFailed, "write " + real);
  }
  FlushDirectory();
}

std::optional<DosFile> CreateDosFile(std::string_view name, NewFileWrite how) {
  if (!IsValidDosName(name)) return std::nullopt;
  DosFile file;
  // An existing file in another spelling is the one replaced, so no two
  // names that differ only in case are ever left behind.
  if (const std::optional<std::string> real = FindDosFile(name)) {
    // Only checked now; it is replaced whole when the new team is complete.
    if (!OpenOrdinary(*real, O_WRONLY)) return std::nullopt;
    file.name = *real;
    file.replacing = true;
    return file;
  }
  if (TakenByOtherThanFile(name) || !DirectoryTakesWrites()) return std::nullopt;
  file.name = std::string(name);
  if (how == NewFileWrite::Whole) {
    // Made at the finish; the kernel's answer now, so the prompt can ask again.
    if (!AccessAt(".", W_OK)) return std::nullopt;
    file.whole = true;
    return file;
  }
  file.file = OpenAt(file.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (!file.file) return std::nullopt;
  ShareWithTheGame(file.file);
  return file;
}

void AppendBytes(DosFile& file, std::span<const std::uint8_t> bytes) {
  if (file.replacing || file.whole) {
    file.pending.insert(file.pending.end(), bytes.begin(), bytes.end());
    return;
  }
  if (!file.file || !WriteAll(file.file, bytes))
    throw RuntimeError(kErrorWriteFailed, "write " + file.name);
}

void FinishDosFile(DosFile& file) {
  if (file.replacing) {
    ReplaceFile(file.name, file.pending);
    file.pending.clear();
    return;
  }
  if (file.whole) {
    CreateWhole(file.name, file.pending);
    file.pending.clear();
    return;
  }
  Descriptor created = std::move(file.file);
  const bool synced = created && Flush(created);
  if (!Close(created) || !synced) throw RuntimeError(kErrorWriteFailed, "write " + file.name);
  FlushDirectory();
}

namespace {

bool IsReadOnlyFile(std::string_view name) {
  // For a linked settings file the mark is the file's, not the link's.
  const std::optional<std::string> real = FindDosFile(name);
  struct stat st {};
  return real && StatAt(*real, st, true) && ReadOnlyMode(st);
}

}  // namespace

bool DeleteDosFile(std::string_view name) {
  const std::optional<std::string> real = FindDosFile(name);
  if (!real || !DirectoryTakesWrites() || IsReadOnlyFile(*real)) return false;
  // A linked settings file: the link goes, the file it leads to (which other
  // nodes may share) stays.
  return UnlinkAt(*real);
}

void DeleteOrFail(std::string_view name) {
  if (!DeleteDosFile(name)) throw RuntimeError(kErrorAccessDenied, "delete " + std::string(name));
}

bool CanReadDirectory() { return ListEntries() != nullptr; }


std::vector<std::uint8_t> ReadFileBytes(std::string_view name, std::size_t maxBytes) {
  return ReadLocked(OpenExisting(name, O_RDONLY), maxBytes);
}
