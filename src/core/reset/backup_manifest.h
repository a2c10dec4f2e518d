// The manifest of one reset's backup folder: what each file was when the
// reset found it and what the reset made of it, written last, so that a
// restore can tell the backup's bytes, the reset's and a later change
// apart. A folder of an older release has none; its files are still a
// backup, put back by name and bytes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

inline constexpr std::string_view kManifestName = ".manifest";
// A file the backup copies, or checksums, is read in pieces up to this
// size; a team is 19,040 bytes.
inline constexpr std::uint64_t kLargestBackedUpFile = 16ull << 20;

enum class BackupAction : std::uint8_t { Deleted, Rewritten };

struct ManifestEntry {
  std::string name;  // real name in the game directory and in the folder
  BackupAction action = BackupAction::Deleted;
  bool link = false;  // a symbolic link the reset removed (never put back)
  std::uint64_t size = 0;
  std::optional<std::uint64_t> checksum;  // none over kLargestBackedUpFile
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;                            // permission bits
  std::optional<std::uint64_t> leftChecksum;  // Rewritten: what the reset wrote
};

struct Manifest {
  std::vector<ManifestEntry> entries;
};

// Text, one line per file and a checksum line, readable by a sysop.
std::string EncodeManifest(const Manifest& manifest);
// Empty for a manifest that is torn or not one.
std::optional<Manifest> DecodeManifest(std::string_view text);

// A 64-bit checksum taken 8 bytes at a time, piece by piece (the same
// whatever the pieces): a byte-at-a-time hash was most of the reset's cost.
// Each step is a bijection of the state, so a file that differs from
// another in one word never has its checksum. Not proof against a forger:
// it tells a later change, and a restore reads as the acting user.
class Checksummer {
 public:
  void Add(std::span<const std::uint8_t> bytes);
  std::uint64_t Sum() const;

 private:
  void Mix(std::uint64_t word);
  std::uint64_t hash_ = 0x9E3779B97F4A7C15ULL;
  std::uint64_t length_ = 0;
  std::uint8_t tail_[8] = {};
  std::size_t held_ = 0;
};
std::uint64_t ChecksumOf(std::span<const std::uint8_t> bytes);
std::string ChecksumText(std::uint64_t checksum);

// The same text made a line at a time, for a manifest written as its
// entries are found: what is made waits until taken, and End adds the
// checksum line, after which nothing more is added.
class ManifestText {
 public:
  ManifestText();
  void Add(const ManifestEntry& entry);
  void End();
  std::size_t Waiting() const { return text_.size(); }
  std::string Take() { return std::exchange(text_, {}); }

 private:
  void Append(const std::string& text);
  std::string text_;
  Checksummer sum_;
  std::size_t count_ = 0;
};