/*
 * Turns the records of a team file into a JSON document and back, and gives other commands single
 * fields of a record in the same form. The table of record fields drives both directions:
 * WithFieldValue reads a field's bytes as a value, and EncodeField checks a value and writes its
 * bytes. Where the fields alone would not rebuild a record exactly, export adds its raw bytes as
 * hex, and import starts from those and lays the fields over them. Decoding stops at the first
 * fault and returns its text with no bytes.
 */
#include "cli/team_json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>

#include "core/text/cp437.h"
#include "core/text/dos_text.h"
#include "core/record/player_style.h"
#include "core/record/record_fields.h"
#include "core/team/team_file.h"
#include "core/record/team_record.h"

// Keys in the order they were put: the record's layout order.
using json = nlohmann::ordered_json;

namespace {

constexpr std::string_view kFormat = "stumpshire-team";
constexpr int kVersion = 1;
// Not in the field table, so it is handled apart from the fields in both directions.
constexpr std::string_view kBytesKey = "_bytes";
// The document's keys in their order: what export writes and all that
// import takes.
enum TopKey { kFormatKey, kVersionKey, kFileKey, kRecordsKey };
// Indexed by TopKey, so the order here and in the enum must stay the same.
constexpr std::array<std::string_view, 4> kTopKeys = {"format", "version", "file", "records"};
std::string Key(TopKey key) { return std::string(kTopKeys[key]); }

// The value the field's bytes show, as export writes it, handed to put: a
// number, or a text up to its length (at most its capacity) in UTF-8.
template <typename Put>
auto WithFieldValue(const RecordField& f, std::span<const std::uint8_t> b, Put&& put) {
  // put is called with a different type for each kind, and all those calls must return the same
  // type for the function's own return type to be deduced.
  switch (f.kind) {
    case FieldKind::Integer:
      // Low byte first: FE FF makes 0xFFFE, which is -2 as a signed 16-bit number.
      return put(static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8))));
    case FieldKind::Byte:
      return put(b[0]);
    case FieldKind::Char:
      return put(Cp437BytesToUtf8(BytesAsText(b.first(1))));
    case FieldKind::Real6: {
      Real6 r;
      std::memcpy(r.bytes.data(), b.data(), r.bytes.size());
      return put(r.Value());
    }
    case FieldKind::Str:
      // The first byte is the length. It may exceed the capacity in a damaged or odd record, and
      // min then stops the read at the field's end: length 200 in a field of 30 shows 30
      // characters.
      return put(Cp437BytesToUtf8(BytesAsText(b.subspan(1, std::min<std::size_t>(b[0], f.capacity)))));
  }
  // Only for a kind outside the cases. put must accept nullptr even so, as the call is compiled.
  return put(nullptr);
}

json FieldValue(const RecordField& f, std::span<const std::uint8_t> b) {
  return WithFieldValue(f, b, [](auto value) { return json(std::move(value)); });
}

// Two lower-case digits a byte, the high half first: 0x4F becomes "4f".
std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

// The inverse of Hex, but taking upper-case digits as well. A wrong length or a single bad digit
// yields nothing, never a partly filled record.
std::optional<TeamRecord> FromHex(const std::string& text) {
  if (text.size() != 2 * kTeamRecordSize) return std::nullopt;
  TeamRecord r{};
  std::uint8_t* out = RecordBytes(r);
  for (std::size_t i = 0; i < kTeamRecordSize; ++i) {
    int value = 0;
    for (char c : {text[2 * i], text[2 * i + 1]}) {
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return std::nullopt;
      // "4f" goes 4, then 4 * 16 + 15 = 79.
      value = value * 16 + digit;
    }
    out[i] = static_cast<std::uint8_t>(value);
  }
  return r;
}

// The caller must have made sure that value is an integer, that high is not negative and that low
// is not above zero. Under those terms an unsigned value needs no test against low, and comparing
// it unsigned keeps a number beyond the 64-bit signed range from wrapping to a negative one.
bool WholeIn(const json& value, std::int64_t low, std::int64_t high) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(high);
  const auto n = value.get<std::int64_t>();
  return n >= low && n <= high;
}

// The field's bytes for the value, or why the value does not fit.
std::string EncodeField(const RecordField& f, const json& value, std::span<std::uint8_t> out) {
  // An empty string means success. Every check comes before the first write, so out is unchanged
  // when a fault is returned.
  switch (f.kind) {
    case FieldKind::Integer: {
      if (!value.is_number_integer()) return "not a whole number";
      if (!WholeIn(value, -32768, 32767)) return "outside -32768..32767";
      // Through the unsigned type, so that the split is well defined for negatives: -2 is 0xFFFE
      // and is stored as FE FF.
      const auto u = static_cast<std::uint16_t>(value.get<std::int16_t>());
      out[0] = static_cast<std::uint8_t>(u & 0xFF);
      out[1] = static_cast<std::uint8_t>(u >> 8);
      return "";
    }
    case FieldKind::Byte: {
      if (!value.is_number_integer()) return "not a whole number";
      if (!WholeIn(value, 0, 255)) return "outside 0..255";
      out[0] = value.get<std::uint8_t>();
      return "";
    }
    case FieldKind::Char:
    case FieldKind::Str: {
      if (!value.is_string()) return "not a string";
      // Converted first, because the limits below count code page 437 bytes: a letter that takes
      // two bytes in UTF-8 is one here.
      const std::optional<std::string> text = Utf8ToCp437Bytes(value.get_ref<const std::string&>());
      if (!text) return "a character outside code page 437";
      if (f.kind == FieldKind::Char) {
        if (text->size() != 1) return "not one character";
        out[0] = static_cast<std::uint8_t>((*text)[0]);
        return "";
      }
      if (text->size() > f.capacity) return "longer than " + std::to_string(f.capacity) + " characters";
      // Only the length and the text are written. What lies past the text stays as it was in out,
      // which DecodeRecord relies on.
      out[0] = static_cast<std::uint8_t>(text->size());
      std::memcpy(out.data() + 1, text->data(), text->size());
      return "";
    }
    case FieldKind::Real6: {
      if (!value.is_number()) return "not a number";
      const double v = value.get<double>();
      if (!std::isfinite(v) || std::fabs(v) > kReal6Max) return "outside the 6-byte real's range";
      const Real6 r = Real6::From(v);
      std::memcpy(out.data(), r.bytes.data(), r.bytes.size());
      return "";
    }
  }
  return "of no known kind";
}

// What the fields alone make of a record: zero bytes, then every field.
TeamRecord FromFieldsOnly(const TeamRecord& r) {
  // EncodeTeamJson compares the result with the original. They differ when the record holds
  // something the values do not show, such as leftovers behind a text or a length byte over the
  // capacity.
  TeamRecord rebuilt{};
  for (const RecordField& f : RecordFields()) {
    const std::span<std::uint8_t> target = FieldBytes(rebuilt, f);
    EncodeField(f, FieldValue(f, FieldBytes(r, f)), target);
  }
  return rebuilt;
}

// Fills r from one object, or returns the first fault. Every field must be present even when
// "_bytes" is, and where the two disagree the field wins.
std::string DecodeRecord(const json& object, TeamRecord& r) {
  if (!object.is_object()) return "not an object";
  // Without "_bytes" the record starts as zeros, the same base as FromFieldsOnly, so a record
  // exported without them comes back byte for byte.
  r = TeamRecord{};
  if (const auto raw = object.find(kBytesKey); raw != object.end()) {
    const std::optional<TeamRecord> fromHex =
        raw->is_string() ? FromHex(raw->get<std::string>()) : std::nullopt;
    if (!fromHex) return "field _bytes: not " + std::to_string(kTeamRecordSize) + " bytes of hex";
    r = *fromHex;
  }
  // Unknown names are refused, so a misspelled field is named as such before the loop below
  // reports the right one as missing.
  for (const auto& [key, value] : object.items())
    if (key != kBytesKey && !FindRecordField(key)) return "field " + key + ": no such field";
  for (const RecordField& f : RecordFields()) {
    const auto value = object.find(f.name);
    if (value == object.end()) return "field " + std::string(f.name) + ": missing";
    // As large as a whole record, so any field fits.
    std::array<std::uint8_t, kTeamRecordSize> scratch{};
    // A view into r: the final copy changes the record itself. With a capacity of 30 and a stored
    // length of 40, an unedited text encodes with length 30 but shows the same, so the 40 stays;
    // an edited text replaces the field.
    const std::span<std::uint8_t> current = FieldBytes(r, f);
    const std::span<std::uint8_t> fresh(scratch.data(), f.size);
    std::memcpy(fresh.data(), current.data(), f.size);  // a text keeps what lies past its length
    if (const std::string fault = EncodeField(f, *value, fresh); !fault.empty())
      return "field " + std::string(f.name) + ": " + fault;
    // A value the bytes already show leaves them be, so "_bytes" survive
    // (a length byte over the capacity shows as the capacity).
    if (FieldValue(f, current) != FieldValue(f, fresh)) std::memcpy(current.data(), fresh.data(), f.size);
  }
  return "";
}

// What every input path holds to for an occupied slot of the squad: a style
// of 1 to 4 and one of the four batting roles. "" when the record holds them.
std::string SlotFault(const TeamRecord& r) {
  if (r.Style < 1 || r.Style > 4) return "field Style: " + std::to_string(r.Style) + " is not 1 to 4";
  const std::string_view role = r.BattingRole.View();
  // The match is exact, so "top" is refused where "Top" passes.
  if (std::find(kBattingRoles.begin(), kBattingRoles.end(), role) == kBattingRoles.end())
    return "field BattingRole: \"" + Cp437BytesToUtf8(role) + "\" is not Opener, Top, Mid or Tail";
  return "";
}

}  // namespace

// Exports whole records only; bytes after the last whole one are not carried over. The name is
// expected in code page 437.
std::string EncodeTeamJson(std::span<const std::uint8_t> bytes, std::string_view fileName) {
  json records = json::array();
  for (std::size_t i = 0; i < bytes.size() / kTeamRecordSize; ++i) {
    const TeamRecord r = RecordAt(bytes, i);
    json object = json::object();
    for (const RecordField& f : RecordFields()) object[std::string(f.name)] = FieldValue(f, FieldBytes(r, f));
    // The raw bytes are added only where the fields lose something, which keeps ordinary records
    // readable and free to edit.
    const TeamRecord rebuilt = FromFieldsOnly(r);
    if (std::memcmp(RecordBytes(rebuilt), RecordBytes(r), kTeamRecordSize) != 0)
      object[std::string(kBytesKey)] = Hex({RecordBytes(r), kTeamRecordSize});
    records.push_back(std::move(object));
  }
  json top = json::object();
  top[Key(kFormatKey)] = kFormat;
  top[Key(kVersionKey)] = kVersion;
  top[Key(kFileKey)] = Cp437BytesToUtf8(fileName);
  top[Key(kRecordsKey)] = std::move(records);
  return top.dump(kJsonIndent) + "\n";
}

// Checks from the outside in: the JSON itself, the top-level keys, each record, then the squad as
// a whole. The "file" key is allowed, but its value is not read.
DecodedTeam DecodeTeamJson(std::string_view text, TeamValues values) {
  // With exceptions turned off, a syntax error gives a discarded value, tested next.
  const json top = json::parse(text, nullptr, false);
  if (top.is_discarded()) return {{}, "not JSON"};
  if (!top.is_object()) return {{}, "not a JSON object"};
  // Another command's document, handed to import by mistake.
  if (const auto format = top.find(Key(kFormatKey));
      format != top.end() && format->is_string() && format->get_ref<const std::string&>().starts_with("stumpmaint-"))
    return {{}, "not an export document (it is the output of " +
                    format->get_ref<const std::string&>().substr(11) + ")"};
  // Comes after the test for another command's document, whose own keys would otherwise be
  // reported as unknown and hide the real mistake.
  for (const auto& [key, value] : top.items())
    if (std::find(kTopKeys.begin(), kTopKeys.end(), key) == kTopKeys.end())
      return {{}, "unknown key " + key};
  // A missing key yields null, which equals neither constant, so it is refused like a wrong value.
  if (top.value(Key(kFormatKey), json()) != kFormat) return {{}, "format is not \"stumpshire-team\""};
  if (top.value(Key(kVersionKey), json()) != kVersion) return {{}, "version is not 1"};
  const auto records = top.find(Key(kRecordsKey));
  if (records == top.end() || !records->is_array() || records->empty())
    return {{}, "records is not an array of at least one record"};
  // A team holds at most 16 players: more would only be bytes the game never reads.
  if (records->size() > kMaxSquad)
    return {{}, std::to_string(records->size()) + " records; a team file holds at most " +
                    std::to_string(kMaxSquad)};
  DecodedTeam team;
  std::size_t number = 0;
  for (const json& object : *records) {
    // Counted from 1 for the messages.
    ++number;
    TeamRecord r{};
    if (const std::string fault = DecodeRecord(object, r); !fault.empty())
      return {{}, "record " + std::to_string(number) + ", " + fault};
    // Only the first record's SquadSize is used, and it must be in range before the cast below,
    // where -1 would turn into a huge size.
    if (number == 1 && (r.SquadSize < 0 || r.SquadSize > kMaxSquad))
      return {{}, "record 1, field SquadSize: outside 0..16"};
    AppendRecord(team.bytes, r);
  }
  const auto squadSize = static_cast<std::size_t>(RecordAt(team.bytes, 0).SquadSize);
  // Runs only for TeamValues::Checked and covers the occupied part of the squad: a SquadSize of 14
  // with 12 records checks 12, and one of 11 with 16 records checks 11.
  for (std::size_t i = 0; values == TeamValues::Checked && i < std::min(squadSize, records->size()); ++i) {
    const TeamRecord r = RecordAt(team.bytes, i);
    // An empty slot has no player, so its style and role are not judged.
    if (r.PlayerName.View() == kEmptySlotName) continue;
    if (const std::string fault = SlotFault(r); !fault.empty())
      return {{}, "record " + std::to_string(i + 1) + ", " + fault};
  }
  return team;
}

nlohmann::ordered_json RecordFieldsJson(const TeamRecord& record,
                                        std::initializer_list<std::string_view> names) {
  // The fields come in the order of names, not in layout order, and a name the table does not know
  // is left out silently.
  json fields = json::object();
  for (const std::string_view name : names)
    if (const RecordField* field = FindRecordField(name))
      fields[std::string(name)] = FieldValue(*field, FieldBytes(record, *field));
  return fields;
}

// Looks the names up once, so that PutRecordFields can go through many records without searching.
// The pointers do not own the fields, and unknown names are dropped.
std::vector<const RecordField*> NamedRecordFields(std::initializer_list<std::string_view> names) {
  std::vector<const RecordField*> fields;
  for (const std::string_view name : names)
    if (const RecordField* field = FindRecordField(name)) fields.push_back(field);
  return fields;
}

void PutRecordFields(JsonObjectText& object, const TeamRecord& record,
                     const std::vector<const RecordField*>& fields) {
  // The function is compiled for every type WithFieldValue may hand over, so the choice has to be
  // made at compile time. Integer and Byte fields go to Integer, texts to String, and reals
  // through a JSON value.
  for (const RecordField* field : fields)
    WithFieldValue(*field, FieldBytes(record, *field), [&](auto value) {
      using Value = decltype(value);
      if constexpr (std::is_same_v<Value, std::string>)
        object.String(field->name, value);
      else if constexpr (std::is_integral_v<Value>)
        object.Integer(field->name, value);
      else
        object.Value(field->name, json(value));
    });
}
