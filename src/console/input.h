// Typed answers as the screens read them: command keys, key waits, text
// fields and numbers. An invalid number is reported as an empty optional;
// each screen retries in its own way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Largest magnitude the 6-byte real of the team file can hold.
inline constexpr double kReal6Max = 0x1.FFFFFFFFFEp+126;  // (2 - 2^-39) * 2^126

// A whole number as typed: optional sign and decimal digits, or '$' and
// hexadecimal digits, within the 32-bit signed range.
std::optional<std::int32_t> ParseWholeNumber(std::string_view token);
// A real number in decimal with optional sign, fraction and exponent
// (".5" and "5." are accepted), within the 6-byte real's range.
std::optional<double> ParseRealNumber(std::string_view token);

// Reads lines until one holds something other than blanks (each empty line
// moves the cursor down a row), then returns its first blank-delimited word;
// the rest of the line is discarded.
std::string ReadNumberToken();

std::optional<std::int16_t> ReadInteger();  // low 16 bits of the value typed
std::optional<std::uint8_t> ReadByte();     // low 8 bits
std::optional<double> ReadReal();

// The case rule of keys, names and stored texts alike: only a-z change.
char UpperAscii(char c);
std::string UpperAscii(std::string_view text);

// Conventions shared by every screen.
int ReadMenuKey();  // one key without echo, letters a-z upper-cased
void WaitAnyKey();  // "Press ANY key": one key, discarded
void WaitEnter();   // "Press ENTER": a whole line, discarded
// Column 1 of the given row, cleared to its end, then the text.
void PromptAt(int row, std::string_view text);

// What the sysop types is shown in light magenta, and ordinary text resumes
// in white afterwards.
std::string InputText(std::size_t capacity = 255);
std::optional<std::int16_t> InputInteger();
std::optional<std::uint8_t> InputByte();
std::optional<double> InputReal();
