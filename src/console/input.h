// Typed answers as the screens read them: command keys, key waits, text
// fields and numbers. A number entry here takes one entry: an invalid number
// is an empty optional, and the retrying entries of screens/screen_parts.h
// are built on the Input* ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/dos_text.h"  // the number and case rules typed entries follow

// Reads lines until one holds something other than blanks (each empty line
// moves the cursor down a row), then returns its first blank-delimited word;
// the rest of the line is discarded.
std::string ReadNumberToken();

// One number entry in whatever colour is current: the bare reading rule.
std::optional<std::int16_t> ReadIntegerOnce();  // low 16 bits of the value typed
std::optional<std::uint8_t> ReadByteOnce();     // low 8 bits
std::optional<double> ReadRealOnce();

// Conventions shared by every screen.
int ReadMenuKey();  // one key without echo, letters a-z upper-cased
void WaitAnyKey();  // "Press ANY key": one key, discarded
void WaitEnter();   // "Press ENTER": a whole line, discarded
// Column 1 of the given row, cleared to its end, then the text.
void PromptAt(int row, std::string_view text);

// What the sysop types is shown in light magenta, and ordinary text resumes
// in white afterwards.
std::string InputText(std::size_t capacity = 255);
// One number entry as the sysop sees it typed, in light magenta; no retry.
std::optional<std::int16_t> InputIntegerOnce();
std::optional<std::uint8_t> InputByteOnce();
std::optional<double> InputRealOnce();
