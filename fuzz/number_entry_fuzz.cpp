// Typed numbers: any keys, read as the screens read them through the scripted
// console, must give what the number rules say, checked against a separate
// reading of those rules.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/input.h"
#include "console/scripted_console.h"
#include "fuzz_support.h"

namespace {

// The line the sysop ends up with: Backspace and Delete take one character
// back, Escape and Ctrl-U the whole line, other control keys do nothing, and
// at most 255 characters are kept.
struct TypedLine {
  std::string text;
  std::size_t keysAfter = 0;  // keys still queued once its Enter is taken
};

std::vector<TypedLine> TypedLines(const std::vector<int>& keys) {
  std::vector<TypedLine> lines(1);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const int key = keys[i];
    std::string& line = lines.back().text;
    if (key == kKeyEnter) {
      lines.back().keysAfter = keys.size() - i - 1;
      lines.emplace_back();
    } else if (key == kKeyBackspace || key == 127) {
      if (!line.empty()) line.pop_back();
    } else if (key == kKeyEscape || key == 21)
      line.clear();
    else if (key >= 32 && key <= 255 && line.size() < 255)
      line.push_back(static_cast<char>(key));
  }
  lines.pop_back();  // the keys always end with Enter
  return lines;
}

std::optional<std::int64_t> WholeNumberByRule(const std::string& token) {
  static const std::regex decimal("[+-]?[0-9]+");
  static const std::regex hex("\\$[0-9A-Fa-f]+");
  if (std::regex_match(token, hex)) {
    std::size_t first = 1;
    while (first + 1 < token.size() && token[first] == '0') ++first;
    if (token.size() - first > 8) return std::nullopt;
    std::uint32_t value = 0;
    std::from_chars(token.data() + first, token.data() + token.size(), value, 16);
    return static_cast<std::int32_t>(value);  // $80000000 and up: the negative longs
  }
  if (!std::regex_match(token, decimal)) return std::nullopt;
  const char* begin = token.data() + (token[0] == '+' ? 1 : 0);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(begin, token.data() + token.size(), value);
  if (ec != std::errc() || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return value;
}

std::optional<double> RealByRule(const std::string& token) {
  static const std::regex real("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?");
  if (!std::regex_match(token, real)) return std::nullopt;
  const double value = std::strtod(token.c_str(), nullptr);
  if (!std::isfinite(value) || std::fabs(value) > kReal6Max) return std::nullopt;
  return value;
}

// The first blank-delimited word of the first line holding one.
std::optional<std::string> FirstWord(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  return line.substr(start, line.find(' ', start) - start);
}

void CheckParsers(const std::string& token) {
  const auto whole = ParseWholeNumber(token);
  const auto wholeByRule = WholeNumberByRule(token);
  Require(whole.has_value() == wholeByRule.has_value(),
          "whole number accepted or refused against the rules");
  if (whole) Require(*whole == *wholeByRule, "whole number value");
  const auto real = ParseRealNumber(token);
  const auto realByRule = RealByRule(token);
  Require(real.has_value() == realByRule.has_value(),
          "real number accepted or refused against the rules");
  if (real) Require(*real == *realByRule, "real number value");
  // A decimal whole number is a real number too, of the same value.
  if (whole && token[0] != '$')
    Require(real && *real == static_cast<double>(*whole), "whole number read as real");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int reader = data[0] % 3;
  std::vector<int> keys(data + 1, data + size);
  keys.push_back(kKeyEnter);

  ScriptedConsole script;
  for (const int key : keys) script.Key(key);
  const std::vector<TypedLine> lines = TypedLines(keys);

  for (const TypedLine& line : lines)
    if (const auto word = FirstWord(line.text)) CheckParsers(*word);
  // The file readers hand the parsers words with any bytes in them.
  CheckParsers(std::string(reinterpret_cast<const char*>(data), size));

  std::size_t next = 0;  // the line the next entry starts at
  for (;;) {
    std::size_t line = next;
    while (line < lines.size() && !FirstWord(lines[line].text)) ++line;
    try {
      if (reader == 0) {
        const auto value = InputIntegerOnce();
        if (line == lines.size()) Require(false, "an entry was read from blank lines only");
        const auto expected = WholeNumberByRule(*FirstWord(lines[line].text));
        Require(value.has_value() == expected.has_value(), "integer entry accepted or refused");
        if (value)
          Require(*value == static_cast<std::int16_t>(*expected & 0xFFFF),
                  "integer entry keeps the low 16 bits");
      } else if (reader == 1) {
        const auto value = InputByteOnce();
        if (line == lines.size()) Require(false, "an entry was read from blank lines only");
        const auto expected = WholeNumberByRule(*FirstWord(lines[line].text));
        Require(value.has_value() == expected.has_value(), "byte entry accepted or refused");
        if (value)
          Require(*value == static_cast<std::uint8_t>(*expected & 0xFF),
                  "byte entry keeps the low 8 bits");
      } else {
        const auto value = InputRealOnce();
        if (line == lines.size()) Require(false, "an entry was read from blank lines only");
        const auto expected = RealByRule(*FirstWord(lines[line].text));
        Require(value.has_value() == expected.has_value(), "real entry accepted or refused");
        if (value) Require(*value == *expected, "real entry value");
      }
    } catch (const ScriptExhausted&) {
      Require(line == lines.size(), "an entry ran out of keys with a number still to read");
      break;
    }
    Require(TextAttr() == kWhite, "ordinary text resumes in white after an entry");
    Require(WhereX() == 1, "an entry ends at the start of a row");
    Require(script.pending.size() == lines[line].keysAfter,
            "an entry takes the lines up to the number's own, and no more");
    next = line + 1;
  }
  return 0;
}
