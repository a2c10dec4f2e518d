// The text rules that files and screens share: file bytes seen as text,
// DOS upper-casing, whole and real numbers as typed or stored, and how the
// .PVL text files are split into values. Written once, so a number typed at
// a prompt and the same number read from CONFIG.PVL can never be taken
// differently.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Largest magnitude the 6-byte real of the team file can hold.
inline constexpr double kReal6Max = 0x1.FFFFFFFFFEp+126;  // (2 - 2^-39) * 2^126

// The game's files are bytes and the text rules work on characters: the same
// memory seen either way, without a copy, so a byte above 0x7F stays itself.
inline std::string_view BytesAsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
inline std::span<const std::uint8_t> TextAsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The case rule of keys, names and stored texts alike: only a-z change.
// Inline: a sort of ten thousand names calls it for every character compared.
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string UpperAscii(std::string_view text);

// A whole number: optional sign and decimal digits, or '$' and hexadecimal
// digits, within the 32-bit signed range.
std::optional<std::int32_t> ParseWholeNumber(std::string_view token);
// A real number in decimal with optional sign, fraction and exponent
// (".5" and "5." are accepted), within the 6-byte real's range.
std::optional<double> ParseRealNumber(std::string_view token);

// The first word of a typed line, as a number entry takes it: leading blanks
// (spaces, tabs) skipped, the word ending at the next blank; empty when the
// line holds only blanks.
std::string_view FirstWord(std::string_view line);

// What a 16-bit or 8-bit field keeps of a whole number: its low bits.
std::int16_t LowWord(std::int32_t value);
std::uint8_t LowByte(std::int32_t value);

// A .PVL text file read as the game reads it: nothing from the first Ctrl-Z
// on, a text runs to its line end, a number is the next word between blanks,
// tabs or line ends.
struct PvlReader {
  explicit PvlReader(std::string_view contents);

  bool AtEnd() const { return pos >= text.size(); }
  // Up to maxLength characters, stopping before the line end.
  std::string ReadLineText(std::size_t maxLength);
  // Empty at the end of the file.
  std::string_view NextWord();

  std::string_view text;
  std::size_t pos = 0;
};
