#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace {

// '|' in the input stands for a pause longer than the decoder's delay.
constexpr char kPause = '|';

// Some key strings of a real terminal type: cursor keys in application mode,
// editing keys, and a function key whose second '[' ends a plain sequence.
KeyDecoder TestDecoder() {
  KeyDecoder d;
  d.keys = {{"\x1bOA", kKeyUp},     {"\x1bOD", kKeyLeft},      {"\x1bOH", kKeyHome},
            {"\x1b[3~", kKeyDelete}, {"\x1b[6~", kKeyPageDown}, {"\x1b[[A", kKeyFunction},
            {"\x1b[1~", kKeyHome},  {"\x1b[1;2A", kKeyFunction}};
  return d;
}

// Every key the bytes give, read as the backend reads them: the first byte
// of a key waits as long as it takes, the others only the delay.
std::vector<int> Keys(std::string_view input, KeyDecoder d = TestDecoder()) {
  std::size_t at = 0;
  const ReadByteWithin read = [&](int ms) {
    EXPECT_EQ(ms, d.delayMs);
    if (at == input.size()) return -1;
    if (input[at] == kPause) {
      ++at;
      return -1;
    }
    return static_cast<int>(static_cast<unsigned char>(input[at++]));
  };
  std::vector<int> keys;
  for (;;) {
    int first = TakePendingByte(d);
    while (first < 0 && at < input.size()) {
      const char c = input[at++];
      if (c != kPause) first = static_cast<unsigned char>(c);
    }
    if (first < 0) break;
    keys.push_back(DecodeKey(d, first, read));
  }
  EXPECT_TRUE(d.pending.empty());
  return keys;
}

TEST(KeyDecoder, BytesBecomeTheConsolesKeys) {
  const struct {
    std::string_view input;
    std::vector<int> keys;
  } cases[] = {
      {"q1 ", {'q', '1', ' '}},
      {"\r\n\x7f\b\x15", {kKeyEnter, kKeyEnter, kKeyBackspace, kKeyBackspace, 21}},
      // The terminal's key strings, and what its entry does not name.
      {"\x1bOA\x1bOD\x1b[3~\x1b[6~", {kKeyUp, kKeyLeft, kKeyDelete, kKeyPageDown}},
      {"\x1b[[Az", {kKeyFunction, 'z'}},
      {"\x1b[1~\x1b[1;2A", {kKeyHome, kKeyFunction}},
      {"\x1b[99~z", {kKeyFunction, 'z'}},
      {"\x1b[1;5Az", {kKeyFunction, 'z'}},
      {"\x1b[2~z", {kKeyFunction, 'z'}},
      {"\x1bOPz", {kKeyFunction, 'z'}},
      // Only a lone Escape is Escape; Alt and a key is one key of its own.
      {"\x1b|q", {kKeyEscape, 'q'}},
      {"\x1b", {kKeyEscape}},
      {"\x1b" "dz", {kKeyFunction, 'z'}},
      {"\x1b\x1bz", {kKeyFunction, 'z'}},
      {"\x1b\xc3\xa9z", {kKeyFunction, 'z'}},
      // A key string cut short by a pause.
      {"\x1bO|A", {kKeyFunction, 'A'}},
      {"\x1b[|", {kKeyFunction}},
      // UTF-8 to code page 437.
      {"\xc3\x9f\xe2\x96\x91\xe2\x98\xba", {0xE1, 0xB0, kNoKey}},  // the smiley is byte 1
      {"\xe2\x82\xacz", {kNoKey, 'z'}},   // no byte for the euro sign
      {"\xe2\x99\xaaz", {kNoKey, 'z'}},   // the glyph of 0x0D would pass for Enter
      {"\xf0\x9f\x98\x80z", {kNoKey, 'z'}},
      // Bytes that form no character: one key each, the next key kept.
      {"\xffz", {kKeyFunction, 'z'}},
      {"\xe9z", {kKeyFunction, 'z'}},       // a Latin-1 letter: the lead byte alone
      {"\xe9\xc3\x9f", {kKeyFunction, 0xE1}},
      {"\x80z", {kKeyFunction, 'z'}},
      {"\xe2\x82|z", {kKeyFunction, 'z'}},
      {"\xe0\x80\x80", {kKeyFunction, kKeyFunction}},  // overlong: the first trailing byte goes with it
      {"\xed\xa0\x80", {kKeyFunction, kKeyFunction}},  // a surrogate
      {"\xf4\x90\x80\x80", {kKeyFunction, kKeyFunction, kKeyFunction}},
      {"\xc0\xafz", {kKeyFunction, kKeyFunction, 'z'}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const unsigned char b : c.input) shown += std::to_string(b) + " ";
    EXPECT_EQ(Keys(c.input), c.keys) << "bytes: " << shown;
  }
}

// A terminal type with no key strings at all still tells Escape from the
// sequences it does not know.
TEST(KeyDecoder, NoKeyStringsLeavesEveryEscapeSequenceOneKey) {
  KeyDecoder bare;
  EXPECT_EQ(Keys("\x1b[Az\x1b|\x1bOBz", bare),
            (std::vector<int>{kKeyFunction, 'z', kKeyEscape, kKeyFunction, 'z'}));
}

}  // namespace
