// What a save writes through the journal, apart from how it is written,
// so that recovery's judgement and the journal's format can share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct JournalExtent {
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> bytes;
};

// What a save makes of one file: these bytes at these offsets, then the
// length cut or extended to newLength. Extents lie within newLength.
struct JournalWrite {
  std::string fileName;  // real name in the current directory, no path
  std::uint64_t newLength = 0;
  std::vector<JournalExtent> extents;
  // The base, which the save records itself: the old length, the old bytes
  // under each extent and the first of those the new length cuts off.
  std::uint64_t oldLength = 0;
  std::vector<JournalExtent> base{};
};
