/*
 * Every byte for standard output passes through Print, which turns a short write or a stream error
 * into a CommandFailure; FlushOutput catches what stdio had still buffered. A long JSON document
 * is printed in pieces: JsonArrayPrinter's constructor prints up to the open bracket and keeps the
 * tail in closing, each Add prints one element, and Close prints the tail. JsonObjectText builds
 * an element as text, and its indents and separators must match the library's dump so that both
 * forms of Add give the same layout.
 */
#include "cli/output.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"

namespace {

// errno is still 0 when the only sign of failure is the stream's error flag from an earlier write;
// EIO then stands in, so that the message names an error.
[[noreturn]] void OutputFailed(int error) {
  throw CommandFailure(kExitOutput, std::string("cannot write the output: ") +
                                        std::strerror(error != 0 ? error : EIO));
}

// Where an element of the array and its members sit, as the whole
// document's dump indents them.
constexpr std::size_t kElementIndent = 2 * kJsonIndent;
constexpr std::size_t kMemberIndent = 3 * kJsonIndent;

// Plain ASCII is written as it is; anything else (escapes, UTF-8, and the
// error a malformed text is) is the library's own.
void AppendJsonString(std::string& out, std::string_view utf8) {
  // Built at compile time: true for 0x20 to 0x7E except the quote and the backslash, the bytes
  // JSON needs no escape for.
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
  }();
  bool plain = true;
  for (const char c : utf8) plain &= kPlain[static_cast<unsigned char>(c)];
  if (!plain) {
    out += nlohmann::ordered_json(std::string(utf8)).dump();
    return;
  }
  out.push_back('"');
  out.append(utf8);
  out.push_back('"');
}

void AppendMember(std::string& out, std::string_view key) {
  // The text starts as "{", so a size of 1 means no member yet and no comma.
  out += out.size() > 1 ? ",\n" : "\n";
  out.append(kMemberIndent, ' ');
  AppendJsonString(out, key);
  out += ": ";
}

}  // namespace

void Print(std::string_view text) {
  if (text.empty()) return;
  // Cleared so that a stale errno from an earlier call is not reported as the reason.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::ferror(stdout))
    OutputFailed(errno);
}

void PrintLine(std::string_view text) {
  Print(text);
  Print("\n");
}

void PrintJson(const nlohmann::ordered_json& document) { PrintLine(document.dump(kJsonIndent)); }

void FlushOutput() {
  errno = 0;
  // ferror too: a write that failed earlier leaves nothing for the flush.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) OutputFailed(errno);
}

void Complain(std::string_view text) {
  constexpr std::string_view kPrefix = "stumpmaint: ";
  std::string lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (line.substr(0, kPrefix.size()) != kPrefix) lines += kPrefix;
    lines.append(line).push_back('\n');
    // A line end that closes the text leaves nothing to loop on, so "a\nb\n" gives two lines, not
    // three.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  std::fputs(lines.c_str(), stderr);
}

nlohmann::ordered_json JsonDocument(std::string_view shape) {
  return {{"format", "stumpmaint-" + std::string(shape)}, {"version", 1}};
}

JsonArrayPrinter::JsonArrayPrinter(nlohmann::ordered_json document, const std::string& key) {
  document[key] = nlohmann::ordered_json::array();
  const std::string whole = document.dump(kJsonIndent);
  // A new key goes last in an ordered_json, so the last "[]" is this array; with an indent of 1
  // closing becomes "]\n}\n".
  const std::size_t open = whole.rfind("[]");
  Print(std::string_view(whole).substr(0, open + 1));
  closing = whole.substr(open + 1) + "\n";
}

void JsonArrayPrinter::Add(const nlohmann::ordered_json& element) {
  // Each element sits two levels in: its lines indented as the whole
  // document's dump would indent them.
  const std::string indent(2 * kJsonIndent, ' ');
  std::string text = element.dump(kJsonIndent);
  std::string out = (any ? ",\n" : "\n") + indent;
  for (const char c : text) {
    out.push_back(c);
    // The dump escapes line ends inside strings, so each one met here is layout.
    if (c == '\n') out += indent;
  }
  Print(out);
  any = true;
}

void JsonArrayPrinter::Close() {
  if (closed) return;
  // Set before printing, so that a second Close writes nothing even when the first threw.
  closed = true;
  Print((any ? "\n" + std::string(kJsonIndent, ' ') : std::string()) + closing);
}

void JsonArrayPrinter::Close(const nlohmann::ordered_json& after) {
  if (!after.empty()) {
    // Its keys one level in, as in the whole document: "{\n" and "\n}" off.
    const std::string keys = after.dump(kJsonIndent);
    closing = "]," + keys.substr(1, keys.size() - 3) + "\n}\n";
  }
  Close();
}

void JsonArrayPrinter::Add(const JsonObjectText& element) {
  std::string& out = pending;  // its room kept from one element to the next
  out = any ? ",\n" : "\n";
  out.append(kElementIndent, ' ');
  out += element.text;
  // An element without members stays "{}" on one line, as the library dumps it.
  if (element.text.size() > 1) {
    out.push_back('\n');
    out.append(kElementIndent, ' ');
  }
  out.push_back('}');
  Print(out);
  any = true;
}

void JsonObjectText::String(std::string_view key, std::string_view utf8) {
  AppendMember(text, key);
  AppendJsonString(text, utf8);
}

void JsonObjectText::Bool(std::string_view key, bool value) {
  AppendMember(text, key);
  text += value ? "true" : "false";
}

void JsonObjectText::Integer(std::string_view key, long long value) {
  AppendMember(text, key);
  // The longest long long takes 20 characters with its sign, so to_chars cannot run out of room.
  char digits[24];
  text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void JsonObjectText::Strings(std::string_view key, const std::vector<std::string>& utf8) {
  AppendMember(text, key);
  if (utf8.empty()) {
    text += "[]";
    return;
  }
  text.push_back('[');
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    text += i > 0 ? ",\n" : "\n";
    text.append(kMemberIndent + kJsonIndent, ' ');
    AppendJsonString(text, utf8[i]);
  }
  text.push_back('\n');
  text.append(kMemberIndent, ' ');
  text.push_back(']');
}

void JsonObjectText::Value(std::string_view key, const nlohmann::ordered_json& value) {
  AppendMember(text, key);
  // The dump's own line breaks get no further indent here, so a nested value would sit at the
  // wrong depth.
  text += value.dump(kJsonIndent);
}
