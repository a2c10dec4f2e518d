// What full and quick team creation share: prompts that ask again until the
// entry fits, and the new team file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/input.h"
#include "core/dos_files.h"

// The prompt at column 1 of the row, again and again until the entry is a
// number that accept takes.
template <typename T, typename Accept>
T AskAcceptedAt(int row, std::string_view prompt, std::optional<T> (*input)(), Accept accept) {
  for (;;) {
    PromptAt(row, prompt);
    const std::optional<T> value = input();
    if (value && accept(*value)) return *value;
  }
}

// The team file a creating command writes, and the base name it was made
// from (the first 8 characters typed).
struct NewTeamFile {
  DosFile file;
  std::string base;
};
// Draws the screen, reads the base name on the line it leaves open and
// creates base + ".DAT"; a name that cannot be created brings the screen back.
NewTeamFile AskNewTeamFile(void (*drawScreen)());

// The base name in upper case (a-z only) followed by ".MSG".
std::string MessageFileName(std::string_view base);

// Element i as all zero bytes, then a fresh player slot: a new team carries
// nothing of the team that was in memory before.
void ClearSlotForNewTeam(int i);

// The BBS values a new team starts with: no manager, never played, and safe
// from a complete reset.
void SetNewTeamBbsValues(int slot, std::string_view base);

// Element i as the next record of the file.
void AppendSlot(DosFile& file, int i);
