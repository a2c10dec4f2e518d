// Any bytes as an import file: never a crash; what is not valid writes
// nothing; what is valid writes exactly the records it decodes to, and
// exporting those gives JSON that decodes to them again.
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "cli/commands.h"
#include "cli/team_json.h"
#include "cli/transfer_commands.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Require(::chdir(MakeScratchDirectory("import").c_str()) == 0, "cannot enter the scratch directory");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  EmptyDirectory(".");
  const DecodedTeam decoded = DecodeTeamJson(text);
  int status = 0;
  try {
    ImportTeam(text, "TEAM.DAT");
  } catch (const CommandFailure& failure) {
    status = failure.status;
  }
  if (!decoded.ok()) {
    Require(status == 65, "an invalid import file exits 65");
    Require(std::filesystem::is_empty("."), "an invalid import file writes nothing");
    return 0;
  }
  Require(status == 0, "a valid import file is written");
  Require(ReadFileBytes("TEAM.DAT") == decoded.bytes, "the file holds what the JSON decodes to");
  const DecodedTeam again = DecodeTeamJson(EncodeTeamJson(decoded.bytes, "TEAM.DAT"));
  Require(again.ok() && again.bytes == decoded.bytes, "an export of the import decodes the same");
  return 0;
}
