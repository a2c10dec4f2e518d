#include "cli/transfer_commands.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/team_json.h"
#include "core/dos_files.h"
#include "core/dos_text.h"
#include "core/journal.h"
#include "core/runtime_error.h"
#include "core/team_file.h"

namespace {

int RunExport(const std::string& name, const std::string& output) {
  const std::string real = RealFileName(name);
  const std::vector<std::uint8_t> bytes = ReadThroughJournal(real);
  if (!HoldsTeam(bytes)) throw NotATeamFile(name);
  if (const std::size_t torn = bytes.size() % kTeamRecordSize; torn != 0)
    Complain(name + ": the " + std::to_string(torn) +
             " bytes past the last whole record are left out");
  const std::string text = EncodeTeamJson(bytes, real);
  if (output.empty() || output == "-") {
    Print(text);
    return kExitOk;
  }
  std::FILE* out = std::fopen(output.c_str(), "wb");
  const bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                       std::fflush(out) == 0;
  const int error = errno;
  const bool closed = out && std::fclose(out) == 0;
  if (!written || !closed)
    throw CommandFailure(kExitOutput, "cannot write " + output + ": " + std::strerror(error));
  return kExitOk;
}

// At most kMaxImportBytes of the file (- for standard input).
std::string ReadInput(const std::string& file) {
  std::ifstream opened;
  if (file != "-") {
    opened.open(file, std::ios::binary);
    if (!opened) {
      if (errno == ENOENT) throw CommandFailure(kExitNoInput, file + ": no such file");
      throw RuntimeError(kErrorAccessDenied, "open " + file);
    }
  }
  std::istream& in = file == "-" ? std::cin : opened;
  std::string text;
  std::array<char, 1 << 16> chunk{};
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxImportBytes)
      throw CommandFailure(kExitBadInput,
                           file + ": larger than 16 MiB, which no team file's JSON is");
  }
  if (in.bad()) throw RuntimeError(kErrorReadPastEnd, "read " + file);
  return text;
}

// Import writes team files only: a settings file or NOTES.TXT written from
// a team's JSON would break the game.
void RequireTeamFileName(const std::string& name) {
  RequireDosName(name);
  if (name.size() < 5 || UpperAscii(std::string_view(name).substr(name.size() - 4)) != ".DAT")
    throw UsageFailure("'" + name + "' is not a team file name (NAME.DAT)");
}

// A directory, link, FIFO or device of the name in any letter case: not a
// team file to replace, and a second spelling beside it would be a second
// file.
bool TakenByOtherThanFile(const std::string& name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
    const std::string entryName = entry.path().filename().string();
    if (entryName.size() != name.size() || UpperAscii(entryName) != UpperAscii(name)) continue;
    if (!entry.is_regular_file(error) || entry.is_symlink(error)) return true;
  }
  return false;
}

}  // namespace

void ImportTeam(std::string_view text, const std::string& name) {
  RequireTeamFileName(name);
  const DecodedTeam team = DecodeTeamJson(text);
  if (!team.ok()) throw CommandFailure(kExitBadInput, team.error);
  if (TakenByOtherThanFile(name)) throw RuntimeError(kErrorAccessDenied, "open " + name);
  // A restore: the file becomes what the JSON says, whatever it held.
  ReplaceFile(name, team.bytes);
}

void AddExportCommand(CLI::App& command, CommandRun& run) {
  auto name = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>();
  command.add_option("NAME", *name, "The team file, e.g. LIONS.DAT")->type_name("")->required();
  command.add_option("-o,--output", *output, "Write the JSON into FILE (- for standard output)")
      ->type_name("FILE");
  run.body = [name, output](const CommandContext&) { return RunExport(*name, *output); };
}

void AddImportCommand(CLI::App& command, CommandRun& run) {
  struct Import {
    std::string file;
    std::string name;
    std::string text;
  };
  auto import = std::make_shared<Import>();
  command.add_option("FILE", import->file, "The JSON file (- for standard input)")
      ->type_name("")
      ->required();
  command.add_option("NAME", import->name, "The team file to write, e.g. LIONS.DAT")
      ->type_name("")
      ->required();
  // The name and the JSON judged before the directory is locked: a refused
  // import leaves the directory as it was, CONFIG.PVL included.
  run.beforeSetup = [import] {
    RequireTeamFileName(import->name);
    import->text = ReadInput(import->file);
    if (const DecodedTeam team = DecodeTeamJson(import->text); !team.ok())
      throw CommandFailure(kExitBadInput, import->file + ": " + team.error);
  };
  run.body = [import](const CommandContext&) {
    ImportTeam(import->text, import->name);
    return kExitOk;
  };
}
