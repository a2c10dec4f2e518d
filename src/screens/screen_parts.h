// The idioms every screen repeats, each written once: a title over its row
// of hyphens, prompts at a fixed row that ask again until the entry fits,
// the light-red line that asks for a key, the Y answer, and the message for
// a loaded file that is no team.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/team/team_file.h"

// The title in green, a row of hyphens in yellow below it, as long as the
// title unless told, both after `indent` blanks; text goes on in white.
void WriteTitle(std::string_view title, std::size_t indent = 0, std::size_t hyphens = 0);

// Column 1 of the row, cleared to the right edge; the cursor stays there.
void ClearRow(int row);

// Writes the prompt in white at column 1 of the row (cleared first) and
// reads the answer in light magenta; an invalid entry, or one that accept
// refuses, clears the row and asks again on it.
std::int16_t AskIntegerAt(int row, std::string_view prompt,
                          const std::function<bool(std::int16_t)>& accept = {});
std::uint8_t AskByteAt(int row, std::string_view prompt,
                       const std::function<bool(std::uint8_t)>& accept = {});
double AskRealAt(int row, std::string_view prompt);
// The same for a text, of which the first `capacity` characters are kept.
std::string AskTextAt(int row, std::string_view prompt, std::size_t capacity);
// A numbered menu "[1] ... [n] ...": asks until the number is 1..n and
// returns the text it stands for.
std::string_view AskChoiceAt(int row, std::string_view prompt,
                             std::span<const std::string_view> texts);

// A whole number in light magenta where the caller has already written the
// prompt: an entry that is not a number, or that accept refuses, is typed
// again on the next row, with no prompt and nothing cleared.
std::int16_t InputIntegerUntil(const std::function<bool(std::int16_t)>& accept = {});

// The prompt that asks for a key or Enter, in light red; text goes on in
// white.
void WriteKeyPrompt(std::string_view prompt);
// "Press ANY key to continue" as a key prompt, then the key wait.
void PressAnyKey();

// The one-letter answer that means yes, typed in either case.
bool IsYes(std::string_view answer);

// After a save that merged with what another program wrote meanwhile:
// the file's name, whether any of its changes gave way to the sysop's,
// which (cut to one line), and a key wait. Nothing when the save did not
// merge.
void ShowMergeReport(const TeamSaveOutcome& outcome);
// A list as the screens show one on a line ("slot 3 GamesPlayed, slot 3
// TotalRuns"): whole items, ending in ", ..." where the rest would not fit
// in width columns (just "..." where not even the first does).
std::string ListToFit(std::span<const std::string> items, std::size_t width);

// "Not a team file - nothing to change" and a key wait, for the commands that
// would write the loaded file while it is not a team. Returns TeamLoaded(team).
bool RequireTeamLoaded(const TeamInMemory& team);
