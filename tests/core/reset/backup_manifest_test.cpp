// The backup's manifest: what it writes reads back, a torn or forged one
// does not, a name never leads out of the game directory, and the checksum
// is the same however the file is cut into pieces.
#include "core/reset/backup_manifest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The three entries cover the optional fields: the first has both checksums, the second only its
// own, the link neither. The tests index them by position, so their order matters.
Manifest Sample() {
  ManifestEntry kept{
      "TIGERS.DAT", BackupAction::Rewritten, false, 14280, 0x0123456789abcdefULL, 1000, 100,
      0640,         0xfedcba9876543210ULL};
  ManifestEntry gone{"LIONS.MSG", BackupAction::Deleted, false, 33, 42, 0, 0, 0600, std::nullopt};
  ManifestEntry link{"CHAMP.PVL", BackupAction::Deleted, true, 9, std::nullopt, 7, 7,
                     0777,        std::nullopt};
  return {{kept, gone, link}};
}

TEST(BackupManifest, WhatItWritesReadsBackAndNothingElse) {
  const std::string text = EncodeManifest(Sample());
  const std::optional<Manifest> back = DecodeManifest(text);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->entries.size(), 3u);
  const ManifestEntry& kept = back->entries[0];
  EXPECT_EQ(kept.name, "TIGERS.DAT");
  EXPECT_EQ(kept.action, BackupAction::Rewritten);
  EXPECT_EQ(kept.size, 14280u);
  EXPECT_EQ(kept.checksum, 0x0123456789abcdefULL);
  EXPECT_EQ(kept.owner, 1000u);
  EXPECT_EQ(kept.group, 100u);
  EXPECT_EQ(kept.mode, 0640u);
  EXPECT_EQ(kept.leftChecksum, 0xfedcba9876543210ULL);
  EXPECT_FALSE(back->entries[1].leftChecksum);
  EXPECT_TRUE(back->entries[2].link);
  EXPECT_FALSE(back->entries[2].checksum);

  // The last cut drops a single byte, so even a manifest lacking only its final character must be
  // refused.
  for (std::size_t cut : {std::size_t{0}, std::size_t{10}, text.size() / 2, text.size() - 1})
    EXPECT_FALSE(DecodeManifest(text.substr(0, cut))) << "cut at " << cut;
  std::string changed = text;
  // Turns 14280 into 24280, still a well-formed size, so the line's checksum has to catch it.
  changed[changed.find("14280")] = '2';
  EXPECT_FALSE(DecodeManifest(changed)) << "a changed line fails its checksum";
  for (const char* name : {"../ROOT.DAT", "A/B.DAT", ".manifest", "TOOLONGNAME.DAT"}) {
    // The bad name is encoded along with its checksum, so the refusal comes from the name itself
    // and not from damaged text.
    Manifest bad = Sample();
    bad.entries[0].name = name;
    EXPECT_FALSE(DecodeManifest(EncodeManifest(bad))) << name;
  }
}

TEST(BackupManifest, TheChecksumIsTheSameWhateverThePieces) {
  std::vector<std::uint8_t> bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const std::uint64_t whole = ChecksumOf(bytes);
  // Sizes that do and don't divide 1000: 8 fits 125 times, 13 leaves a last piece of 12 bytes, 999
  // leaves one of a single byte.
  for (std::size_t piece : {1u, 3u, 8u, 13u, 999u}) {
    Checksummer sum;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      sum.Add(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
    EXPECT_EQ(sum.Sum(), whole) << "pieces of " << piece;
  }
  // Flips the lowest bit of one byte at the first, the last and two inner positions; each must
  // alter the sum.
  for (std::size_t at : {0u, 7u, 500u, 999u}) {
    std::vector<std::uint8_t> one = bytes;
    one[at] ^= 1;
    EXPECT_NE(ChecksumOf(one), whole) << "byte " << at;
  }
  std::vector<std::uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_NE(ChecksumOf(longer), whole) << "a zero byte more";
  // No bytes and one zero byte must differ too, so length counts even where there is no other
  // content.
  EXPECT_NE(ChecksumOf({}), ChecksumOf(std::vector<std::uint8_t>(1, 0)));
}

}  // namespace
