// Saves in place under a redo journal. The new bytes of a save go first to
// a hidden journal beside the file (".NAME.journal": a leading dot is never
// a DOS name, so no listing or lookup sees it), flushed with the directory;
// only then into the file itself, which so keeps its inode, owner, mode,
// ACLs, extended attributes and hard links, and a process holding it open
// sees the new bytes. A crash while the journal is written leaves a journal
// whose checksum fails (the file untouched); a crash while the file is
// written leaves a whole journal, and recovery finishes the save.
//
// The journal also keeps the save's base (what it replaced), so recovery
// finishes only what the game has not changed since: see
// core/journal/journal_recovery.h. The rules a journal must meet before it is used:
// - its name is ".NAME.journal" for a DOS name NAME and its bytes begin
//   with the journal's magic; anything else is another program's file and
//   is never touched;
// - it is an ordinary file of one link that belongs to the acting user, of
//   this format (the first format kept no base), naming NAME, with lengths
//   that JournalLengthsFit; otherwise it is left alone (not replayed, not
//   removed) and named on stderr;
// - one cut short while it was written is removed, the file untouched.
//
// The claim these rules keep: a journal any save of this utility writes is
// usable by the next run, whatever call the save was stopped at. A save
// never writes a journal the rules would refuse (WriteThroughJournal
// checks the same lengths before it writes anything), and nothing the save
// does after its journal is durable changes whether the journal fits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/journal/journal_write.h"


// The most a save makes a file: a team's 16 records, or a settings text
// at the most the utility reads of one.
inline constexpr std::uint64_t kMostSavedLength = 64 * 1024;
// The lengths a save may record: it cuts a file of any length, keeps it,
// or makes it at most kMostSavedLength. Judged on the journal's own two
// lengths, never on the file's length now: a save that was cut short
// after it truncated the file must still be finished. A planted journal
// so never makes a file longer than a save could; recovery grows a file
// only from the journal's old length towards its new one.
bool JournalLengthsFit(std::uint64_t oldLength, std::uint64_t newLength);

std::string JournalName(std::string_view fileName);  // ".NAME.journal"
// The write that gives a file exactly these bytes.
JournalWrite WholeFileWrite(std::string fileName, std::span<const std::uint8_t> bytes);
// The hidden name a new file is written under until it is whole
// (".NAME.creating"); recovery removes a leftover one that is ours.
std::string CreatingName(std::string_view fileName);

// The journal's bytes: magic, name, length, extents, base, 64-bit checksum.
std::vector<std::uint8_t> EncodeJournal(const JournalWrite& write);
// Empty unless the bytes are a whole journal whose checksum holds.
std::optional<JournalWrite> DecodeJournal(std::span<const std::uint8_t> bytes);
// The write with the base a save over a file holding old would record.
JournalWrite WithBase(JournalWrite write, std::span<const std::uint8_t> old);

// The save. The file must exist unless create is set (then a missing one is
// created once the journal is on disk). Missing: run-time error 2 "write
// NAME"; not an ordinary file we may write, or a journal of its name left
// alone: error 5 "open NAME". A failure while the journal is written
// removes it and leaves the file untouched, a failure while the file is
// written keeps the journal (the next recovery completes the save); both
// are error 101 "write NAME", as is a write whose lengths do not
// JournalLengthsFit (refused before anything changes). Where the directory takes no new file the
// bytes go straight into the file, with no journal. A journal left for
// this file from before is handled first, as at recovery.
//
// A save flushes four times; each guards a crash at a point of its own:
// 1. the journal's bytes, before the file is touched: else a crash could
//    leave the file half written and the journal not yet on disk;
// 2. the directory, for the journal's entry, for the same reason: a
//    journal whose bytes are durable but whose name is not is lost;
// 3. the file, before the journal goes: else the journal could be gone
//    while the file's new bytes are not yet on disk;
// 4. the directory after the unlink: else a crash could bring the journal
//    back. Recovery would find the save's new bytes and finish nothing,
//    except a unit the game has since put back to the save's base (a node
//    writing back a record it read before the save): that unit would take
//    the save's value again, over the game's later write. Kept for that.
// Nothing slow lies between the last look at the file (WriteOverBase)
// and the write: the flushes come before it (1, 2) or after it (3, 4).
void WriteThroughJournal(const JournalWrite& write, bool create = false);

// WriteThroughJournal of bytes worked out from old, the file's whole bytes
// as the caller read them: only while the file still holds them (looked at
// before the journal and again under the lock just before the write).
// False where the game has written meanwhile: nothing written, no journal
// left; the caller reads again and works its bytes out afresh.
bool WriteOverBase(const JournalWrite& write, std::span<const std::uint8_t> old);

// The extents that turn old into fresh, one per run of changed blocks of
// blockSize bytes (a team record), for a save that writes only what changed.
JournalWrite ChangesBetween(std::string fileName, std::span<const std::uint8_t> old,
                            std::span<const std::uint8_t> fresh, std::size_t blockSize);

struct RecoveryReport {
  std::vector<std::string> replayed;   // the files whose journal was used
  std::vector<std::string> discarded;  // journals removed unused (torn, of a missing file)
  std::vector<std::string> leftAlone;  // journals kept for the sysop
  std::vector<std::string> notes;      // one line each for stderr
};
// Every journal of the current directory, under the rules above; and each
// ".NAME.creating" that a crash left (an ordinary file of one link, the
// acting user's) removed.
RecoveryReport RecoverJournals();
// The same for the journals of these files alone (real names), for a run
// that works on them only: no listing of the directory.
RecoveryReport RecoverJournalsOf(const std::vector<std::string>& realNames);

// What the file will hold once its pending journal (if any, and usable) is
// recovered, read under a shared flock, at most maxBytes (16 records at
// most): for commands that only read. Missing file: error 2 "open NAME";
// not an ordinary file: error 5. length, when given, gets the file's whole
// length as recovery would leave it, for a caller that says what it left
// out.
inline constexpr std::size_t kMostTeamBytes = 16 * 1190;
std::vector<std::uint8_t> ReadThroughJournal(const std::string& fileName,
                                             std::uint64_t* length = nullptr,
                                             std::size_t maxBytes = kMostTeamBytes);
// The same for a reader that holds the directory's lock shared, so that no
// save of this utility runs or begins meanwhile, of a file whose journal
// its listing did not show: there is none, and the file is read without a
// look for one (open, stat, shared flock, read, close).
std::vector<std::uint8_t> ReadWithoutJournal(const std::string& fileName,
                                             std::size_t maxBytes = kMostTeamBytes);

// What a transaction above the journal that a crash left pending (the
// complete reset cut short) makes of the files, for a reader that does not
// finish it: whether it deletes a file, and the bytes it leaves of one
// (none: it deletes it). Both reads above and the DOS-name listing show
// files so. None by default; the one place the journal meets the reset.
struct PendingView {
  std::function<bool(std::string_view name)> deletes;
  std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name,
                                                         std::vector<std::uint8_t> bytes)>
      leaves;
};
void SetPendingView(PendingView view);
bool PendingDeletes(std::string_view name);

// The game directory under DOS's read-only rule: one with no write bit for
// anyone takes no new file and gives up none.
bool DirectoryTakesWrites();

// The 64-bit FNV-1a hash the journal's checksum uses.
std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes,
                      std::uint64_t hash = 0xcbf29ce484222325ULL);
