// The key decoder on any bytes: it ends, takes every byte once, and gives
// only the console's key codes; and keys typed as a terminal sends them
// (characters as UTF-8, key strings, a lone Escape) come back as those keys.
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/text/cp437.h"
#include "console/key_decoder.h"
#include "fuzz_support.h"

namespace {

constexpr int kPause = -1;  // longer than the decoder waits for a key's rest

const KeyString kTerminalKeys[] = {
    {"\x1bOA", kKeyUp},       {"\x1bOB", kKeyDown},     {"\x1b[D", kKeyLeft},
    {"\x1b[C", kKeyRight},    {"\x1b[1~", kKeyHome},    {"\x1b[4~", kKeyEnd},
    {"\x1b[5~", kKeyPageUp},  {"\x1b[6~", kKeyPageDown}, {"\x1b[2~", kKeyInsert},
    {"\x1b[3~", kKeyDelete},  {"\x1b[[A", kKeyFunction}, {"\x1b[15~", kKeyFunction},
    {"\x1b[1;2P", kKeyFunction}, {"\x1bOM", kKeyEnter},
};

// What the keys of a terminal send that are no key string of it.
const KeyString kOtherKeys[] = {
    {"\r", kKeyEnter},           {"\x7f", kKeyBackspace},   {"\b", kKeyBackspace},
    {"\x15", 21},                {"\x1b" "d", kKeyFunction}, {"\x1b\x1b", kKeyFunction},
    {"\x1b[99~", kKeyFunction},  {"\x1b[1;5A", kKeyFunction}, {"\x1bOP", kKeyFunction},
};

KeyDecoder Decoder() {
  KeyDecoder d;
  d.keys.assign(std::begin(kTerminalKeys), std::end(kTerminalKeys));
  return d;
}

bool IsConsoleKey(int key) {
  return key == kNoKey || (key >= 0 && key <= 255 && key != 127) ||
         (key > kKeySpecial && key <= kKeyFunction);
}

// Every key the input gives; the first byte of each waits past any pause.
std::vector<int> DecodeAll(const std::vector<int>& input) {
  KeyDecoder d = Decoder();
  std::size_t next = 0;
  const ReadByteWithin read = [&](int) { return next < input.size() ? input[next++] : kPause; };
  std::vector<int> keys;
  for (;;) {
    int first = TakePendingByte(d);
    while (first < 0 && next < input.size()) first = input[next++];
    if (first < 0) break;
    keys.push_back(DecodeKey(d, first, read));
    Require(keys.size() <= input.size(), "more keys than bytes");
  }
  Require(d.pending.empty(), "bytes read ahead and never decoded");
  return keys;
}

void AppendBytes(std::vector<int>& input, const std::string& bytes) {
  for (const unsigned char b : bytes) input.push_back(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Any bytes, with and without pauses between them.
  std::vector<int> raw(data, data + size);
  for (const int key : DecodeAll(raw)) Require(IsConsoleKey(key), "a code no key has");
  std::vector<int> paused;
  for (std::size_t i = 0; i < size; ++i) {
    paused.push_back(data[i]);
    if (i % 3 == 2) paused.push_back(kPause);
  }
  for (const int key : DecodeAll(paused)) Require(IsConsoleKey(key), "a code no key has");

  // Keys as a terminal sends them: each input byte picks one.
  std::vector<int> typed, expected;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t pick = data[i];
    if (pick >= 0x80 || (pick >= 0x20 && pick < 0x7F)) {
      AppendBytes(typed, Cp437ToUtf8(std::string(1, static_cast<char>(pick))));
      expected.push_back(pick);
    } else if (pick < 0x01 + 20) {
      // 0x00 and the glyphs of 0x01-0x1F stand for no key.
      const bool glyph = pick >= 0x01;
      if (glyph) {
        AppendBytes(typed, Cp437ToUtf8(std::string(1, static_cast<char>(pick))));
        expected.push_back(kNoKey);
      } else {
        typed.push_back(0x1b);
        typed.push_back(kPause);
        expected.push_back(kKeyEscape);
      }
    } else {
      const std::size_t n = std::size(kTerminalKeys) + std::size(kOtherKeys);
      const std::size_t which = pick % n;
      const KeyString& k = which < std::size(kTerminalKeys)
                               ? kTerminalKeys[which]
                               : kOtherKeys[which - std::size(kTerminalKeys)];
      AppendBytes(typed, k.bytes);
      expected.push_back(k.key);
    }
  }
  Require(DecodeAll(typed) == expected, "typed keys decoded as other keys");
  return 0;
}
