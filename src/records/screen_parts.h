// Pieces the three team-record screens share: the title block and number
// entries that ask again until the sysop types a valid number.
#pragma once

#include <cstdint>
#include <string_view>

// Named apart from the other folders' helpers of the same shape, which link
// into the same program.
namespace records {

// Green title, a yellow row of hyphens as long as it, white, an empty line.
void WriteTitle(std::string_view title);

// The prompt at column 1 of the row (cleared first), then the entry; an
// invalid entry puts the prompt back on the same row and reads again.
std::int16_t AskInteger(int row, std::string_view prompt);
double AskReal(int row, std::string_view prompt);

}  // namespace records
