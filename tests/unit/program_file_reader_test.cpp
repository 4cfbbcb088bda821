// Program files of any bytes: the reader hands out bounded lines whatever the file
// holds, and a load of any file ends without a crash and with a sound program:
// a chain of well-formed line records whose listing tokenizes back to the same
// lines. Crafted files check what each piece of a bad file becomes; seeded random
// files look for anything else.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <random>
#include <thread>

#include "files/program_file.h"
#include "platform/posix_file_system.h"
#include "script_run.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing::ProgramFileBytes;
using testing::ScriptRun;
using testing::TemporaryFolder;
using testing::Utf16Bytes;

// --- the reader --------------------------------------------------------------------

// The reader of the file at `path`, opened as a load opens it; none when it did
// not open.
std::optional<ProgramFileReader> ReaderOf(const fs::path& path) {
  platform::PosixFileSystem files;
  platform::Opened<platform::FileReader> opened = files.OpenToRead(path.string());
  if (!opened.file) return std::nullopt;
  return ProgramFileReader(std::move(opened.file));
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::size_t capacity;              // of the line buffer, terminator included
  std::vector<std::u16string> lines; // each read up to its terminator
};

class ReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTest, HandsOutBoundedLinesAndStopsAtTheEnd) {
  const ReaderCase& c = GetParam();
  TemporaryFolder folder;
  testing::WriteBytes(folder / "f", c.bytes);
  std::optional<ProgramFileReader> reader = ReaderOf(folder / "f");
  ASSERT_TRUE(reader);
  std::vector<char16_t> buffer(c.capacity + 1, u'#'); // one guard unit past the end
  for (const std::u16string& expected : c.lines) {
    ASSERT_TRUE(reader->ReadLine(std::span<char16_t>(buffer.data(), c.capacity)));
    EXPECT_EQ(std::u16string(buffer.data()), expected);
  }
  EXPECT_FALSE(reader->ReadLine(std::span<char16_t>(buffer.data(), c.capacity)));
  EXPECT_FALSE(reader->ReadLine(std::span<char16_t>(buffer.data(), c.capacity)));
  EXPECT_EQ(buffer[c.capacity], u'#') << "the reader wrote past its buffer";
}

std::string Units(std::u16string_view text) { return Utf16Bytes(text); }

std::string Bytes(std::string_view text) { return std::string(text); }

// `count` copies of `text`.
std::string Repeated(std::string_view text, std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += text;
  return bytes;
}

// `size` bytes without a zero byte, then the unit LF, whose high byte is the file's
// only zero byte.
std::string ZeroByteAfter(std::size_t size) { return std::string(size, '\x41') + std::string("\n\0", 2); }

INSTANTIATE_TEST_SUITE_P(
    Utf16, ReaderTest,
    ::testing::Values(
        ReaderCase{"Empty", "", 256, {}}, ReaderCase{"OneLoneZeroByte", Bytes(std::string_view("\0", 1)), 256, {}},
        ReaderCase{"LinesKeepTheirLineFeed", Units(u"ab\r\ncd\n"), 256, {u"ab\r\n", u"cd\n"}},
        ReaderCase{"NoLastLineEnd", Units(u"ab\nc"), 256, {u"ab\n", u"c"}},
        ReaderCase{"AnOddLastByteIsDropped", Units(u"ab") + "c", 256, {u"ab"}},
        ReaderCase{"ALongLineComesInPieces", Units(u"abcdefg\n"), 4, {u"abc", u"def", u"g\n"}},
        ReaderCase{"TheMarkIsDroppedBeforeTheFirstRead", Units(u"\uFEFFabcd"), 4, {u"abc", u"d"}},
        ReaderCase{"OnlyTheFirstMarkIsDropped", Units(u"\uFEFF\uFEFFa\n\uFEFFb"), 256, {u"\uFEFFa\n", u"\uFEFFb"}},
        ReaderCase{"ANulUnitEndsTheTextOfTheLine", Units(std::u16string(u"a\0b\n", 4)), 256, {u"a"}},
        ReaderCase{"AByteTenIsNoLineFeedUnit", Units(u"\u0A41\u000A"), 256, {u"\u0A41\n"}},
        ReaderCase{"WithoutMarkAZeroByteMakesItUtf16", Units(u"10 print 1\r\n"), 256, {u"10 print 1\r\n"}},
        // The zero byte decides wherever it is, also far beyond the first block read.
        ReaderCase{
            "AZeroByteFarInMakesItUtf16", ZeroByteAfter(100000), 1 << 17, {std::u16string(50000, u'\u4141') + u"\n"}},
        ReaderCase{"AnInterpreterLineIsSkipped", Units(u"\uFEFF#!/bin/x\r\n10 end\n"), 256, {u"10 end\n"}},
        ReaderCase{"BlanksBeforeALineNumberStay", Units(u"  10 end\n\t20 end\n"), 256, {u"  10 end\n", u"\t20 end\n"}}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Utf8, ReaderTest,
    ::testing::Values(
        ReaderCase{"LfLineEnds", "10 print 1\n20 end\n", 256, {u"10 print 1\n", u"20 end\n"}},
        ReaderCase{"CrLfLineEnds", "10 print 1\r\n20 end", 256, {u"10 print 1\r\n", u"20 end"}},
        ReaderCase{"TheMarkIsDropped",
                   "\xEF\xBB\xBF"
                   "abcd",
                   4,
                   {u"abc", u"d"}},
        ReaderCase{"TheMarkWinsOverZeroBytes",
                   Bytes(std::string_view("\xEF\xBB\xBF"
                                          "a\0b\n",
                                          7)),
                   256,
                   {u"a"}},
        ReaderCase{
            "CharactersBeyondAscii", "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80\n", 256, {u"\u00E9\u3042\U0001F600\n"}},
        // A pair cut by the end of a read is split as a UTF-16 file's would be.
        ReaderCase{"APairIsSplitLikeAnyUnits", "ab\xF0\x9F\x98\x80", 4, {u"ab\xD83D", u"\xDE00"}},
        ReaderCase{"InvalidBytesReadAsReplacement",
                   "a\xFF\xE2\x82"
                   "b\xC0\xAF\n",
                   256,
                   {u"a\uFFFD\uFFFD\uFFFDb\uFFFD\uFFFD\n"}},
        ReaderCase{"ACutSequenceAtTheEnd", "a\xE3\x81", 256, {u"a\uFFFD\uFFFD"}},
        // 120,000 bytes in lines of six: reads of any power-of-two size from 8 on
        // end inside a character, which must still come out whole.
        ReaderCase{"SequencesCutByReadsComeWhole", Repeated("aa\xE3\x81\x82\n", 20000), 256,
                   std::vector<std::u16string>(20000, u"aa\u3042\n")},
        ReaderCase{"AnInterpreterLineIsSkipped", "#!/usr/bin/env -S voroveze run\n10 end\n", 256, {u"10 end\n"}},
        ReaderCase{"AfterTheMarkToo", "\xEF\xBB\xBF#!x\r\nprint 1", 256, {u"print 1"}},
        ReaderCase{"ALongInterpreterLineIsSkippedWhole", "#!" + std::string(1000, 'x') + "\nend", 256, {u"end"}},
        ReaderCase{"OnlyAtTheStart", " #!x\n#!y\n", 256, {u" #!x\n", u"#!y\n"}},
        ReaderCase{"AnInterpreterLineAlone", "#!x", 256, {}}, ReaderCase{"OneByte", "A", 256, {u"A"}},
        // A listing with its numbers aligned to the right.
        ReaderCase{
            "BlanksBeforeALineNumberAreDropped", "   9 print 1\n\t \t10 end\n", 256, {u"9 print 1\n", u"10 end\n"}},
        ReaderCase{"AfterTheInterpreterLineToo", "#!x\n  10 end\n", 256, {u"10 end\n"}},
        ReaderCase{"BlanksBeforeAnythingElseStay", "  print 1\n  \n 'x\n", 256, {u"  print 1\n", u"  \n", u" 'x\n"}},
        // Not in the second piece of a long line, and not when more blanks come
        // than a line holds.
        ReaderCase{"OnlyAtTheStartOfATextLine", "abc  1\n", 4, {u"abc", u"  1", u"\n"}},
        ReaderCase{"TooManyBlanksStay",
                   std::string(300, ' ') + "10\n",
                   256,
                   {std::u16string(255, u' '), std::u16string(45, u' ') + u"10\n"}},
        // Blanks cut by the end of a read are dropped all the same.
        ReaderCase{"BlanksCutByReads", Repeated("a\n", 8190) + "      10 end\n", 256,
                   [] {
                     std::vector<std::u16string> lines(8190, u"a\n");
                     lines.push_back(u"10 end\n");
                     return lines;
                   }()}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

TEST(ReaderPosition, CountsTextLinesAndKeepsItForEveryPiece) {
  TemporaryFolder folder;
  testing::WriteBytes(folder / "f", "#!x\nabcdef\n\ngh");
  std::optional<ProgramFileReader> reader = ReaderOf(folder / "f");
  ASSERT_TRUE(reader);
  std::array<char16_t, 4> line{};
  std::vector<int> positions;
  while (reader->ReadLine(line)) positions.push_back(reader->LinePosition());
  EXPECT_EQ(positions, (std::vector<int>{2, 2, 2, 3, 4})); // abc, def, LF, LF, gh
}

struct NotUtf8Case {
  const char* name;
  std::string bytes;
  std::size_t capacity;
  std::vector<int> told; // the positions after whose read TakeNotUtf8 said true
};

class ReaderNotUtf8 : public ::testing::TestWithParam<NotUtf8Case> {};

// Bytes that are not UTF-8 are told of once, at the line of the first of them;
// a U+FFFD or a pair the file holds is text, and a UTF-16 file is not judged.
TEST_P(ReaderNotUtf8, TellsOnceOfTheFirstLineWithBytesThatAreNotText) {
  const NotUtf8Case& c = GetParam();
  TemporaryFolder folder;
  testing::WriteBytes(folder / "f", c.bytes);
  std::optional<ProgramFileReader> reader = ReaderOf(folder / "f");
  ASSERT_TRUE(reader);
  std::vector<char16_t> line(c.capacity);
  std::vector<int> told;
  while (reader->ReadLine(line)) {
    if (reader->TakeNotUtf8()) told.push_back(reader->LinePosition());
  }
  EXPECT_EQ(told, c.told);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReaderNotUtf8,
    ::testing::Values(NotUtf8Case{"Latin1", "10 print 1\n20 print \"caf\xE9\"\n30 print \"\xE0\"\n", 256, {2}},
                      NotUtf8Case{"ACutSequenceAtTheEnd", "a\nb\xE3\x81", 256, {2}},
                      NotUtf8Case{"AReplacementCharacterIsText", "a\xEF\xBF\xBD\n", 256, {}},
                      NotUtf8Case{"APairIsText", "\xF0\x9F\x98\x80\n", 256, {}},
                      NotUtf8Case{"APairSplitBetweenPiecesIsText", "ab\xF0\x9F\x98\x80\n", 4, {}},
                      NotUtf8Case{"AfterAPair", "\xF0\x9F\x98\x80\xE9\n", 256, {1}},
                      NotUtf8Case{"InTheSkippedInterpreterLine", "#!\xE9\n10 end\n", 256, {}},
                      NotUtf8Case{"Utf16IsNotJudged", Units(u"\uFEFF\xDC80\xFFFD\n"), 256, {}}),
    [](const ::testing::TestParamInfo<NotUtf8Case>& info) { return std::string(info.param.name); });

TEST(ReaderInterrupt, StopsHandingOutLines) {
  TemporaryFolder folder;
  testing::WriteBytes(folder / "f", "a\nb\nc\n");
  std::optional<ProgramFileReader> reader = ReaderOf(folder / "f");
  ASSERT_TRUE(reader);
  std::atomic<std::uint32_t> interrupt{0};
  reader->WatchInterrupt(&interrupt, 1);
  std::array<char16_t, 16> line{};
  EXPECT_TRUE(reader->ReadLine(line));
  interrupt = 2; // a bit it does not watch
  EXPECT_TRUE(reader->ReadLine(line));
  interrupt = 3;
  EXPECT_FALSE(reader->ReadLine(line));
}

TEST(ReaderOpen, RefusesWhatIsNoReadableFileAndSaysWhy) {
  TemporaryFolder folder;
  // Nothing that is not a regular file: opening a FIFO without a writer would
  // wait, and a device can be read for ever.
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::pair<std::string, std::string> refused[] = {
      {"", "No such file or directory"},
      {(folder / "missing").string(), "No such file or directory"},
      {(folder / "missing" / "f").string(), "No such file or directory"},
      {folder.Path().string(), "Is a directory"},
      {fifo.string(), "Not a regular file"},
      {"/dev/zero", "Not a regular file"},
      {"/dev/null", "Not a regular file"},
  };
  platform::PosixFileSystem files;
  for (const auto& [name, reason] : refused) {
    SCOPED_TRACE(name);
    platform::Opened<platform::FileReader> opened = files.OpenToRead(name);
    EXPECT_EQ(opened.file, nullptr);
    EXPECT_EQ(opened.failure, reason);
  }
}

// --- what a load leaves behind -------------------------------------------------------

std::size_t Count(std::u16string_view text, std::u16string_view piece) {
  std::size_t count = 0;
  for (auto at = text.find(piece); at != std::u16string_view::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// The token bytes that carry meaning: the pad bytes between items are left out,
// so that a line and its relisted form compare equal however their pads fell.
std::vector<std::uint8_t> Meaning(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> items;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b == kTokPad) continue;
    items.push_back(b);
    if (b == kTokEol) break;
    if (b == kTokDecimal || b == kTokHex) {
      for (int k = 1; k <= 2 && i + 1 < bytes.size(); ++k) items.push_back(bytes[++i]);
    } else if (b == kTokString || b == kTokText) {
      while (i + 2 < bytes.size()) {
        const std::uint8_t low = bytes[++i], high = bytes[++i];
        items.push_back(low);
        items.push_back(high);
        if (low == 0 && high == 0) break;
      }
    }
  }
  return items;
}

struct Record {
  std::uint16_t number;
  std::span<const std::uint8_t> tokens; // after the 4-byte header, up to the end mark
};

// Checks the program area's chain of records and returns them in stored order.
std::vector<Record> ProgramRecords(const Interpreter& interpreter) {
  std::vector<Record> records;
  const auto area = interpreter.ProgramArea();
  const std::size_t size = interpreter.ProgramSize();
  EXPECT_GE(size, 2u);
  EXPECT_LT(size, area.size());
  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::uint16_t number = ReadU16(&area[at]);
    if (number == 0) break;
    const std::size_t length = ReadU16(&area[at + 2]);
    if (length < 5 || at + length + 2 > size) {
      ADD_FAILURE() << "a record of length " << length << " at " << at << " does not fit " << size;
      return records;
    }
    EXPECT_LE(number, 32767);
    EXPECT_EQ(area[at + length - 1], kTokEol) << "line " << number;
    records.push_back({number, area.subspan(at + 4, length - 4)});
    at += length;
  }
  EXPECT_EQ(at + 2, size) << "the end mark is not where the program size says";
  return records;
}

std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  while (!text.empty()) {
    const auto end = text.find(u"\r\n");
    lines.emplace_back(text.substr(0, end));
    if (end == std::u16string_view::npos) break;
    text.remove_prefix(end + 2);
  }
  return lines;
}

// The program is sound: every record well formed, and every listed line tokenizes
// back to the number and the items of the record it came from.
void ExpectSoundProgram(ScriptRun& run) {
  const std::vector<Record> records = ProgramRecords(*run.interpreter);
  const std::vector<std::u16string> lines = SplitLines(run.Listing());
  ASSERT_EQ(lines.size(), records.size());
  std::vector<std::vector<std::uint8_t>> stored;
  for (const Record& record : records) stored.push_back(Meaning(record.tokens));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_TRUE(run.interpreter->Tokenize(lines[i], true)) << "listed line " << i << " is rejected";
    const auto tokens = run.interpreter->TokenLine();
    ASSERT_EQ(tokens[1], kTokDecimal) << "listed line " << i;
    EXPECT_EQ(ReadU16(&tokens[2]), records[i].number);
    EXPECT_EQ(Meaning(tokens.subspan(4)), stored[i]) << "line " << records[i].number << " lists differently";
  }
}

class BadFile : public ::testing::Test {
protected:
  // Loads and runs a file of these bytes; the run must end by itself.
  void Load(const std::string& bytes) {
    testing::WriteBytes(file, bytes);
    status = run.Run(file);
    ASSERT_NE(status, -1) << "the run did not end";
  }

  TemporaryFolder folder;
  const fs::path file = folder / "bad.qm";
  ScriptRun run;
  int status = -2;
};

TEST_F(BadFile, AnOddLastByteIsDroppedAndTheLinesBeforeItLoad) {
  Load(ProgramFileBytes({u"10 print 1"}) + Utf16Bytes(u"20 print 2") + "\x0A");
  EXPECT_EQ(run.Listing(), u"10 print 1\r\n20 print 2\r\n");
  EXPECT_EQ(run.Printed(), u"1\n2\n");
  EXPECT_EQ(status, 0);
}

TEST_F(BadFile, AFileWithoutLineEndsIsOneLine) {
  Load(Utf16Bytes(u"10 print 7"));
  EXPECT_EQ(run.Listing(), u"10 print 7\r\n");
  EXPECT_EQ(run.Printed(), u"7\n");
}

TEST_F(BadFile, ANulUnitEndsTheTextOfItsLine) {
  Load(ProgramFileBytes({std::u16string(u"10 print 1\0:print 9", 19),
                         std::u16string(u"\0"
                                        u"20 print 9",
                                        11),
                         std::u16string(u"30 print \"a\0b\"", 14), u"40 print 4"}));
  EXPECT_EQ(run.Listing(), u"10 print 1\r\n40 print 4\r\n");
  EXPECT_EQ(run.Printed(), u"Syntax Error in 0\a\n30 print \"a\n1\n4\n");
}

TEST_F(BadFile, LoneSurrogatesAreKeptInTextAndRejectedElsewhere) {
  Load(ProgramFileBytes({u"10 rem \xD800", u"20 print \"\xDC00\xD800\"", u"30 print 5\xDC00", u"\xD83D"}));
  EXPECT_EQ(run.Listing(), u"10 rem \xD800\r\n20 print \"\xDC00\xD800\"\r\n");
  EXPECT_EQ(run.Printed(), u"Syntax Error in 0\a\n30 print 5\xDC00\nSyntax Error in 0\a\n\xD83D\n\xDC00\xD800\n");
  ExpectSoundProgram(run);
}

TEST_F(BadFile, OneMebibyteOnOneLineBecomesOneMessagePerPiece) {
  // The first read takes "10 rem " and 248 letters (the byte-order mark is none
  // of them); every later piece of at most 255 letters is a direct line that
  // does not tokenize.
  constexpr std::size_t kUnits = 1 << 19; // 1 MiB of UTF-16
  const std::u16string head = u"10 rem ";
  Load(ProgramFileBytes({head + std::u16string(kUnits - 1 - head.size(), u'a')}));
  const std::size_t rest = kUnits - 1 - 255;
  EXPECT_EQ(Count(run.Printed(), u"Syntax Error in 0\a\n"), (rest + 254) / 255);
  EXPECT_EQ(run.Listing(), head + std::u16string(248, u'a') + u"\r\n");
  EXPECT_EQ(status, 1) << "rejected lines stop nothing, but the run reports them";
}

TEST_F(BadFile, AProgramTooLargeStopsTheLoadWithTheLinesThatFit) {
  std::vector<std::u16string> lines;
  for (int n = 1; n <= 200; ++n) {
    lines.push_back(vz::DecodeUtf8(std::to_string(n) + " rem ") + std::u16string(200, u'x'));
  }
  lines.push_back(u"print \"never\"");
  Load(ProgramFileBytes(lines));
  EXPECT_EQ(run.Printed(), u"Out of memory in 0\a\n");
  EXPECT_EQ(status, 1);
  const std::vector<std::u16string> listed = SplitLines(run.Listing());
  ASSERT_GT(listed.size(), 0u);
  ASSERT_LT(listed.size(), 200u);
  EXPECT_TRUE(std::equal(listed.begin(), listed.end(), lines.begin())) << "the lines kept are not the first ones";
  const std::size_t nextLength = run.interpreter->ProgramArea().size() - run.interpreter->ProgramSize();
  EXPECT_LT(nextLength, 2u * 200 + 16) << "the next line would have fitted";
  ExpectSoundProgram(run);
}

TEST_F(BadFile, LineEndsAndMarksAloneChangeNothing) {
  Load(Utf16Bytes(u"\n\n\r\n\r\r\uFEFF\uFEFF\n \t\n\u3000\n"));
  EXPECT_EQ(run.Listing(), u"");
  EXPECT_EQ(run.Printed(), u"");
  EXPECT_EQ(status, 0);
}

TEST_F(BadFile, ABreakStopsTheReadingOfAHugeFile) {
  // Half a million lines that do not tokenize: reading them all takes far longer
  // than the break takes to arrive.
  constexpr int kLines = 500000;
  std::string text;
  for (int i = 0; i < kLines; ++i) text += "\xC3\xA9\n";
  testing::WriteBytes(file, text);
  std::thread breaker([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    RequestBreak(run.interpreter->Attention());
  });
  status = run.Run(file);
  breaker.join();
  const std::u16string& printed = run.Printed();
  const std::u16string breakMessage = u"Break in 0\a\n";
  ASSERT_GE(printed.size(), breakMessage.size());
  EXPECT_EQ(printed.substr(printed.size() - breakMessage.size()), breakMessage);
  EXPECT_LT(Count(printed, u"Syntax Error"), std::size_t{kLines}) << "the whole file was read";
  EXPECT_EQ(status, 1);
}

TEST_F(BadFile, AFolderIsAFileThatCannotBeLoaded) {
  const fs::path name = folder / "sub.qm";
  fs::create_directory(name);
  status = run.Run(name);
  EXPECT_EQ(run.Printed(), u"File Not Found or Load Error in 0\a\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(run.interpreter->CurrentFileName(), u"") << "a file that does not open names nothing";
  EXPECT_EQ(run.interpreter->ProgramSize(), 2);
}

// --- seeded random files ----------------------------------------------------------------

// Pieces that the tokenizer and the reader treat specially. No piece can form a
// jump, a loop or a wait, so a loaded program always runs to its end quickly.
// U+FEFF between two constants and a zero before x or xor are there because their
// listings must not join with what follows ("1", U+FEFF, "2" is no 12; "00x" is no
// hexadecimal constant).
const std::u16string kPieces[] = {
    u"1",
    u"7",
    u"10",
    u"20",
    u"32767",
    u"65535",
    u"0x",
    u"0xFFFF",
    u" ",
    u"\t",
    u"\uFEFF",
    u"00x",
    u"0XOR",
    u"00xor",
    u"a",
    u"Z",
    u"=",
    u"+",
    u"/",
    u":",
    u"'",
    u"\"",
    u"rem",
    u"print",
    u"input",
    u"\n",
    u"\r",
    u"\r\n",
    std::u16string(1, u'\0'),
    u"\xD800",
    u"\xDC00",
    u"\uFF11",
    u"\u3000",
    u"\uFFFF",
    u"\u00E9",
    u"%s",
    u"%d",
    u"@(",
    u")",
};

// Any bytes, or lines of pieces that mostly begin with a line number.
std::string RandomBytes(std::mt19937& random) {
  std::string bytes;
  const std::size_t length = random() % 3000;
  if (random() % 3 == 0) {
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>(random()));
    return bytes;
  }
  std::u16string text;
  while (text.size() < length) {
    if (random() % 8 == 0) text += u"\uFEFF";
    if (random() % 4 != 0) text += vz::DecodeUtf8(std::to_string(random() % 40000) + " ");
    for (int pieces = static_cast<int>(random() % 12); pieces > 0; --pieces) {
      text += kPieces[random() % std::size(kPieces)];
    }
    text += random() % 2 == 0 ? u"\r\n" : u"\n";
  }
  bytes = Utf16Bytes(text);
  if (random() % 4 == 0) bytes.push_back(static_cast<char>(random())); // an odd length
  return bytes;
}

TEST(RandomFiles, LoadWithoutHarmAndLeaveASoundProgram) {
  std::mt19937 random(20261220);
  TemporaryFolder folder;
  const fs::path file = folder / "random.qm";
  for (int i = 0; i < 400; ++i) {
    const std::string bytes = RandomBytes(random);
    testing::WriteBytes(file, bytes);
    ScriptRun run;
    const int status = run.Run(file);
    SCOPED_TRACE("file " + std::to_string(i) + " of " + std::to_string(bytes.size()) + " bytes");
    ASSERT_TRUE(status == 0 || status == 1) << "status " << status;
    ExpectSoundProgram(run);
    if (::testing::Test::HasFailure()) {
      testing::WriteBytes(fs::temp_directory_path() / "vz-failing-load.qm", bytes);
      FAIL() << "the file is kept in " << (fs::temp_directory_path() / "vz-failing-load.qm");
    }
  }
}

} // namespace
} // namespace vz
