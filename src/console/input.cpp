/*
 * Builds typed answers on the console's ReadLine and ReadKey. Number entries take the first word
 * of a non-blank line, parse it and narrow it; the Input variants run the same readers through
 * Typed, which sets the entry colour around them.
 */
#include "console/input.h"

#include "console/console.h"

namespace {

template <typename T>
std::optional<T> Typed(std::optional<T> (*read)()) {
  TextColor(kLightMagenta);
  auto value = read();
  TextColor(kWhite);
  return value;
}

}  // namespace

std::string ReadNumberToken() {
  for (;;) {
    const std::string line = ReadLine();
    if (const std::string_view word = FirstWord(line); !word.empty()) return std::string(word);
  }
}

std::optional<std::int16_t> ReadIntegerOnce() {
  const auto value = ParseWholeNumber(ReadNumberToken());
  if (!value) return std::nullopt;
  return LowWord(*value);
}

std::optional<std::uint8_t> ReadByteOnce() {
  const auto value = ParseWholeNumber(ReadNumberToken());
  if (!value) return std::nullopt;
  // Larger values wrap rather than fail: a parsed 300 comes back as 44.
  return LowByte(*value);
}

std::optional<double> ReadRealOnce() { return ParseRealNumber(ReadNumberToken()); }

int ReadMenuKey() {
  const int key = ReadKey();
  // Codes above 255 fall outside a-z and pass unchanged.
  return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
}

void WaitAnyKey() { ReadKey(); }

void WaitEnter() { ReadLine(); }

void PromptAt(int row, std::string_view text) {
  // The row must lie in the window: otherwise the cursor stays put, and the clearing and text land
  // there.
  GotoXY(1, row);
  ClrEol();
  Write(text);
}

std::string InputText(std::size_t capacity) {
  TextColor(kLightMagenta);
  std::string line = ReadLine();
  TextColor(kWhite);
  // Cut only after Enter, so characters past the capacity are still echoed while typed.
  if (line.size() > capacity) line.resize(capacity);
  return line;
}

std::optional<std::int16_t> InputIntegerOnce() { return Typed(&ReadIntegerOnce); }
std::optional<std::uint8_t> InputByteOnce() { return Typed(&ReadByteOnce); }
std::optional<double> InputRealOnce() { return Typed(&ReadRealOnce); }
