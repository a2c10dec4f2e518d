/*
 * Writes and reads the text that records a backup's files, and computes the 64-bit checksum it
 * rests on. ManifestText feeds each line to one running Checksummer before holding it for Take, so
 * text already taken still counts in the sum End writes. DecodeManifest goes the other way: it
 * proves the checksum first, then parses the lines, and returns no manifest rather than part of
 * one. The parser demands the fixed width ChecksumText gives, so the two must change together.
 */
#include "core/reset/backup_manifest.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "core/files/dos_names.h"

namespace {

constexpr std::string_view kHeader = "stumpmaint backup manifest 1\n";

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Optional(const std::optional<std::uint64_t>& checksum) {
  return checksum ? ChecksumText(*checksum) : "-";
}

bool Number(const std::string& word, std::uint64_t& value, int base = 10) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  // from_chars stops at the first character it cannot use; the end test refuses "12x" instead of
  // reading it as 12.
  return error == std::errc() && end == word.data() + word.size() && !word.empty();
}

bool OptionalChecksum(const std::string& word, std::optional<std::uint64_t>& checksum) {
  if (word == "-") return true;
  std::uint64_t value = 0;
  // Exactly sixteen digits, as ChecksumText pads them: a shortened sum is refused, not read as a
  // smaller number.
  if (word.size() != 16 || !Number(word, value, 16)) return false;
  checksum = value;
  return true;
}

}  // namespace

void Checksummer::Mix(std::uint64_t word) {
  // An odd multiplier can be undone modulo 2^64; an even one would let two states merge.
  hash_ = std::rotl(hash_ ^ word, 29) * 0xBF58476D1CE4E5B9ULL;
}

void Checksummer::Add(std::span<const std::uint8_t> bytes) {
  length_ += bytes.size();
  // Completes a word the previous call left unfinished: with 5 bytes held, 3 new ones fill it.
  // Without this the sum would depend on where the pieces were cut.
  while (held_ > 0 && held_ < 8 && !bytes.empty()) {
    tail_[held_++] = bytes.front();
    bytes = bytes.subspan(1);
  }
  if (held_ == 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, tail_, 8);
    Mix(word);
    held_ = 0;
  }
  for (; bytes.size() >= 8; bytes = bytes.subspan(8)) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data(), 8);
    Mix(word);
  }
  // Fewer than 8 bytes remain, and held_ is 0 whenever there are any, so tail_ cannot overflow.
  for (const std::uint8_t byte : bytes) tail_[held_++] = byte;
}

std::uint64_t Checksummer::Sum() const {
  // Works on a copy, so Add may go on afterwards. The tail is padded with zero bytes; length_ then
  // tells "A" from "A" followed by a zero byte.
  Checksummer last = *this;
  std::uint64_t word = 0;
  std::memcpy(&word, last.tail_, last.held_);
  last.Mix(word);
  std::uint64_t h = last.hash_ ^ length_;
  h ^= h >> 31;
  h *= 0x94D049BB133111EBULL;
  return h ^ (h >> 29);
}

std::uint64_t ChecksumOf(std::span<const std::uint8_t> bytes) {
  Checksummer sum;
  sum.Add(bytes);
  return sum.Sum();
}

std::string ChecksumText(std::uint64_t checksum) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(checksum));
  return text;
}

namespace {

std::string ManifestLine(const ManifestEntry& e) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(e.mode & 07777));
  return e.name + " " +
         (e.link                              ? "link"
          : e.action == BackupAction::Deleted ? "deleted"
                                              : "rewritten") +
         " " + std::to_string(e.size) + " " + Optional(e.checksum) + " " +
         std::to_string(e.owner) + " " + std::to_string(e.group) + " " + mode + " " +
         Optional(e.leftChecksum) + "\n";
}

}  // namespace

ManifestText::ManifestText() {
  Append(std::string(kHeader) + "# name action size checksum owner group mode left-by-reset\n");
}

void ManifestText::Append(const std::string& text) {
  sum_.Add(AsBytes(text));
  text_ += text;
}

void ManifestText::Add(const ManifestEntry& entry) {
  Append(ManifestLine(entry));
  ++count_;
}

// The checksum is of every line before it, however they were taken.
void ManifestText::End() {
  text_ += "end " + std::to_string(count_) + " " + ChecksumText(sum_.Sum()) + "\n";
}

std::string EncodeManifest(const Manifest& manifest) {
  ManifestText text;
  for (const ManifestEntry& e : manifest.entries) text.Add(e);
  text.End();
  return text.Take();
}

std::optional<Manifest> DecodeManifest(std::string_view text) {
  if (!text.starts_with(kHeader) || !text.ends_with("\n")) return std::nullopt;
  // Starts before the final newline, to find the one ending the line before the checksum line. The
  // header alone has none and is refused.
  const std::size_t last = text.rfind('\n', text.size() - 2);
  if (last == std::string_view::npos) return std::nullopt;
  const std::string_view body = text.substr(0, last + 1);
  std::istringstream tail{std::string(text.substr(last + 1))};
  std::string end, count, sum;
  tail >> end >> count >> sum;
  std::optional<std::uint64_t> checksum;
  // A "-" passes OptionalChecksum without a value, hence the separate test for an empty checksum.
  if (end != "end" || !OptionalChecksum(sum, checksum) || !checksum ||
      *checksum != ChecksumOf(AsBytes(body)))
    return std::nullopt;
  Manifest manifest;
  std::istringstream lines{std::string(body.substr(kHeader.size()))};
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("#")) continue;
    std::istringstream words(line);
    std::string name, action, size, sumText, owner, group, mode, left, extra;
    // Missing words stay empty, and Number and OptionalChecksum refuse an empty word; a ninth word
    // is refused below.
    words >> name >> action >> size >> sumText >> owner >> group >> mode >> left;
    ManifestEntry e;
    e.name = name;
    std::uint64_t value = 0;
    // A name only ever of the game directory: it comes back as a path.
    if (!IsValidDosName(name) || (words >> extra)) return std::nullopt;
    if (action == "link") {
      e.link = true;
    } else if (action == "rewritten") {
      e.action = BackupAction::Rewritten;
    } else if (action != "deleted") {
      return std::nullopt;
    }
    if (!Number(size, e.size) || !OptionalChecksum(sumText, e.checksum) ||
        !OptionalChecksum(left, e.leftChecksum))
      return std::nullopt;
    if (!Number(owner, value)) return std::nullopt;
    e.owner = static_cast<uid_t>(value);
    if (!Number(group, value)) return std::nullopt;
    e.group = static_cast<gid_t>(value);
    if (!Number(mode, value, 8) || value > 07777) return std::nullopt;
    e.mode = static_cast<mode_t>(value);
    manifest.entries.push_back(std::move(e));
  }
  // Compared as text, so "03" for three entries is refused too.
  if (count != std::to_string(manifest.entries.size())) return std::nullopt;
  return manifest;
}
