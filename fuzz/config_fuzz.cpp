// Any bytes as CONFIG.PVL: the read ends in values or in run-time error 106,
// and what the quit writes from them reads back as the same values and
// writes again as the same bytes.
#include <unistd.h>

#include <cmath>
#include <string>

#include "core/team/config.h"
#include "core/files/runtime_error.h"
#include "fuzz_support.h"

namespace {

// Eleven significant digits are written; the 6-byte real carries about twelve.
bool SameCarriedValue(double a, double b) {
  // The tolerance is relative, so it scales with the value: 1.5 and 1.5000000001 differ by 1e-10
  // and pass, since 1.5e-10 is allowed. Rounding to eleven digits moves a value by at most 5e-11
  // of itself, which leaves room for the real's own rounding.
  return a == b || std::fabs(a - b) <= 1e-10 * std::fmax(std::fabs(a), std::fabs(b));
}

// Five CR LF lines; the last the 17-character exponent form.
bool InQuitForm(const std::string& text) {
  std::size_t pos = 0;
  for (int line = 1; line <= 5; ++line) {
    const std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) return false;
    const std::string value = text.substr(pos, end - pos);
    // The search above stops only at a CR LF pair, so a lone CR or LF could still sit inside the
    // value.
    if (value.find('\n') != std::string::npos || value.find('\r') != std::string::npos)
      return false;
    // Going through a number and back rejects any spelling but the plain one: "007" comes back as
    // "7" and fails.
    if (line >= 2 && line <= 4 && value != std::to_string(std::stoi(value))) return false;
    // In " 1.5000000000E+00" the sign or blank is at 0, the point at 2 and the E at 13; the size
    // is tested first so that these indexes exist.
    if (line == 5 && (value.size() != 17 || (value[0] != ' ' && value[0] != '-') ||
                      value[2] != '.' || value[13] != 'E'))
      return false;
    pos = end + 2;
  }
  // Bytes left over after the fifth line end fail the form.
  return pos == text.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Require(::chdir(MakeScratchDirectory("config").c_str()) == 0,
          "cannot enter the scratch directory");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteFileBytes(kConfigFileName, {data, size});
  FilesMemory files;
  BbsConfigValues BbsConfig;
  try {
    BbsConfig = LoadConfig(files);
  } catch (const RuntimeError& error) {
    Require(error.code == kErrorInvalidNumber, "the only failure of a read is error 106");
    Require(ReadFileBytes(kConfigFileName) == Bytes(data, data + size),
            "a failed read changed the file");
    return 0;
  }
  // Kept apart because BbsConfig is overwritten by each save and load below.
  const BbsConfigValues first = BbsConfig;
  Require(first.BbsName.size() <= 255, "the name holds at most 255 characters");
  Require(first.BbsName.find_first_of("\r\n") == std::string::npos,
          "the name stops at the line end");

  BbsConfig = SaveConfig(BbsConfig, files);
  const Bytes written = ReadFileBytes(kConfigFileName);
  Require(InQuitForm(std::string(written.begin(), written.end())),
          "the quit writes five lines in its form");

  BbsConfig =
      BbsConfigValues{.BbsName = "other", .MaxGamesPerDay = 7, .GracePeriod = 7, .CurrentDay = 7};
  BbsConfig = LoadConfig(files);
  Require(BbsConfig.BbsName == first.BbsName, "the name reads back as written");
  Require(BbsConfig.MaxGamesPerDay == first.MaxGamesPerDay &&
              BbsConfig.GracePeriod == first.GracePeriod &&
              BbsConfig.CurrentDay == first.CurrentDay,
          "the whole numbers read back as written");
  Require(SameCarriedValue(BbsConfig.CarriedValue, first.CarriedValue),
          "the carried value reads back as written");

  // This save starts from the reloaded values, so the carried value, once rounded to text, must
  // print as the same digits again.
  BbsConfig = SaveConfig(BbsConfig, files);
  Require(ReadFileBytes(kConfigFileName) == written, "a second quit writes the same bytes");
  return 0;
}
