#include "console/key_decoder.h"

#include <optional>

#include "console/console.h"
#include "core/text/cp437.h"

namespace {

struct Reader {
  KeyDecoder& decoder;
  const ReadByteWithin& read;

  int Next() {
    const int ahead = TakePendingByte(decoder);
    return ahead >= 0 ? ahead : read(decoder.delayMs);
  }
  // Bytes that belong to the keys after this one go back.
  void PutBack(std::string bytes) { decoder.pending.insert(0, bytes); }
};

// The character whose UTF-8 lead byte is `lead`; none for bytes that form
// no character. A byte that cannot continue it is left for the next key,
// unless it is a trailing byte, which belongs to the broken sequence.
std::optional<char32_t> ReadUtf8(int lead, Reader& in) {
  int length = 0;
  char32_t value = 0;
  int low = 0x80, high = 0xBF;  // the second byte's range, narrower for some leads
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = static_cast<char32_t>(lead & 0x1F);
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = static_cast<char32_t>(lead & 0x0F);
    if (lead == 0xE0) low = 0xA0;  // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = static_cast<char32_t>(lead & 0x07);
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return std::nullopt;
  }
  for (int i = 1; i < length; ++i) {
    const int byte = in.Next();
    if (byte < 0) return std::nullopt;
    if (byte < low || byte > high) {
      if (byte < 0x80 || byte >= 0xC0) in.PutBack(std::string(1, static_cast<char>(byte)));
      return std::nullopt;
    }
    value = value << 6 | static_cast<char32_t>(byte & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return value;
}

bool IsFinalByte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

// Escape with more bytes at once behind it is one key: a key string of the
// terminal, or else a key that matches nothing (Alt and a key, or a
// sequence the terminal's entry lacks). Only a lone Escape is Escape.
int AfterEscape(Reader& in) {
  std::string bytes = "\x1b";
  for (;;) {
    const KeyString* exact = nullptr;
    bool longer = false;
    for (const KeyString& k : in.decoder.keys) {
      if (k.bytes == bytes) {
        exact = &k;
      } else if (k.bytes.starts_with(bytes)) {
        longer = true;
      }
    }
    if (!longer) {
      if (exact) return exact->key;
      break;
    }
    const int byte = in.Next();
    if (byte < 0) {
      if (exact) return exact->key;
      return bytes.size() == 1 ? kKeyEscape : kKeyFunction;
    }
    bytes.push_back(static_cast<char>(byte));
  }
  if (bytes.size() == 1) {
    const int byte = in.Next();
    if (byte < 0) return kKeyEscape;
    bytes.push_back(static_cast<char>(byte));
  }
  const unsigned char second = static_cast<unsigned char>(bytes[1]);
  if (second == '[' || second == 'O') {
    // Parameter and intermediate bytes, then one final byte.
    for (std::size_t i = 2; i < bytes.size(); ++i) {
      if (IsFinalByte(static_cast<unsigned char>(bytes[i]))) {
        in.PutBack(bytes.substr(i + 1));
        return kKeyFunction;
      }
    }
    for (int byte = in.Next(); byte >= 0 && !IsFinalByte(static_cast<unsigned char>(byte));)
      byte = in.Next();
    return kKeyFunction;
  }
  in.PutBack(bytes.substr(2));
  if (second >= 0x80) ReadUtf8(second, in);
  return kKeyFunction;
}

}  // namespace

int TakePendingByte(KeyDecoder& decoder) {
  if (decoder.pending.empty()) return -1;
  const int byte = static_cast<unsigned char>(decoder.pending.front());
  decoder.pending.erase(0, 1);
  return byte;
}

int DecodeKey(KeyDecoder& decoder, int first, const ReadByteWithin& read) {
  Reader in{decoder, read};
  if (first == '\r' || first == '\n') return kKeyEnter;
  if (first == 127 || first == 8) return kKeyBackspace;
  if (first == 27) return AfterEscape(in);
  if (first < 32) return first;  // control keys, e.g. Ctrl-U
  const std::optional<char32_t> ch =
      first < 0x80 ? std::optional<char32_t>(static_cast<char32_t>(first)) : ReadUtf8(first, in);
  // Bytes that form no character: one key that matches nothing, as other
  // special keys.
  if (!ch) return kKeyFunction;
  // A glyph of 0x01-0x1F or 0x7F would be taken for a control key.
  const std::optional<std::uint8_t> byte = UnicodeToCp437(*ch);
  if (!byte || *byte < 32 || *byte == 127) return kNoKey;
  return *byte;
}
