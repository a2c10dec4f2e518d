// Code page 437, the character set of the DOS screen and of the bytes the
// game's files hold. Files stay raw bytes; text is converted only where it
// meets the terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The glyph DOS shows for the byte, including the symbols of 0x01-0x1F and
// 0x7F; 0x00 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte that shows the character; none for a character the code page
// cannot hold.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

// The bytes as the UTF-8 text a terminal shows for them.
std::string Cp437ToUtf8(std::string_view bytes);
// The same, added to the end of out (no text of its own to make).
void AppendCp437AsUtf8(std::string& out, std::string_view bytes);

// Code page 437 one to one with Unicode as UTF-8, for text that leaves the
// program as data (JSON, command output): byte 0 is U+0000, the control
// range its glyphs.
std::string Cp437BytesToUtf8(std::string_view bytes);
// The bytes back: none when the text is not well-formed UTF-8 (shortest
// forms, no surrogates) or holds a character the code page has no byte for.
std::optional<std::string> Utf8ToCp437Bytes(std::string_view text);
