/*
 * Turns JSON text into team records, stopping at the first fault and then returning no records at
 * all. A record object must give a value for each field in the record table, and may add a hex
 * image under _bytes. Without the image the values are encoded into the record; with it the image
 * fills the record and the values are only checked against it. Faults travel up as strings, empty
 * for success, gaining the field's name and then the record's number.
 */
#include "fixture_team.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <span>

#include "core/text/dos_text.h"
#include "core/record/record_fields.h"

using json = nlohmann::json;

namespace {

// Where char is signed, bytes from 0x80 up are negative and would pass the comparison without the
// cast.
bool Ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The parser stores non-negative integers as unsigned, and those are compared unsigned so that a
// huge one cannot wrap to a negative long. That branch skips low, so low must not be above 0 nor
// high below it. 3.0 is a float and is refused.
bool Whole(const json& value, long low, long high) {
  if (!value.is_number_integer()) return false;
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(high);
  const long n = value.get<long>();
  return n >= low && n <= high;
}

// The field's bytes for the value; empty when it does not fit the field.
std::string FieldFrom(const RecordField& f, const json& value, std::span<std::uint8_t> out) {
  switch (f.kind) {
    case FieldKind::Integer: {
      if (!Whole(value, -32768, 32767)) return "not a whole number in -32768..32767";
      // Low byte first: -2 becomes 0xFFFE and is stored as FE, FF.
      const auto u = static_cast<std::uint16_t>(value.get<long>());
      out[0] = static_cast<std::uint8_t>(u & 0xFF);
      out[1] = static_cast<std::uint8_t>(u >> 8);
      return "";
    }
    case FieldKind::Byte:
      if (!Whole(value, 0, 255)) return "not a whole number in 0..255";
      out[0] = value.get<std::uint8_t>();
      return "";
    case FieldKind::Real6: {
      if (!value.is_number()) return "not a number";
      const Real6 r = Real6::From(value.get<double>());
      std::copy(r.bytes.begin(), r.bytes.end(), out.begin());
      return "";
    }
    case FieldKind::Char:
    case FieldKind::Str: {
      if (!value.is_string()) return "not a string";
      const auto& text = value.get_ref<const std::string&>();
      if (!Ascii(text)) return "not ASCII";
      if (f.kind == FieldKind::Char) {
        if (text.size() != 1) return "not one character";
        out[0] = static_cast<std::uint8_t>(text[0]);
        return "";
      }
      if (text.size() > f.capacity) return "longer than its field";
      // A length byte, then the text: "AB" is stored as 2, 65, 66. Bytes after the text are left
      // untouched.
      out[0] = static_cast<std::uint8_t>(text.size());
      std::copy(text.begin(), text.end(), out.begin() + 1);
      return "";
    }
  }
  return "of no known kind";
}

// The value the field's bytes show, as the fixture would write it.
json ShownValue(const RecordField& f, std::span<const std::uint8_t> b) {
  switch (f.kind) {
    case FieldKind::Integer:
      // FE, FF joins to 65534, which the signed cast turns back into -2.
      return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
    case FieldKind::Byte:
      return b[0];
    case FieldKind::Real6: {
      Real6 r;
      std::copy(b.begin(), b.begin() + 6, r.bytes.begin());
      return r.Value();
    }
    case FieldKind::Char:
      return std::string(1, static_cast<char>(b[0]));
    case FieldKind::Str:
      // The length byte may come from a raw image, so it is capped: 200 in a field of capacity 20
      // shows 20 characters.
      return std::string(BytesAsText(b.subspan(1, std::min<std::size_t>(b[0], f.capacity))));
  }
  return nullptr;
}

bool FromHex(const json& value, TeamRecord& r) {
  if (!value.is_string() || value.get_ref<const std::string&>().size() != 2 * kTeamRecordSize)
    return false;
  const std::string& hex = value.get_ref<const std::string&>();
  for (std::size_t i = 0; i < kTeamRecordSize; ++i) {
    const std::string pair = hex.substr(2 * i, 2);
    // Checked before stoul, which would accept a sign or leading space and throws when it finds no
    // digits.
    if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    RecordBytes(r)[i] = static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16));
  }
  return true;
}

std::string RecordFrom(const json& object, TeamRecord& r) {
  if (!object.is_object()) return "not an object";
  // Unknown keys are looked for first, so a misspelt name is reported itself rather than as a
  // missing field.
  for (const auto& [key, value] : object.items())
    if (key != "_bytes" && FindRecordField(key) == nullptr) return "field " + key + ": no such field";
  const auto raw = object.find("_bytes");
  if (raw != object.end() && !FromHex(*raw, r)) return "_bytes: not the record's bytes in hex";
  for (const RecordField& f : RecordFields()) {
    const std::string where = "field " + std::string(f.name) + ": ";
    const auto value = object.find(std::string(f.name));
    if (value == object.end()) return where + "missing";
    if (raw != object.end()) {
      // JSON numbers compare by value, so 3 matches 3.0, but a real must equal the decoded double
      // exactly.
      if (ShownValue(f, FieldBytes(r, f)) != *value) return where + "not what _bytes hold";
    } else if (const std::string fault = FieldFrom(f, *value, FieldBytes(r, f)); !fault.empty()) {
      return where + fault;
    }
  }
  return "";
}

}  // namespace

FixtureTeam TeamFromFixtureJson(std::string_view text) {
  // With exceptions turned off, malformed text comes back as a discarded value.
  const json top = json::parse(text, nullptr, false);
  if (top.is_discarded() || !top.is_object()) return {{}, "not a JSON object"};
  const auto records = top.find("records");
  if (records == top.end() || !records->is_array() || records->empty())
    return {{}, "records is not an array of records"};
  FixtureTeam team;
  for (const json& object : *records) {
    TeamRecord r{};
    if (const std::string fault = RecordFrom(object, r); !fault.empty())
      return {{}, "record " + std::to_string(team.records.size() + 1) + ", " + fault};
    team.records.push_back(r);
  }
  return team;
}
