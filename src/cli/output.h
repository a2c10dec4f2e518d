// What a command writes. Standard output: every write is checked, so that a
// backup onto a full disk cannot end with status 0; a failed write is
// CommandFailure kExitOutput "cannot write the output: REASON". Standard
// error: every line begins "stumpmaint: ", so a cron mail says who spoke.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

// The indentation of every JSON document the command line prints.
inline constexpr int kJsonIndent = 1;

void Print(std::string_view text);
void PrintLine(std::string_view text);
// Indented as export's, with a line end.
void PrintJson(const nlohmann::ordered_json& document);
// Flushes standard output, and fails if any write to it failed.
void FlushOutput();

// Each line of text on standard error, with the prefix (once).
void Complain(std::string_view text);

// A JSON document of the command line: the envelope every shape shares,
// {"format": "stumpmaint-NAME", "version": 1}, for the keys that follow.
nlohmann::ordered_json JsonDocument(std::string_view shape);

// A document whose last key is an array, printed an element at a time as
// PrintJson would print it whole, so that a listing of ten thousand teams
// holds one element in memory. Close ends it; a run that fails half way
// closes it too, so that standard output still holds a valid document
// (of the elements before the failure; the exit status tells).
struct JsonObjectText;
struct JsonArrayPrinter {
  JsonArrayPrinter(nlohmann::ordered_json document, const std::string& key);
  void Add(const nlohmann::ordered_json& element);
  void Add(const JsonObjectText& element);
  void Close();
  // The array ended, then the keys of `after` (an object) as the last of
  // the document, as PrintJson would print them.
  void Close(const nlohmann::ordered_json& after);

  std::string closing;
  bool any = false;
  bool closed = false;
  std::string pending;  // the element being printed
};

// An object of such an array written member by member as Add would print
// it, with no JSON value made for it: what a walk of ten thousand teams
// prints for each. Keys and strings are UTF-8, escaped as the library
// escapes them.
struct JsonObjectText {
  JsonObjectText() { text.reserve(512); }  // a team's members, grown once
  void String(std::string_view key, std::string_view utf8);
  void Bool(std::string_view key, bool value);
  void Integer(std::string_view key, long long value);
  void Strings(std::string_view key, const std::vector<std::string>& utf8);
  // Any other value as the library dumps it: a scalar, on one line.
  void Value(std::string_view key, const nlohmann::ordered_json& value);

  std::string text = "{";  // the members so far; Add closes it
};
