// Typed answers as the screens read them: command keys, key waits, text
// fields and numbers. An invalid number is reported as an empty optional;
// each screen retries in its own way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/dos_text.h"  // the number and case rules typed entries follow

// Reads lines until one holds something other than blanks (each empty line
// moves the cursor down a row), then returns its first blank-delimited word;
// the rest of the line is discarded.
std::string ReadNumberToken();

std::optional<std::int16_t> ReadInteger();  // low 16 bits of the value typed
std::optional<std::uint8_t> ReadByte();     // low 8 bits
std::optional<double> ReadReal();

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
