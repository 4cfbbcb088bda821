/*
 * Checks that a stream of input bytes becomes the same key presses however the bytes are split
 * into reads. A source hands out pieces of a chosen size, the key stream decodes them into
 * characters and cursor keys, and the presses are written out as text for comparison. Further
 * tests cover units supplied ahead of the source, the moment at which the source is read and
 * flushed for, and the virtual key codes.
 */
#include "headless/key_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/line_editor.h"

namespace vz::headless {
namespace {

// Input that arrives a few bytes per read, as from a pipe or a terminal.
class PieceSource final : public ByteSource {
public:
  PieceSource(std::string bytes, std::size_t pieceSize) : bytes_(std::move(bytes)), pieceSize_(pieceSize) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    ++reads;
    // The smallest limit wins: the piece size, the room in the buffer or the bytes left. Once all
    // bytes are handed out the result is 0.
    const std::size_t n = std::min({pieceSize_, buffer.size(), bytes_.size() - next_});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(next_), n, buffer.begin());
    next_ += n;
    return n;
  }
  int reads = 0;

private:
  std::string bytes_;
  std::size_t pieceSize_;
  std::size_t next_ = 0;
};

// Key presses written as text: a character as itself, a cursor key as <37>..<40>,
std::u16string Describe(KeyStream& keys) {
  std::u16string text;
  while (auto press = keys.Next()) {
    if (press->type == KeyPress::Type::Cursor) {
      text.push_back(u'<');
      // Two digits are enough for the cursor codes: 37 gives 3 and 7.
      text.push_back(static_cast<char16_t>(u'0' + press->virtualKey / 10));
      text.push_back(static_cast<char16_t>(u'0' + press->virtualKey % 10));
      text.push_back(u'>');
    } else {
      text.push_back(press->unit);
    }
  }
  return text;
}

struct StreamCase {
  const char* name;
  std::string input;
  std::u16string presses;
};

class KeyStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(KeyStreamTest, TheSameKeysWhateverTheReadSizes) {
  // Sizes 1 to 3 split escape sequences, CR LF pairs and four-byte characters across reads, and
  // 4096 delivers each input whole. The source is used up by a run, so every size needs a new one.
  for (std::size_t pieceSize : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}}) {
    PieceSource source(GetParam().input, pieceSize);
    KeyStream keys(source);
    EXPECT_EQ(Describe(keys), GetParam().presses) << "pieces of " << pieceSize;
  }
}

// A line feed becomes CR and a CR directly before it is dropped, so CR CR LF gives two CRs. Escape
// sequences that are not cursor keys come through unit by unit, even when the input ends inside
// one. The bytes E2 82 lack their third byte and give one replacement each, with the A after them
// kept; F0 9F 98 80 is U+1F600 and gives a surrogate pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyStreamTest,
    ::testing::Values(StreamCase{"LineFeedIsEnter", "ab\n", u"ab\r"},
                      StreamCase{"CrBeforeLfDropped", "a\r\nb\r\r\n", u"a\rb\r\r"},
                      StreamCase{"LoneCrStays", "a\rb", u"a\rb"},
                      StreamCase{"CursorSequences", "\x1b[A\x1b[B\x1b[C\x1b[D", u"<38><40><39><37>"},
                      StreamCase{"LoneEscapes", "\x1b\x1bx\x1b[E\x1b[", u"\x1b\x1bx\x1b[E\x1b["},
                      StreamCase{"EscapeBeforeASequence", "\x1b\x1b[Dq", u"\x1b<37>q"},
                      StreamCase{"CancelAndOtherControls", "\x03\t\b\x7f", u"\x03\t\b\x7f"},
                      StreamCase{"DecodedUnits", "\xE2\x82\x41\xF0\x9F\x98\x80",
                                 std::u16string{kReplacement, kReplacement, u'A', char16_t(0xD83D), char16_t(0xDE00)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyStream, UnitsGivenFirstComeFirstAndAreMarkedScripted) {
  PieceSource source("x\n", 4096);
  KeyStream keys(source, u"run \"a\"\n");
  // Line feeds in the supplied units become CR just as those from the source do; only the flag on
  // each press tells the two apart.
  std::u16string scripted, typed;
  while (auto press = keys.Next()) (press->scripted ? scripted : typed).push_back(press->unit);
  EXPECT_EQ(scripted, u"run \"a\"\r");
  EXPECT_EQ(typed, u"x\r");
}

TEST(KeyStream, ReadsOnlyWhenAKeyIsWanted) {
  PieceSource source("ab\ncd\n", 3);
  int flushes = 0;
  KeyStream keys(source, {}, [&flushes] { ++flushes; });
  EXPECT_EQ(source.reads, 0);
  ASSERT_TRUE(keys.Next());
  EXPECT_EQ(source.reads, 1);
  EXPECT_EQ(flushes, 1); // the output is flushed before each read that may block
  keys.Next();
  // The first read brought "ab\n", so this third key, Enter, must come without looking ahead to
  // another read, which could block.
  keys.Next();
  EXPECT_EQ(source.reads, 1);
}

TEST(KeyStream, VirtualKeyCodes) {
  EXPECT_EQ(VirtualKeyOf(u'a'), 65);
  EXPECT_EQ(VirtualKeyOf(u'z'), 90);
  EXPECT_EQ(VirtualKeyOf(u'Q'), 81);
  EXPECT_EQ(VirtualKeyOf(u'7'), 55);
  EXPECT_EQ(VirtualKeyOf(u'\r'), 13);
  // Letters give the code of their capital; a unit that is neither letter nor digit keeps its own
  // value.
  EXPECT_EQ(VirtualKeyOf(u'{'), u'{');
  EXPECT_EQ(VirtualKeyOf(u'\u3042'), 0x3042);
}

} // namespace
} // namespace vz::headless
