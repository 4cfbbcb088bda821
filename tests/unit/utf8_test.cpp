/*
 * Checks conversion between UTF-8 bytes and UTF-16 units in both directions, then the separate
 * rules for file names. The decoding rows run twice, once through DecodeUtf8 in a single call and
 * once through Utf8Decoder in pieces, so both must agree on damaged input. Text conversion loses
 * malformed input to U+FFFD, while name conversion must keep it so that the original bytes can be
 * rebuilt.
 */
#include "platform/utf8.h"
#include "files/program_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vz::headless {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string units;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, WholeInput) { EXPECT_EQ(DecodeUtf8(GetParam().bytes), GetParam().units); }

// The same units whatever pieces the bytes arrive in.
TEST_P(DecodeTest, EverySplitIntoTwoPiecesAndOneByteAtATime) {
  const std::string& bytes = GetParam().bytes;
  auto piece = [&](std::size_t from, std::size_t to) {
    return std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + from, to - from);
  };
  // Both ends are included, so an empty first or last piece is tried too. The decoder holds an
  // unfinished sequence between calls, hence a new one for each cut.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    Utf8Decoder decoder;
    std::u16string units;
    decoder.Feed(piece(0, cut), false, units);
    decoder.Feed(piece(cut, bytes.size()), true, units);
    EXPECT_EQ(units, GetParam().units) << "cut at " << cut;
  }
  Utf8Decoder decoder;
  std::u16string units;
  for (std::size_t i = 0; i < bytes.size(); ++i) decoder.Feed(piece(i, i + 1), false, units);
  // An empty last piece only signals the end. For "a F0 9F 98" the three held bytes could still
  // become a character, so their replacements are due here at the latest.
  decoder.Feed(piece(0, 0), true, units);
  EXPECT_EQ(units, GetParam().units);
}

// One replacement stands for each rejected byte, not for each bad sequence: E2 82 41 gives R, R,
// 'A', and the 41 is still read as a letter.
const char16_t R = kReplacement;

// The overlong row holds forms of 2, 3 and 4 bytes, hence nine replacements. F4 8F BF BF is
// U+10FFFF, the last code point, so F4 90 is already out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    ::testing::Values(
        DecodeCase{"Ascii", "print 1\n", u"print 1\n"},
        DecodeCase{"TwoThreeAndFourBytes", "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", u"\u00E9\u3042\U0001F600"},
        DecodeCase{"Limits", "\x7F\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\x7F\u0080\uFFFF\U0010FFFF"},
        DecodeCase{"CutShortBeforeAscii", "\xE2\x82\x41", std::u16string{R, R, u'A'}},
        DecodeCase{"CutShortAtTheEnd", "a\xF0\x9F\x98", std::u16string{u'a', R, R, R}},
        DecodeCase{"LoneContinuation", "\x80x\xBF", std::u16string{R, u'x', R}},
        DecodeCase{"OverlongForms", "\xC0\x80\xE0\x80\xAF\xF0\x8F\xBF\xBF", std::u16string{R, R, R, R, R, R, R, R, R}},
        DecodeCase{"EncodedSurrogate", "\xED\xA0\x80", std::u16string{R, R, R}},
        DecodeCase{"AboveTheLastCodePoint", "\xF4\x90\x80\x80\xF5", std::u16string{R, R, R, R, R}},
        DecodeCase{"InvalidLeadsThenValid", "\xFF\xFE\xC3\xA9", std::u16string{R, R, u'\u00E9'}}),
    [](const auto& info) { return std::string(info.param.name); });

struct EncodeCase {
  const char* name;
  std::u16string units;
  std::string bytes;
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, LoneSurrogatesBecomeReplacements) { EXPECT_EQ(EncodeUtf8(GetParam().units), GetParam().bytes); }

// A high surrogate without a partner must not consume the next unit: in D83D D83D DE00 the first
// is replaced and the second still pairs to U+1F600. The split literals keep "b" and "c" from
// being read as further hex digits of \xBD.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeTest,
    ::testing::Values(EncodeCase{"Plain", u"a\u00E9\u3042", "a\xC3\xA9\xE3\x81\x82"},
                      EncodeCase{"Pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
                      EncodeCase{"LoneHighAtTheEnd", std::u16string{u'a', char16_t(0xD83D)}, "a\xEF\xBF\xBD"},
                      EncodeCase{"HighBeforeAnotherUnit", std::u16string{char16_t(0xD83D), u'b'},
                                 "\xEF\xBF\xBD"
                                 "b"},
                      EncodeCase{"TwoHighsThenLow",
                                 std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
                                 "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
                      EncodeCase{"LoneLow", std::u16string{char16_t(0xDE00), u'c'},
                                 "\xEF\xBF\xBD"
                                 "c"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- file names given on a command line -----------------------------------------------

struct NameCase {
  const char* name;
  std::string bytes;    // as the command line gives them
  std::u16string units; // as the console carries them
};

class NameTest : public ::testing::TestWithParam<NameCase> {};

// Every name decodes to units and FileSystemName gives back the very bytes, so a
// file whose name is in another encoding can still be run, loaded and saved.
TEST_P(NameTest, DecodesAndGivesBackTheSameBytes) {
  EXPECT_EQ(DecodeUtf8Name(GetParam().bytes), GetParam().units);
  EXPECT_EQ(FileSystemName(GetParam().units), GetParam().bytes);
}

// A byte that does not decode becomes the unit 0xDC00 plus its value, so E9 gives DCE9. Encoded
// surrogates must count as undecodable, or ED B3 A9 would give the same DCE9 and the way back
// would be ambiguous.
INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    ::testing::Values(NameCase{"Ascii", "prog.bas", u"prog.bas"},
                      NameCase{"Utf8", "caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80", u"caf\u00E9 \u2603 \U0001F600"},
                      NameCase{"Latin1", "caf\xE9.bas", u"caf\xDCE9.bas"},
                      NameCase{"ACutSequence", "a\xE2\x82", u"a\xDCE2\xDC82"},
                      NameCase{"AnEncodedSurrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
                      NameCase{"Overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
                      NameCase{"EveryHighByteAlone", "\x80\xBF\xF5\xFF", u"\xDC80\xDCBF\xDCF5\xDCFF"}),
    [](const auto& info) { return std::string(info.param.name); });

// A lone surrogate that carries no byte (typed in a program, say) has no bytes
// of its own: it becomes U+FFFD, as before.
TEST(FileSystemNameTest, OtherLoneSurrogatesBecomeReplacement) {
  // D800 is a high surrogate, and DC7F lies just below DC80, the lowest unit that carries a byte.
  EXPECT_EQ(FileSystemName(u"x\xD800y\xDC7F"), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

} // namespace
} // namespace vz::headless
