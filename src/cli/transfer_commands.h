// export and import: a team file as JSON and back, for version control and
// restores.
#pragma once

#include <string>
#include <string_view>

#include "cli/team_json.h"

// The most of a JSON file import reads: far more than 16 records' JSON,
// far less than would make a sysop's machine swap.
inline constexpr std::size_t kMaxImportBytes = 16u << 20;

// Writes the team file NAME (in the current directory) whole from the JSON
// text, through the journal; the caller holds the directory lock. Invalid
// text: CommandFailure kExitBadInput, nothing written. NAME must be a
// NAME.DAT name (else a usage failure) that no directory, link, FIFO or
// device takes in any letter case (else run-time error 5).
void ImportTeam(std::string_view text, const std::string& name,
                TeamValues values = TeamValues::Checked);
// The same for a team already decoded.
void WriteImportedTeam(const DecodedTeam& team, const std::string& name);
