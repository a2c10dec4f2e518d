// The little-endian numbers and length-prefixed runs both journals are
// written in, and their bounds-checked reading: a journal may be torn or
// garbage, so a read past its end fails instead of reading on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// A 4-byte length, then the bytes.
inline void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Once a read fails, ok stays false and every later read gives nothing.
struct ByteReader {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
  bool ok = true;

  std::span<const std::uint8_t> Take(std::uint64_t n) {
    if (!ok || n > bytes.size() - pos) {
      ok = false;
      return {};
    }
    const auto part = bytes.subspan(pos, static_cast<std::size_t>(n));
    pos += static_cast<std::size_t>(n);
    return part;
  }
  std::uint64_t Number(int size) {
    std::uint64_t v = 0;
    const auto part = Take(static_cast<std::uint64_t>(size));
    for (std::size_t i = 0; i < part.size(); ++i) v |= std::uint64_t{part[i]} << (8 * i);
    return v;
  }
  std::string Text() {
    const auto part = Take(Number(4));
    return std::string(part.begin(), part.end());
  }
};
