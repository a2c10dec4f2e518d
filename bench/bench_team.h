// Team files for the benchmark, built with the core's own blank slot so
// they are what the utility itself would write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

// A squad of 12 to 16 named players that meets every composition rule, left
// in Squad (SquadCount set) and returned as the bytes of its team file.
std::vector<std::uint8_t> BuildTeam(int players, std::string_view club, char neverDelete,
                                    std::string_view messageFile);

// Plain write, no sync: fixtures need not survive a crash.
void WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// A fresh empty directory under `parent`, removed again by its destructor.
struct ScratchDir {
  explicit ScratchDir(const std::filesystem::path& parent, std::string_view tag);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::filesystem::path path;
};

// Runs in the directory for its lifetime, then goes back.
struct InDirectory {
  explicit InDirectory(const std::filesystem::path& dir);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;
  std::filesystem::path previous;
};
