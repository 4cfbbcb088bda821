// The program store: LineRecords in the 49152-byte program area, the edits that
// insert, replace and delete them, the memory limit, the load order kept by
// AppendLine, and the array that lives behind the program.
#include "interp/interpreter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

struct Machine {
  testing::RecordingSurface surface;
  Screen screen{surface};
  GraphicsPlane plane{screen};
  testing::RecordingUi ui;
  InputChannel channel{ui};
  platform::SystemServices services;
  platform::PosixFileSystem files;
  Interpreter interpreter{screen, plane, channel, services, files};

  Machine() {
    interpreter.StartUp();
    surface.Reset();
  }

  // Tokenizes a numbered line and hands it to StoreLine (or AppendLine), as the
  // console's line loop does.
  void Store(std::u16string_view line) {
    ASSERT_TRUE(interpreter.Tokenize(line, false));
    ASSERT_EQ(interpreter.TokenLine()[0], kTokPad);
    ASSERT_EQ(interpreter.TokenLine()[1], kTokDecimal);
    interpreter.StoreLine();
  }
  void Append(std::u16string_view line) {
    ASSERT_TRUE(interpreter.Tokenize(line, false));
    interpreter.AppendLine();
  }

  // Runs the console loop on its own thread, answers its line requests with
  // `lines` and returns what it printed.
  std::u16string Console(const std::vector<std::u16string>& lines) {
    surface.Reset();
    std::thread driver([this] { interpreter.DriverLoop(); });
    int request = 1;
    for (const std::u16string& line : lines) {
      ui.WaitForRequests(request++);
      auto& buffer = channel.Buffer();
      buffer.fill(0);
      std::copy(line.begin(), line.end(), buffer.begin());
      channel.AnswerInput();
    }
    ui.WaitForRequests(request);
    interpreter.RequestQuit();
    channel.Release();
    driver.join();
    return surface.printedText;
  }
};

struct Record {
  std::uint16_t number;
  std::vector<std::uint8_t> tokens; // the bytes after the 4-byte header
  friend bool operator==(const Record&, const Record&) = default;
};

std::ostream& operator<<(std::ostream& out, const Record& record) {
  out << record.number << ":";
  for (std::uint8_t b : record.tokens) out << ' ' << std::hex << int(b) << std::dec;
  return out;
}

// The program area's records, read by their length fields; checks on the way that
// each record ends in its end mark and that the end mark closes the program.
std::vector<Record> Records(const Interpreter& interpreter) {
  const auto area = interpreter.ProgramArea();
  std::vector<Record> records;
  std::size_t at = 0;
  while (ReadU16(&area[at]) != 0) {
    const std::uint16_t length = ReadU16(&area[at + 2]);
    EXPECT_EQ(length % 2, 0);
    EXPECT_EQ(area[at + length - 1], kTokEol) << "record at " << at;
    EXPECT_EQ(SkipToEndOfLine(&area[at + 4], area.data() + area.size()), &area[at + length - 1]);
    records.push_back({ReadU16(&area[at]), {&area[at + 4], &area[at + length]}});
    at += length;
    if (at + 2 > area.size()) break;
  }
  EXPECT_EQ(at + 2, interpreter.ProgramSize()) << "ProgramSize counts the records and the end mark";
  return records;
}

// What a numbered line becomes as a record: its token line without the pad, the
// marker and the number.
Record RecordOf(std::u16string_view line) {
  auto machine = std::make_unique<Machine>();
  EXPECT_TRUE(machine->interpreter.Tokenize(line, false));
  const auto token = machine->interpreter.TokenLine();
  const std::uint8_t* end = SkipToEndOfLine(token.data(), token.data() + token.size());
  return {ReadU16(token.data() + 2), {token.data() + 4, end + 1}};
}

std::vector<Record> RecordsOf(const std::vector<std::u16string>& lines) {
  std::vector<Record> records;
  for (const auto& line : lines) records.push_back(RecordOf(line));
  return records;
}

std::vector<std::uint8_t> AreaBytes(const Interpreter& interpreter, std::size_t count) {
  const auto area = interpreter.ProgramArea();
  return {area.begin(), area.begin() + static_cast<std::ptrdiff_t>(count)};
}

class ProgramStoreTest : public ::testing::Test {
protected:
  std::unique_ptr<Machine> machine = std::make_unique<Machine>();
  Interpreter& interpreter = machine->interpreter;
};

TEST_F(ProgramStoreTest, AnEmptyProgramIsTheEndMarkAlone) {
  EXPECT_EQ(interpreter.ProgramSize(), 2);
  EXPECT_EQ(AreaBytes(interpreter, 2), (std::vector<std::uint8_t>{0, 0}));
  machine->Store(u"10 end");
  interpreter.NewProgram();
  EXPECT_EQ(interpreter.ProgramSize(), 2);
  EXPECT_EQ(ReadU16(interpreter.ProgramArea().data()), 0);
}

TEST_F(ProgramStoreTest, ARecordTakesThePlaceOfTheTokenLinesFirstFourBytes) {
  machine->Store(u"10 print \"A\"");
  EXPECT_EQ(interpreter.ProgramSize(), 16);
  EXPECT_EQ(AreaBytes(interpreter, 16), (std::vector<std::uint8_t>{0x0A, 0x00, 0x0E, 0x00, 0x20, 0x81, 0x20, 0x03, 0x41,
                                                                   0x00, 0x00, 0x00, 0xFF, 0x0D, 0x00, 0x00}));
  // Inserted before line 10. After the number the offsets' parity decides the
  // pads: this hexadecimal marker already stands at an odd offset.
  machine->Store(u"5 a=0x1F'x");
  EXPECT_EQ(AreaBytes(interpreter, 20),
            (std::vector<std::uint8_t>{0x05, 0x00, 0x12, 0x00, 0x20, 0x61, 0x3D, 0x02, 0x1F, 0x00,
                                       0x27, 0x04, 0x78, 0x00, 0x00, 0x00, 0xFF, 0x0D, 0x0A, 0x00}));
  EXPECT_EQ(interpreter.ProgramSize(), 34);
}

struct EditCase {
  const char* name;
  std::vector<std::u16string> typed;
  std::vector<std::u16string> program; // the lines stored afterwards, in order
  std::u16string printed;              // the messages of the edits
};

TEST_F(ProgramStoreTest, NumberedLinesAreInsertedReplacedAndDeleted) {
  const std::vector<EditCase> kCases = {
      {"sorted in", {u"20 B=2", u"10 A=1", u"30 C=3", u"15 D=4"}, {u"10 A=1", u"15 D=4", u"20 B=2", u"30 C=3"}, u""},
      {"the highest and lowest numbers", {u"32767 end", u"1 end"}, {u"1 end", u"32767 end"}, u""},
      {"replaced by a longer line",
       {u"10 A=1", u"20 B=2", u"30 C=3", u"20 print \"a longer line\""},
       {u"10 A=1", u"20 print \"a longer line\"", u"30 C=3"},
       u""},
      {"replaced by a shorter line",
       {u"10 A=1", u"20 print \"a longer line\"", u"30 C=3", u"20 ?"},
       {u"10 A=1", u"20 ?", u"30 C=3"},
       u""},
      {"deleted by its number alone", {u"10 A=1", u"20 B=2", u"30 C=3", u"20"}, {u"10 A=1", u"30 C=3"}, u""},
      {"deleted by blanks and tabs", {u"10 A=1", u"20 B=2", u"10 \t \t"}, {u"20 B=2"}, u""},
      {"deleting the last line", {u"10 A=1", u"20 B=2", u"20"}, {u"10 A=1"}, u""},
      {"stored below a deleted last line",
       {u"10 A=1", u"20 B=2", u"30 C=3", u"30", u"25 D=4", u"22 E=5", u"40 F=6"},
       {u"10 A=1", u"20 B=2", u"22 E=5", u"25 D=4", u"40 F=6"},
       u""},
      {"stored below a replaced last line",
       {u"10 A=1", u"30 C=3", u"30 C=4", u"20 B=2", u"31 D=5"},
       {u"10 A=1", u"20 B=2", u"30 C=4", u"31 D=5"},
       u""},
      {"deleting a missing line",
       {u"10 A=1", u"20", u"5"},
       {u"10 A=1"},
       u"Line Number 20 not Found in 0\a\nLine Number 5 not Found in 0\a\n"},
      {"line number 0", {u"0 print 1", u"0"}, {}, u"Invalid Line Number 0\a\nInvalid Line Number 0\a\n"},
      {"a first item that is a constant", {u"10 13", u"20 \"A\"", u"30 0x1"}, {u"10 13", u"20 \"A\"", u"30 0x1"}, u""},
  };
  for (const EditCase& c : kCases) {
    SCOPED_TRACE(c.name);
    auto fresh = std::make_unique<Machine>();
    for (const auto& line : c.typed) fresh->Store(line);
    EXPECT_EQ(Records(fresh->interpreter), RecordsOf(c.program));
    EXPECT_EQ(fresh->surface.printedText, c.printed);
  }
}

TEST_F(ProgramStoreTest, EditsMoveTheFollowingRecordsByTheDifference) {
  machine->Store(u"10 A=1");
  machine->Store(u"20 B=2");
  const auto tail = AreaBytes(interpreter, interpreter.ProgramSize());
  const std::vector<std::uint8_t> line20(tail.begin() + 12, tail.end()); // record 20 and end mark

  machine->Store(u"10 A=1+1"); // 4 bytes longer
  auto now = AreaBytes(interpreter, interpreter.ProgramSize());
  EXPECT_EQ(std::vector<std::uint8_t>(now.begin() + 12 + 4, now.end()), line20);

  machine->Store(u"10 ?"); // now 4 bytes shorter than the first version
  now = AreaBytes(interpreter, interpreter.ProgramSize());
  EXPECT_EQ(std::vector<std::uint8_t>(now.begin() + 8, now.end()), line20);
  EXPECT_EQ(interpreter.ProgramSize(), 8 + 12 + 2);
}

// Stores lines 1, 2, ... of exactly `recordLength` bytes each until the program
// has `size` bytes; the last line takes what is left.
void FillTo(Machine& machine, int size) {
  int number = 1;
  int left = size - machine.interpreter.ProgramSize();
  while (left > 0) {
    const int length = std::min(left, 510);
    // "N rem" and u units of comment give a record of 12 + 2u bytes.
    std::u16string line;
    for (char digit : std::to_string(number++)) line += static_cast<char16_t>(digit);
    line += u" rem";
    line += std::u16string(static_cast<std::size_t>((length - 12) / 2), u'x');
    machine.Store(line);
    left -= length;
  }
}

TEST_F(ProgramStoreTest, TheAreaHoldsAtMost49150BytesAndTheArrayTheRest) {
  FillTo(*machine, 49140);
  ASSERT_EQ(interpreter.ProgramSize(), 49140);
  ASSERT_EQ(machine->surface.printedText, u"");
  const auto before = AreaBytes(interpreter, 49140);

  machine->Store(u"900 print 1"); // a 12-byte record would fill the area exactly
  EXPECT_EQ(machine->surface.printedText, u"Out of memory in 0\a\n");
  EXPECT_EQ(interpreter.ProgramSize(), 49140);
  EXPECT_EQ(AreaBytes(interpreter, 49140), before) << "a refused line changes nothing";

  machine->Store(u"900 print A"); // 10 bytes fit
  EXPECT_EQ(interpreter.ProgramSize(), 49150);

  machine->surface.Reset();
  machine->Store(u"900 print B"); // an equal replacement never fails
  machine->Store(u"900 print 1"); // two bytes more do
  EXPECT_EQ(machine->surface.printedText, u"Out of memory in 0\a\n");
  machine->Store(u"1 end"); // a shorter replacement frees room...
  EXPECT_EQ(interpreter.ProgramSize(), 49150 - 510 + 8);
  machine->Store(u"1 rem" + std::u16string(249, u'x')); // ...that a longer one may take again
  EXPECT_EQ(interpreter.ProgramSize(), 49150);
  EXPECT_EQ(machine->surface.printedText, u"Out of memory in 0\a\n");

  // With 2 bytes left the array has one element.
  EXPECT_EQ(machine->Console({u"@(0)=5:print @(0)", u"print @(1)", u"print @(-1)"}),
            u"OK\n5\nOut of Array Subscription in 0\a\nOK\nOut of Array Subscription in 0\a\nOK\n");
}

TEST_F(ProgramStoreTest, AppendLineKeepsTheOrderOfTheFile) {
  machine->Append(u"30 C=3");
  machine->Append(u"10 A=1");
  machine->Append(u"20 B=2");
  machine->Append(u"40 ");
  EXPECT_EQ(machine->surface.printedText, u"");
  std::vector<Record> expected = RecordsOf({u"30 C=3", u"10 A=1", u"20 B=2"});
  expected.push_back({40, {0x20, kTokEol}}); // blanks alone are a record, not a deletion
  EXPECT_EQ(Records(interpreter), expected);

  // A line typed afterwards goes before the first stored line numbered 15 or more.
  machine->Store(u"15 D=4");
  expected.insert(expected.begin(), RecordOf(u"15 D=4"));
  EXPECT_EQ(Records(interpreter), expected);

  machine->Append(u"0 A=1");
  EXPECT_EQ(machine->surface.printedText, u"Invalid Line Number 0\a\n");
  EXPECT_EQ(Records(interpreter), expected);
}

TEST_F(ProgramStoreTest, AppendLineStopsAtTheSameLimit) {
  FillTo(*machine, 49140);
  const auto before = AreaBytes(interpreter, 49140);
  machine->Append(u"900 print 1");
  EXPECT_EQ(machine->surface.printedText, u"Out of memory in 0\a\n");
  EXPECT_EQ(AreaBytes(interpreter, 49140), before);
  machine->Append(u"900 print A");
  EXPECT_EQ(interpreter.ProgramSize(), 49150);
  EXPECT_EQ(ReadU16(&interpreter.ProgramArea()[49148]), 0) << "the end mark follows the new record";
}

// No byte pattern in a record header can make a walk along the records loop or
// leave the stored program: a header whose length is shorter than the header
// itself, or runs past the end mark, ends the walk there. The program's lines can
// only be damaged from outside the interpreter; the test writes the bytes itself.
struct DamagedHeader {
  const char* name;
  std::uint16_t length; // written over the second record's length field
};

class DamagedRecordTest : public ProgramStoreTest, public ::testing::WithParamInterface<DamagedHeader> {};

TEST_P(DamagedRecordTest, ListingFindingAndStoringStopAtTheDamagedRecord) {
  for (const char16_t* line : {u"10 print 1", u"20 print 2", u"30 print 3"}) machine->Store(line);
  const auto area = interpreter.ProgramArea();
  const std::size_t second = ReadU16(&area[2]);
  auto* bytes = const_cast<std::uint8_t*>(area.data());
  WriteU16(bytes + second + 2, GetParam().length);
  machine->surface.Reset();
  EXPECT_TRUE(interpreter.ListLines(nullptr, 1, 32767));
  EXPECT_EQ(machine->surface.printedText, u"10 print 1\n");
  // A number below the highest is placed by a walk: it goes in where the walk
  // stopped, within the area.
  machine->Store(u"25 print 4");
  EXPECT_LE(interpreter.ProgramSize(), 49150);
  machine->surface.Reset();
  interpreter.ListLines(nullptr, 1, 32767);
  EXPECT_EQ(machine->surface.printedText.substr(0, 22), u"10 print 1\n25 print 4\n");
  // One above every line goes in at the end mark, also within the area.
  machine->Store(u"40 print 5");
  EXPECT_LE(interpreter.ProgramSize(), 49150);
  EXPECT_EQ(ReadU16(&area[interpreter.ProgramSize() - 2]), 0) << "the end mark closes the program";
}

INSTANTIATE_TEST_SUITE_P(Headers, DamagedRecordTest,
                         ::testing::Values(DamagedHeader{"LengthZero", 0}, DamagedHeader{"ShorterThanItsHeader", 3},
                                           DamagedHeader{"PastTheEndMark", 0xFFFE}),
                         [](const ::testing::TestParamInfo<DamagedHeader>& info) {
                           return std::string(info.param.name);
                         });

} // namespace
} // namespace vz
