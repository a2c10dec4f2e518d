// Deleting a team file other than the loaded one, without a screen: the
// work of E once its questions are answered.
#pragma once

#include <string_view>

enum class EraseOutcome { Deleted, NotFound, IsLoadedTeam, CannotDelete };

// A plain name of the current directory that can be opened for update: what
// E takes for an existing file. Never a path.
bool EraseCandidateExists(std::string_view name);

// E's work once confirmed: deletes the named file unless it is loadedTeam
// (names compared without regard to case).
EraseOutcome EraseFile(std::string_view name, std::string_view loadedTeam);
