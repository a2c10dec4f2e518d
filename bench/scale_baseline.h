// The baseline of the scale table: each job's file work written out as
// directly as C allows, with the flushes the utility makes for it (a save's
// journal, the file and the directory; the reset's two syncfs, its backup
// and manifest), so that the ratio shows what the utility adds.
#pragma once

#include <string_view>

// Runs the job (team, config, list, list-json, check, reset) in the current
// directory, printing what the utility prints in kind to stdout; its exit
// status.
int RunBaseline(std::string_view job);
