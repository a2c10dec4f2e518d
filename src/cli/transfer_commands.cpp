#include "cli/transfer_commands.h"

#include <fcntl.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/team_json.h"
#include "core/journal/dos_files.h"
#include "core/text/dos_text.h"
#include "core/files/file_rules.h"
#include "core/journal/journal.h"
#include "core/files/runtime_error.h"
#include "core/team/team_file.h"

namespace {

int RunExport(const std::string& name, const std::string& output, Descriptor& file) {
  const std::string real = RealFileName(name);
  std::uint64_t length = 0;
  const std::vector<std::uint8_t> bytes = ReadThroughJournal(real, &length);
  if (!HoldsTeam(bytes)) throw NotATeamFile(name);
  // A read takes at most the 16 records a team holds; both counts are of
  // the whole file, whatever the read left out.
  if (const std::uint64_t past = length / kTeamRecordSize - bytes.size() / kTeamRecordSize)
    Complain(name + ": the " + std::to_string(past) + " records past the 16th are left out");
  if (const std::uint64_t torn = length % kTeamRecordSize; torn != 0)
    Complain(name + ": the " + std::to_string(torn) +
             " bytes past the last whole record are left out");
  const std::string text = EncodeTeamJson(bytes, real);
  if (output.empty() || output == "-") {
    Print(text);
    return kExitOk;
  }
  const std::span<const std::uint8_t> bytesOut = TextAsBytes(text);
  // Emptied only now: a failed export leaves the last backup as it was.
  if (!Truncate(file, 0) || !WriteAll(file, bytesOut) || !Close(file))
    throw CommandFailure(kExitOutput, "cannot write " + output + ": " + std::strerror(errno));
  return kExitOk;
}

bool NamesAFile(const std::string& path) { return !path.empty() && path != "-"; }

// The files the line names are opened as the invoking user, before the
// directory's owner's identity is taken, so a root cron job may still keep
// its backups under /root; one in the game directory's tree only after it.
Descriptor OpenExportOutput(const std::string& output) {
  NamedFile named = OpenNamedFile(output, O_WRONLY | O_CREAT);
  if (!named.file && !named.ordinary)
    throw CommandFailure(kExitOutput, named.tried + ": not an ordinary file");
  if (!named.file)
    throw CommandFailure(kExitOutput, "cannot write " + named.tried + ": " + std::strerror(errno));
  return std::move(named.file);
}

Descriptor OpenImportInput(const std::string& input) {
  NamedFile named = OpenNamedFile(input, O_RDONLY);
  if (!named.file && !named.ordinary)
    throw CommandFailure(kExitNoInput, named.tried + ": not an ordinary file");
  if (!named.file) {
    if (errno == ENOENT) throw CommandFailure(kExitNoInput, named.tried + ": no such file");
    throw RuntimeError(kErrorAccessDenied, "open " + named.tried);
  }
  return std::move(named.file);
}

[[noreturn]] void TooLarge(const std::string& input) {
  throw CommandFailure(kExitBadInput, input + ": larger than 16 MiB, which no team file's JSON is");
}

// At most kMaxImportBytes of the file opened before (- for standard input).
std::string ReadInput(const std::string& input, const Descriptor& opened) {
  std::string text;
  if (NamesAFile(input)) {
    std::vector<std::uint8_t> bytes;
    if (!ReadUpTo(opened, bytes, kMaxImportBytes + 1))
      throw RuntimeError(kErrorReadPastEnd, "read " + input);
    if (bytes.size() > kMaxImportBytes) TooLarge(input);
    return std::string(bytes.begin(), bytes.end());
  }
  std::array<char, 1 << 16> chunk{};
  while (std::cin.read(chunk.data(), chunk.size()) || std::cin.gcount() > 0) {
    text.append(chunk.data(), static_cast<std::size_t>(std::cin.gcount()));
    if (text.size() > kMaxImportBytes) TooLarge(input);
  }
  if (std::cin.bad()) throw RuntimeError(kErrorReadPastEnd, "read " + input);
  return text;
}

// Import writes team files only: a settings file or NOTES.TXT written from
// a team's JSON would break the game.
void RequireTeamFileName(const std::string& name) {
  RequireDosName(name);
  if (name.size() < 5 || UpperAscii(std::string_view(name).substr(name.size() - 4)) != ".DAT")
    throw UsageFailure("'" + name + "' is not a team file name (NAME.DAT)");
}

}  // namespace

void ImportTeam(std::string_view text, const std::string& name, TeamValues values) {
  RequireTeamFileName(name);
  const DecodedTeam team = DecodeTeamJson(text, values);
  if (!team.ok()) throw CommandFailure(kExitBadInput, team.error);
  WriteImportedTeam(team, name);
}

void WriteImportedTeam(const DecodedTeam& team, const std::string& name) {
  if (TakenByOtherThanFile(name)) throw RuntimeError(kErrorAccessDenied, "open " + name);
  // A restore: the file becomes what the JSON says, whatever it held.
  ReplaceFile(name, team.bytes);
}

void AddExportCommand(CLI::App& command, CommandRun& run) {
  auto name = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>();
  command.add_option("NAME", *name, "The team file, e.g. LIONS.DAT")->type_name("")->required();
  command
      .add_option("-o,--output", *output,
                  "Write the JSON into FILE (- for standard output); a relative FILE is taken "
                  "in the game directory")
      ->type_name("FILE");
  auto file = std::make_shared<Descriptor>();
  run.openNamedFiles = [output, file] {
    if (NamesAFile(*output) && !NamesGameDirectoryEntry(*output)) *file = OpenExportOutput(*output);
  };
  run.body = [name, output, file](const CommandContext&) {
    if (NamesAFile(*output) && !*file) *file = OpenExportOutput(*output);
    return RunExport(*name, *output, *file);
  };
}

void AddImportCommand(CLI::App& command, CommandRun& run) {
  struct Import {
    std::string file;
    std::string name;
    std::string text;
    bool asIs = false;
    DecodedTeam team;  // decoded once, before the directory is locked
  };
  auto import = std::make_shared<Import>();
  command
      .add_option("FILE", import->file,
                  "The JSON file (- for standard input); a relative FILE is taken in the game "
                  "directory")
      ->type_name("")
      ->required();
  command.add_option("NAME", import->name, "The team file to write, e.g. LIONS.DAT")
      ->type_name("")
      ->required();
  command.add_flag("--as-is", import->asIs,
                   "Take every value as the JSON gives it, even a style or batting role no "
                   "other way of the utility stores (to restore a file byte for byte)");
  auto opened = std::make_shared<Descriptor>();
  run.openNamedFiles = [import, opened] {
    RequireTeamFileName(import->name);  // a usage error before a missing input
    if (NamesAFile(import->file) && !NamesGameDirectoryEntry(import->file))
      *opened = OpenImportInput(import->file);
  };
  // The name and the JSON judged before the directory is locked: a refused
  // import leaves the directory as it was, CONFIG.PVL included.
  run.beforeSetup = [import, opened] {
    RequireTeamFileName(import->name);
    if (NamesAFile(import->file) && !*opened) *opened = OpenImportInput(import->file);
    import->text = ReadInput(import->file, *opened);
    import->team = DecodeTeamJson(import->text, import->asIs ? TeamValues::AsIs : TeamValues::Checked);
    if (!import->team.ok()) throw CommandFailure(kExitBadInput, import->file + ": " + import->team.error);
  };
  run.touches = [import] { return std::vector<std::string>{import->name}; };
  run.body = [import](const CommandContext&) {
    WriteImportedTeam(import->team, import->name);
    return kExitOk;
  };
}
