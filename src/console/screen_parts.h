// The idioms every screen repeats: a title over its row of hyphens, and a
// number asked for at a fixed row until the sysop types a valid one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The title in green, hyphens as long as it in yellow; text goes on in white.
void WriteTitle(std::string_view title);

// Writes the prompt at column 1 of the row (cleared first) and reads the
// answer in light magenta; an invalid entry clears the row and asks again.
std::int16_t AskIntegerAt(int row, std::string_view prompt);
// The same for a text, of which the first `capacity` characters are kept.
std::string AskTextAt(int row, std::string_view prompt, std::size_t capacity);
std::uint8_t AskByteAt(int row, std::string_view prompt);
double AskRealAt(int row, std::string_view prompt);
