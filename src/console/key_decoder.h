// Turns the bytes a terminal sends into the console's key codes: characters
// as UTF-8, the terminal's own key strings, and escape sequences it names
// nowhere. Knows no terminal: the backend hands it the key strings of the
// terminal type and a way to read one byte with a time limit.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A key that types nothing: a character no byte of the code page shows.
inline constexpr int kNoKey = -1;

// The next input byte (0-255) when one arrives within `ms` milliseconds,
// else -1.
using ReadByteWithin = std::function<int(int ms)>;

// One key string of the terminal type (Up is "\x1b[A" on one, "\x1bOA" on
// another) and the console key it stands for.
struct KeyString {
  std::string bytes;
  int key = 0;
};

struct KeyDecoder {
  std::vector<KeyString> keys;
  // How long the rest of a key's bytes may take; a lone Escape waits this
  // long before it counts.
  int delayMs = 25;
  // Bytes read ahead that begin the next keys.
  std::string pending;
};

// The next byte read ahead, removed from the decoder; -1 when there is none.
int TakePendingByte(KeyDecoder& decoder);

// The key whose first byte is `first`, its other bytes read through `read`;
// kNoKey for a character the code page has no byte for.
int DecodeKey(KeyDecoder& decoder, int first, const ReadByteWithin& read);
