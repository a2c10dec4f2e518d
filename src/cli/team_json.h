// A team file as JSON and back: every whole record with all its fields by
// name, so that a sysop can read, diff and restore it. Decoding what
// encoding made gives back the very bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// {"format": "stumpshire-team", "version": 1, "file": ..., "records": [...]}
// for the whole records of bytes; a trailing part of a record is left out.
// A record whose fields alone would not give back its bytes also carries
// "_bytes", its bytes in hex.
std::string EncodeTeamJson(std::span<const std::uint8_t> bytes, std::string_view fileName);

struct DecodedTeam {
  std::vector<std::uint8_t> bytes;  // the records, whole; empty on error
  std::string error;                // "record N, field F: ..." or a file-level fault
  bool ok() const { return error.empty(); }
};
DecodedTeam DecodeTeamJson(std::string_view text);
