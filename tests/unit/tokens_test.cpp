// The token bytes that the tokenizer writes for source lines, the alignment rule
// every reader relies on, the keyword table's match order, and the line-end
// scanner that steps over operands whole.
#include "interp/interpreter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/graphics_plane.h"
#include "console/screen.h"
#include "control/input_channel.h"
#include "control/ui_port.h"
#include "interp/tokens.h"
#include "platform/posix_file_system.h"
#include "platform/system_services.h"
#include "tests/support/fakes.h"

namespace vz {
namespace {

// An interpreter after start-up, with its console output recorded.
struct Machine {
  testing::RecordingSurface surface;
  Screen screen{surface};
  GraphicsPlane plane{screen};
  NullUiPort ui;
  InputChannel channel{ui};
  platform::SystemServices services;
  platform::PosixFileSystem files;
  Interpreter interpreter{screen, plane, channel, services, files};

  Machine() {
    interpreter.StartUp();
    surface.Reset();
  }

  // The token line now in the buffer, up to and including its end mark.
  std::vector<std::uint8_t> TokenBytes() const {
    const auto line = interpreter.TokenLine();
    const std::uint8_t* end = SkipToEndOfLine(line.data(), line.data() + line.size());
    return {line.data(), end + 1};
  }
};

std::vector<std::uint8_t> Hex(const char* text) {
  std::vector<std::uint8_t> bytes;
  std::istringstream in(text);
  for (unsigned value; in >> std::hex >> value;) bytes.push_back(static_cast<std::uint8_t>(value));
  return bytes;
}

std::string Show(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  static const char kDigits[] = "0123456789ABCDEF";
  for (std::uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F)
      out += static_cast<char>(unit);
    else
      out += "\\u" + std::to_string(unit);
  }
  return out;
}

class TokensTest : public ::testing::Test {
protected:
  std::unique_ptr<Machine> machine = std::make_unique<Machine>();
  Interpreter& interpreter = machine->interpreter;
};

struct TokenCase {
  std::u16string_view source;
  const char* bytes;
};

TEST_F(TokensTest, SourceLinesGiveTheirTokenBytes) {
  static const TokenCase kCases[] = {
      // The format's own examples.
      {u"", "FF 0D"},
      {u"print", "81 0D"},
      {u"print 1", "81 20 FF 01 01 00 FF 0D"},
      {u"10 print \"A\"", "FF 01 0A 00 20 81 20 03 41 00 00 00 FF 0D"},
      {u"a=0x1F'x", "61 3D FF 02 1F 00 27 04 78 00 00 00 FF 0D"},
      // Blanks stay; the cancel code, CR and LF end the line at once.
      {u"   ", "20 20 20 0D"},
      {u"\t", "09 0D"},
      {u"\u0003", "FF 0D"},
      {u"\u0003print 1", "FF 0D"},
      {u"print\r\u0001\"ab", "81 0D"}, // nothing after the line end is looked at
      {u"print\n\u0001\"ab", "81 0D"},
      // Constants: the limit, hexadecimal wrap, and what is not hexadecimal.
      {u"32767", "FF 01 FF 7F FF 0D"},
      {u"007", "FF 01 07 00 FF 0D"},
      {u"13", "FF 01 0D 00 FF 0D"},
      {u"255", "FF 01 FF 00 FF 0D"},
      {u"0x8000", "FF 02 00 80 FF 0D"},
      {u"0x12345", "FF 02 45 23 FF 0D"},
      {u"0x", "FF 02 00 00 FF 0D"},
      {u"0xfF", "FF 02 FF 00 FF 0D"},
      {u"0X1F", "FF 01 00 00 58 01 01 00 46 0D"},
      {u"1 2", "FF 01 01 00 20 01 02 00 FF 0D"},
      // Keywords: case-blind prefixes; orient is tried before or.
      {u"PRINT", "81 0D"},
      {u"Print", "81 0D"},
      {u"ORIENT", "9A 0D"},
      {u"Orient", "9A 0D"},
      {u"or", "B1 0D"},
      {u"orx", "B1 78 FF 0D"},
      {u"tron", "98 0D"},
      {u"troff", "99 0D"},
      {u"printa", "81 61 FF 0D"},
      {u"goto10", "84 01 0A 00 FF 0D"},
      {u"remark", "8B 04 61 00 72 00 6B 00 00 00 FF 0D"},
      {u"A", "41 0D"},
      {u"a", "61 0D"},
      {u"A b", "41 20 62 0D"},
      // A line number is only a first constant: a blank before it makes a direct line.
      {u" 10 print", "20 01 0A 00 20 81 FF 0D"},
      // The byte-order mark is a pad, so a file's first line keeps its layout.
      {u"\uFEFF10 print 1\r", "FF 01 0A 00 20 81 20 01 01 00 FF 0D"},
      {u"\uFEFF", "FF 0D"},
      // Strings and comments keep every unit, CR and low byte 0x0D included.
      {u"print \"a\rb\"", "81 20 FF 03 61 00 0D 00 62 00 00 00 FF 0D"},
      {u"\"\u0D0D\"", "FF 03 0D 0D 00 00 FF 0D"},
      {u"\"\"", "FF 03 00 00 FF 0D"},
      {u"\"\u3042\"", "FF 03 42 30 00 00 FF 0D"},
      {u"\"\xD800\"", "FF 03 00 D8 00 00 FF 0D"},
      {u"'a\n\u0003", "27 04 61 00 0A 00 03 00 00 00 FF 0D"},
      {u"rem a\rb", "8B 04 20 00 61 00 00 00 FF 0D"},
      {u"rem", "8B 04 00 00 FF 0D"},
      {u"x'c", "78 27 FF 04 63 00 00 00 FF 0D"},
      {u"x 'c", "78 20 27 04 63 00 00 00 FF 0D"},
      // Full-width forms read as ASCII outside strings, the look-ahead included.
      {u"\uFF50\uFF52\uFF49\uFF4E\uFF54\u3000\uFF11", "81 20 FF 01 01 00 FF 0D"},
      {u"\uFF10\uFF58\uFF11", "FF 02 01 00 FF 0D"},
      {u"p\uFF52int", "81 0D"},
      {u"\uFF02\uFF41\"", "FF 03 41 FF 00 00 FF 0D"},
      {u"\uFF07\uFF58", "27 04 58 FF 00 00 FF 0D"},
  };
  for (const TokenCase& c : kCases) {
    SCOPED_TRACE(Narrow(c.source));
    ASSERT_TRUE(interpreter.Tokenize(c.source, false));
    EXPECT_EQ(Show(machine->TokenBytes()), Show(Hex(c.bytes)));
  }
  EXPECT_EQ(machine->surface.printedText, u"") << "an accepted line prints nothing";
}

TEST_F(TokensTest, RejectedLinesReportOnceWithTheSourceUnlessSilent) {
  static const std::u16string_view kRejected[] = {
      u"print 1\u0001",        u"\u001F",       u"a=1\u001B", u"32768",    u"70000",       u"99999999999",
      u"print 32768+1",        u"ab",           u"gotoxy",    u"hello",    u"print \"abc", u"\"",
      u"print \uFF02ab\uFF02", u"print \u00E9", u"1\u3042",   u"a=\xD800", u"\uFFFD",      u"\uFF41\uFF42",
      u"print 100%d ab",
  };
  for (std::u16string_view source : kRejected) {
    SCOPED_TRACE(Narrow(source));
    EXPECT_FALSE(interpreter.Tokenize(source, true));
  }
  EXPECT_EQ(machine->surface.printedText, u"");
  EXPECT_FALSE(interpreter.StopFlag()) << "the silent mode leaves the flags alone";

  for (std::u16string_view source : kRejected) {
    SCOPED_TRACE(Narrow(source));
    machine->surface.Reset();
    EXPECT_FALSE(interpreter.Tokenize(source, false));
    EXPECT_EQ(machine->surface.printedText, u"Syntax Error in 0\a\n" + std::u16string(source) + u"\n");
    EXPECT_TRUE(interpreter.StopFlag());
  }
}

TEST_F(TokensTest, EveryKeywordTokenizesToItsOwnToken) {
  int keywords = 0;
  for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
    for (const KeywordEntry& entry : KeywordsFor(letter)) {
      SCOPED_TRACE(Narrow(entry.text));
      ++keywords;
      EXPECT_EQ(entry.text.front(), letter);
      EXPECT_EQ(KeywordText(entry.token), entry.text);
      // Followed by a blank so that rem's comment does not hide anything.
      ASSERT_TRUE(interpreter.Tokenize(std::u16string(entry.text) + u" ", false));
      EXPECT_EQ(machine->TokenBytes().front(), entry.token);
    }
  }
  EXPECT_EQ(keywords, 51);
  for (char16_t letter : std::u16string_view(u"hjquvyz")) EXPECT_TRUE(KeywordsFor(letter).empty());
}

// Walks a token line item by item the way the readers do; fails on a marker or an
// end mark at an even offset.
void ExpectAligned(const std::vector<std::uint8_t>& bytes) {
  ASSERT_EQ(bytes.size() % 2, 0u);
  ASSERT_EQ(bytes.back(), kTokEol);
  std::size_t i = 0;
  while (bytes[i] != kTokEol) {
    const std::uint8_t b = bytes[i];
    if (b >= kTokDecimal && b <= kTokText) {
      ASSERT_EQ(i % 2, 1u) << "marker at offset " << i << " of " << Show(bytes);
      if (b <= kTokHex) {
        i += 3;
      } else {
        i += 1;
        while (bytes[i] != 0 || bytes[i + 1] != 0) i += 2;
        i += 2;
      }
    } else {
      ++i;
    }
    ASSERT_LT(i, bytes.size());
  }
  EXPECT_EQ(i, bytes.size() - 1) << "the end mark is the last byte";
}

TEST_F(TokensTest, ArbitraryLinesKeepTheAlignmentRule) {
  static const std::u16string_view kPieces[] = {
      u"1", u"23", u"0x1", u"\"", u"\"\"", u"\"ab\"", u"'x",     u"rem y",  u"print",  u"a",  u"B",
      u" ", u"\t", u":",   u"(",  u"+",    u"@",      u"\uFEFF", u"\uFF11", u"\u3000", u"or", u"13",
  };
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> count(0, 40);
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::u16string source;
    for (int n = count(random); n > 0 && source.size() < 250; --n) source += kPieces[pick(random)];
    if (!interpreter.Tokenize(source, true)) continue;
    ++accepted;
    SCOPED_TRACE(Narrow(source));
    ExpectAligned(machine->TokenBytes());
  }
  EXPECT_GT(accepted, 1000);
}

TEST_F(TokensTest, TheLongestTokenLinesFitTheBuffer) {
  // Runs of one-digit constants, empty strings and comment text are the worst cases.
  const std::u16string kWorst[] = {
      [] {
        std::u16string s;
        while (s.size() < 254) s += u"1:";
        return s + u"1";
      }(),
      [] {
        std::u16string s;
        while (s.size() < 254) s += u"1 ";
        return s + u"1";
      }(),
      [] {
        std::u16string s;
        while (s.size() < 254) s += u"\"\"";
        return s + u" ";
      }(),
      u"'" + std::u16string(254, u'x'),
      std::u16string(255, u'\uFEFF'),
  };
  for (const std::u16string& source : kWorst) {
    ASSERT_EQ(source.size(), 255u);
    SCOPED_TRACE(Narrow(source.substr(0, 12)));
    ASSERT_TRUE(interpreter.Tokenize(source, false));
    const auto bytes = machine->TokenBytes();
    EXPECT_LE(bytes.size(), static_cast<std::size_t>(kTokenLineSize));
    ExpectAligned(bytes);
  }
}

TEST(SkipToEndOfLineTest, StepsOverOperandsWholeAndStaysInsideItsLimit) {
  struct Case {
    const char* bytes;
    std::size_t endOffset;
  };
  static const Case kCases[] = {
      {"FF 01 0D 00 FF 0D", 5},             // a constant 13 is no end mark
      {"FF 02 FF 0D FF 0D", 5},             // nor 0x0DFF
      {"FF 01 FF 00 FF 0D", 5},             // 255 is no pad to step over byte-wise
      {"FF 03 0D 00 0D 0D 00 00 FF 0D", 9}, // a string of CR and U+0D0D
      {"27 04 0D FF 00 00 FF 0D", 7},       // comment text
      {"20 00 FF 0D", 3},                   // a 0 byte outside operands is one byte
      {"81 0D 0D", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bytes);
    const auto bytes = Hex(c.bytes);
    const std::uint8_t* end = SkipToEndOfLine(bytes.data(), bytes.data() + bytes.size());
    EXPECT_EQ(static_cast<std::size_t>(end - bytes.data()), c.endOffset);
  }
  // Without an end mark, or with an operand cut off by the limit, it stops at the
  // limit's last byte and reads nothing beyond it.
  for (const char* cut : {"81 20 20", "FF 03 41 00 42", "FF 01 0D", "FF 02"}) {
    SCOPED_TRACE(cut);
    const auto bytes = Hex(cut);
    const std::uint8_t* end = SkipToEndOfLine(bytes.data(), bytes.data() + bytes.size());
    EXPECT_EQ(end, bytes.data() + bytes.size() - 1);
  }
}

} // namespace
} // namespace vz
