/*
 * Checks the mapping between code page 437 bytes and Unicode, first for single glyphs and then for
 * whole strings in UTF-8. Two conversions are covered: one for display, which shows nul as a
 * space, and one for storage, which has to give back the same bytes.
 */
#include "core/text/cp437.h"

#include <gtest/gtest.h>

#include <set>

TEST(Cp437Test, EveryByteButNulRoundTripsThroughItsGlyph) {
  std::set<char32_t> glyphs;
  // Byte 0 is left out because it reads as a space, and a space goes back to 0x20.
  for (int b = 1; b < 256; ++b) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(b));
    glyphs.insert(glyph);
    EXPECT_EQ(UnicodeToCp437(glyph), std::optional<std::uint8_t>(b)) << "byte " << b;
  }
  EXPECT_EQ(glyphs.size(), 255u);  // no two bytes share a glyph
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(UnicodeToCp437(U' '), std::optional<std::uint8_t>(0x20));
}

TEST(Cp437Test, KnownGlyphs) {
  const struct {
    std::uint8_t byte;
    char32_t glyph;
  } cases[] = {
      {0x01, U'\u263A'}, {0x0D, U'\u266A'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x41, U'A'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9C, U'\u00A3'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
      {0xDA, U'\u250C'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << int{c.byte};
}

TEST(Cp437Test, CharactersOutsideTheCodePageAreRefused) {
  // Tab, nul and U+0080 have the numbers of existing bytes, but a character is looked up by glyph,
  // not by number.
  for (const char32_t ch :
       {U'\u20AC', U'\u00E3', U'\u03B2', U'\u4E2D', U'\U0001F600', U'\0', U'\t', U'\u0080'}) {
    EXPECT_EQ(UnicodeToCp437(ch), std::nullopt) << static_cast<std::uint32_t>(ch);
  }
}

TEST(Cp437Test, Utf8OfBytes) {
  EXPECT_EQ(Cp437ToUtf8("\xDA\xC4\xBF M\x81"
                        "ller \x01\x7F"),
            "\u250C\u2500\u2510 M\u00FCller \u263A\u2302");
  // The explicit length keeps the leading nul, which would otherwise end the literal at once.
  EXPECT_EQ(Cp437ToUtf8(std::string_view("\0x", 2)), " x");
}

TEST(Cp437Test, EveryByteMapsToItsOwnCharacterAndBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp437BytesToUtf8(all);
  // This pair keeps nul as nul, so 0x00 and 0x20 stay apart and all 256 bytes can return.
  EXPECT_EQ(utf8.substr(0, 1), std::string(1, '\0'));
  EXPECT_EQ(Utf8ToCp437Bytes(utf8), all);
}

TEST(Cp437Test, TextThatIsNotWellFormedOrHasNoByteIsRefused) {
  for (const std::string_view text :
       {std::string_view("\xE2\x82\xAC"),      // the euro sign: no byte for it
        std::string_view("\xC3"),              // cut short
        std::string_view("\xC3\x28"),          // a lead byte, then no continuation
        std::string_view("\xC1\x81"),          // overlong 'A'
        std::string_view("\xE0\x81\x81"),      // overlong
        std::string_view("\xED\xA0\x80"),      // a surrogate
        std::string_view("\xF4\x90\x80\x80"),  // past U+10FFFF
        std::string_view("\x80"), std::string_view("\xFF")})
    EXPECT_EQ(Utf8ToCp437Bytes(text), std::nullopt) << text.size();
  EXPECT_EQ(Utf8ToCp437Bytes("M\xC3\xBCller"), "M\x81ller");
}
