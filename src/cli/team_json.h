// A team file as JSON and back: every whole record with all its fields by
// name, so that a sysop can read, diff and restore it. Decoding what
// encoding made gives back the very bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output.h"  // kJsonIndent, JsonObjectText

struct TeamRecord;
struct RecordField;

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
// Checked: an occupied slot of the squad (records 1 to SquadSize not named
// "[Empty Slot]") must hold a style of 1 to 4 and one of the four batting
// roles, as every other input path ensures. AsIs takes any value the field
// holds, for a byte-for-byte restore of whatever file was exported.
enum class TeamValues { Checked, AsIs };
DecodedTeam DecodeTeamJson(std::string_view text, TeamValues values = TeamValues::Checked);

// The named fields of a record, valued as export writes them, in the order
// given: for the JSON of the commands that print a team.
nlohmann::ordered_json RecordFieldsJson(const TeamRecord& record,
                                        std::initializer_list<std::string_view> names);

// The same, looked up once for a walk of many records: the fields of those
// names, in that order...
std::vector<const RecordField*> NamedRecordFields(std::initializer_list<std::string_view> names);
// ...put as members of an object being written, as RecordFieldsJson values them.
void PutRecordFields(JsonObjectText& object, const TeamRecord& record,
                     const std::vector<const RecordField*>& fields);
