// Every field of TeamRecord by name, offset, size and kind, in layout order.
// Taken from the struct itself (offsetof, the member's type), so the table
// cannot drift from the record; what compares or copies a record field by
// field (the merge of a changed team file, an export) walks this table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/record/team_record.h"

enum class FieldKind { Integer, Byte, Char, Real6, Str };

struct RecordField {
  std::string_view name;  // the member's name, e.g. "PlayerName"
  std::size_t offset;
  std::size_t size;
  FieldKind kind;
  std::size_t capacity;  // Str only: the most characters it holds
  bool derived;          // follows from other figures (RecomputeBatting/Bowling)
};

inline constexpr std::size_t kRecordFieldCount = 78;

std::span<const RecordField> RecordFields();
// Null when the record has no field of that name (exact spelling).
const RecordField* FindRecordField(std::string_view name);

std::span<const std::uint8_t> FieldBytes(const TeamRecord& r, const RecordField& f);
std::span<std::uint8_t> FieldBytes(TeamRecord& r, const RecordField& f);

// The same value as the record shows it: a text by its length and
// characters (bytes past the length carry nothing), a Real6 by its value
// (an exponent byte of 0 is 0 whatever follows), the rest by their bytes.
bool SameFieldValue(const RecordField& f, std::span<const std::uint8_t> a,
                    std::span<const std::uint8_t> b);
