#include "cli/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "cli/team_json.h"

namespace {

[[noreturn]] void OutputFailed(int error) {
  throw CommandFailure(kExitOutput, std::string("cannot write the output: ") +
                                        std::strerror(error != 0 ? error : EIO));
}

}  // namespace

void Print(std::string_view text) {
  if (text.empty()) return;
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
    if (c == '\n') out += indent;
  }
  Print(out);
  any = true;
}

void JsonArrayPrinter::Close() {
  if (closed) return;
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
