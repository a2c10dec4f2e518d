#include "core/record/team_record.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kExponentBias = 129;
constexpr int kFractionBits = 39;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;

void Store(std::array<std::uint8_t, 6>& bytes, int exponent, std::uint64_t fraction,
           bool negative) {
  bytes[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 1; i <= 5; ++i) {
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(fraction & 0xFF);
    fraction >>= 8;
  }
  if (negative) bytes[5] |= 0x80;
}

}  // namespace

double Real6::Value() const {
  if (bytes[0] == 0) return 0.0;
  std::uint64_t fraction = bytes[5] & 0x7F;
  for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | bytes[static_cast<std::size_t>(i)];
  // 40 significant bits fit a double's 53, so this is exact.
  const double magnitude =
      std::ldexp(static_cast<double>(fraction | (std::uint64_t{1} << kFractionBits)),
                 bytes[0] - kExponentBias - kFractionBits);
  return (bytes[5] & 0x80) ? -magnitude : magnitude;
}

Real6& Real6::operator=(double value) {
  if (std::isnan(value) || value == 0.0) {
    bytes = {};
    return *this;
  }
  const bool negative = std::signbit(value);
  if (std::isinf(value)) {
    Store(bytes, 255, kFractionMask, negative);
    return *this;
  }
  int binaryExponent = 0;
  const double mantissa = std::frexp(std::fabs(value), &binaryExponent);  // [0.5, 1)
  // The mantissa with its leading bit as an integer of 40 bits, rounded to
  // nearest (ties to even).
  auto significand =
      static_cast<std::uint64_t>(std::nearbyint(std::ldexp(mantissa, kFractionBits + 1)));
  int exponent = binaryExponent - 1 + kExponentBias;
  if (significand >> (kFractionBits + 1)) {  // rounded up to the next power of two
    significand >>= 1;
    ++exponent;
  }
  if (exponent > 255) {
    Store(bytes, 255, kFractionMask, negative);
  } else if (exponent == 0) {
    // Between half the smallest magnitude and the smallest: nearest is the smallest.
    Store(bytes, 1, 0, negative);
  } else if (exponent < 0) {
    bytes = {};
  } else {
    Store(bytes, exponent, significand & kFractionMask, negative);
  }
  return *this;
}

bool HoldsTeam(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kTeamRecordSize) return false;
  const TeamRecord first = RecordAt(bytes, 0);
  return first.SquadSize >= 0 && first.SquadSize <= kMaxSquad;
}
