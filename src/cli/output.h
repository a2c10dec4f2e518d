// What a command writes. Standard output: every write is checked, so that a
// backup onto a full disk cannot end with status 0; a failed write is
// CommandFailure kExitOutput "cannot write the output: REASON". Standard
// error: every line begins "stumpmaint: ", so a cron mail says who spoke.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

void Print(std::string_view text);
void PrintLine(std::string_view text);
// Indented as export's, with a line end.
void PrintJson(const nlohmann::ordered_json& document);
// Flushes standard output, and fails if any write to it failed.
void FlushOutput();

// Each line of text on standard error, with the prefix (once).
void Complain(std::string_view text);

// A JSON document of the command line: the envelope every shape shares,
// {"format": "stumpmaint-NAME", "version": 1}, for the keys that follow.
nlohmann::ordered_json JsonDocument(std::string_view shape);
