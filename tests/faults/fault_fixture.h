// A game directory as a sysop's holds it: a loaded team, CONFIG.PVL and
// SYSTEM.PVL, with helpers to compare the whole directory before and after.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/team/config.h"
#include "core/team/team_file.h"
#include "support/game_dir.h"

inline constexpr const char* kAlphaFile = "ALPHA.DAT";

// Sixteen players that differ from one another, with a record partnership
// and team bests, so a reset or a torn write changes bytes.
inline std::vector<TeamRecord> AlphaPlayers() {
  std::vector<TeamRecord> records;
  for (int i = 1; i <= 16; ++i) {
    TeamRecord r = MakePlayer("Alpha " + std::to_string(i), static_cast<std::uint8_t>(1 + i % 4));
    r.Catches = static_cast<std::int16_t>(i);
    r.TotalRuns = 100.0 * i;
    r.PartnerValueA = static_cast<std::int16_t>(50 + i);
    r.PartnerTextA = "Partner " + std::to_string(i);
    records.push_back(r);
  }
  records[0].TeamBestBatTextA = "Best bat";
  records[0].TeamBestBatValueA = 150.0;
  return records;
}

inline void LayGameFiles() {
  WriteTeamFile(kAlphaFile, AlphaPlayers(), "Alpha Club");
  WriteText(kConfigFileName, "Fault BBS\r\n3\r\n14\r\n200\r\n 1.5000000000E+00\r\n");
  WriteText("SYSTEM.PVL", "10\r\n210\r\n");
}

// Every entry of the current directory with its bytes (its kind, or the
// link target, for the others), hidden ones included.
inline std::map<std::string, std::string> DirectoryState() {
  std::map<std::string, std::string> state;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink())
      state[name] = "<link to " + std::filesystem::read_symlink(entry.path()).string() + ">";
    else if (entry.is_directory())
      state[name] = "<dir>";
    else if (entry.is_fifo())
      state[name] = "<fifo>";  // never read: that would hang
    else if (entry.is_character_file() || entry.is_block_file())
      state[name] = "<device>";
    else
      state[name] = ReadText(entry.path());
  }
  return state;
}

// Starts the menu on the laid-out team as start-up leaves it.
inline void StartAtMainMenu(ScreenState& state) {
  state.BbsConfig = LoadConfig(state.files);
  state.team.TeamFileName = kAlphaFile;
}
