// Any bytes as SYSTEM.PVL: the read ends in two numbers or in run-time error
// 106, and the file the settings screen writes reads back as it was meant.
#include <unistd.h>

#include "admin/championship_file.h"
#include "core/team/config.h"
#include "core/files/runtime_error.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Require(::chdir(MakeScratchDirectory("system").c_str()) == 0,
          "cannot enter the scratch directory");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteFileBytes(kChampionshipFileName, {data, size});
  ChampionshipFile read;
  try {
    read = ReadChampionshipFile();
  } catch (const RuntimeError& error) {
    Require(error.code == kErrorInvalidNumber, "the only failure of a read is error 106");
    return 0;
  }
  Require(ReadFileBytes(kChampionshipFileName) == Bytes(data, data + size),
          "reading changed the file");

  // The end day is counted in 16 bits from the current day, as the game does.
  WriteChampionshipFile(read.ChampionshipLength, read.ChampionshipEndDay);
  const ChampionshipFile again = ReadChampionshipFile();
  Require(again.ChampionshipLength == read.ChampionshipLength, "the length reads back as written");
  Require(again.ChampionshipEndDay ==
              static_cast<std::int16_t>(static_cast<std::uint16_t>(read.ChampionshipEndDay) +
                                        static_cast<std::uint16_t>(read.ChampionshipLength)),
          "the end day reads back as the current day plus the length");
  return 0;
}
