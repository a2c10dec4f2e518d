/*
 * Turns typed or stored text into upper case, numbers and words. The number parsers take a whole
 * token and return nothing unless every character fits the form and the value fits the range.
 * PvlReader walks a file's text with one shared position, so lines and words must be read in the
 * order they stand in the file.
 */
#include "core/text/dos_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character IsHexDigit has accepted; anything else gives a meaningless value.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsSeparator(char c) { return c == ' ' || c == '\t' || IsLineEnd(c); }

constexpr char kCtrlZ = '\x1A';

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

std::optional<std::int32_t> ParseWholeNumber(std::string_view token) {
  if (token.empty()) return std::nullopt;
  if (token.front() == '$') {
    token.remove_prefix(1);
    if (token.empty()) return std::nullopt;
    // Leading zeros add nothing; only the digits after them must fit 32 bits.
    while (token.size() > 1 && token.front() == '0') token.remove_prefix(1);
    // Eight hexadecimal digits fill 32 bits, so value below cannot overflow.
    if (token.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : token) {
      if (!IsHexDigit(c)) return std::nullopt;
      value = value * 16 + static_cast<std::uint32_t>(HexValue(c));
    }
    // The bits are taken as they are, so $FFFFFFFF gives -1.
    return static_cast<std::int32_t>(value);
  }
  bool negative = false;
  if (token.front() == '+' || token.front() == '-') {
    negative = token.front() == '-';
    token.remove_prefix(1);
  }
  if (token.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : token) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked at each digit, so a long token cannot overflow value. 2147483648 passes for now
    // because with a minus sign it is the lowest 32-bit number; without one it is refused below.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The form is checked by hand because strtod alone would also take leading blanks, "inf", "nan"
// and hexadecimal, and would ignore trailing characters.
std::optional<double> ParseRealNumber(std::string_view token) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < token.size() && IsDigit(token[i])) ++i, ++digits;
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && IsDigit(token[i])) ++i, ++digits;
  }
  // Refuses a lone sign or point, while "5." and ".5" have a digit and pass.
  if (digits == 0) return std::nullopt;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < token.size() && IsDigit(token[i])) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != token.size()) return std::nullopt;
  // strtod needs a terminating zero, which a string_view does not promise.
  const std::string text(token);
  errno = 0;
  const double value = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(value) || std::fabs(value) > kReal6Max) return std::nullopt;
  return value;
}

std::string_view FirstWord(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return line.substr(start, end - start);
}

// 70000 becomes 4464, and 65535 becomes -1.
std::int16_t LowWord(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

std::uint8_t LowByte(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// Without a Ctrl-Z, find gives npos and the whole text is kept. The reader only views contents, so
// the caller must keep them alive.
PvlReader::PvlReader(std::string_view contents) : text(contents.substr(0, contents.find(kCtrlZ))) {}

// Stops on the line end without passing it, so a second call there returns an empty text; NextWord
// skips it. Characters beyond maxLength are left for the next read.
std::string PvlReader::ReadLineText(std::size_t maxLength) {
  const std::size_t start = pos;
  while (!AtEnd() && !IsLineEnd(text[pos]) && pos - start < maxLength) ++pos;
  return std::string(text.substr(start, pos - start));
}

std::string_view PvlReader::NextWord() {
  while (!AtEnd() && IsSeparator(text[pos])) ++pos;
  const std::size_t start = pos;
  while (!AtEnd() && !IsSeparator(text[pos])) ++pos;
  return text.substr(start, pos - start);
}
