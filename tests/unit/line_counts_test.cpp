// The per-line counts: entries as tron prints them, statements and time by the
// line that holds each statement, the same whether the program runs from its
// token bytes or from compiled steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/line_counts.h"
#include "script_run.h"
#include "tests/support/program_maker.h"

namespace vz {
namespace {

using testing::ScriptRun;
using testing::TemporaryFolder;

// A clock that moves on by one nanosecond at each reading: every statement
// takes 1, the time from its start to the next statement's.
std::uint64_t ticks = 0;
std::uint64_t Tick() { return ++ticks; }

void WriteProgram(const std::filesystem::path& file, const std::string& program) {
  testing::WriteBytes(file, testing::Utf16Bytes(testing::ProgramFileText(program + "\n")));
}

// Runs `program` with counts installed, compiled or read from the token bytes;
// returns the counts of every line as "line:entries/statements/time ".
std::string Counted(const std::string& program, bool compiled, std::string* traced = nullptr) {
  TemporaryFolder folder;
  const auto file = folder / "case.qm";
  WriteProgram(file, program);
  ScriptRun run;
  run.interpreter->UseCompiledCode(compiled);
  LineCounts counts(*run.interpreter, Tick);
  if (traced != nullptr) counts.OnLineEntered([traced](std::uint16_t line) { *traced += std::to_string(line) + " "; });
  run.interpreter->Observe(&counts);
  ticks = 0;
  EXPECT_NE(run.Run(file, std::chrono::seconds(5)), -1);
  counts.Finish();
  std::string shown;
  for (const LineCount& c : counts.Lines()) {
    shown += std::to_string(c.line) + ":" + std::to_string(c.entries) + "/" + std::to_string(c.statements) + "/" +
             std::to_string(c.nanoseconds) + " ";
  }
  return shown;
}

// The lines tron prints as the token reader runs `program`, as "line line ":
// the reference the trace and the entries follow (the end mark's [0] is no line).
std::string TronLines(const std::string& program) {
  TemporaryFolder folder;
  const auto file = folder / "tron.qm";
  testing::WriteBytes(file, testing::Utf16Bytes(testing::ProgramFileText("tron\n" + program + "\n")));
  ScriptRun run;
  run.interpreter->UseCompiledCode(false);
  EXPECT_NE(run.Run(file, std::chrono::seconds(5)), -1);
  std::string lines;
  const std::u16string& printed = run.Printed();
  for (std::size_t open = printed.find(u'['); open != std::u16string::npos; open = printed.find(u'[', open + 1)) {
    const std::size_t close = printed.find(u']', open);
    if (close == std::u16string::npos) break;
    const std::string number(printed.begin() + static_cast<std::ptrdiff_t>(open) + 1,
                             printed.begin() + static_cast<std::ptrdiff_t>(close));
    if (number != "0") lines += number + " ";
  }
  return lines;
}

struct CountCase {
  const char* name;
  const char* program;
  const char* counts; // line:entries/statements/time, by line number
  const char* traced; // the lines entered, in order
};

class LineCountsBothWays : public ::testing::TestWithParam<CountCase> {};

TEST_P(LineCountsBothWays, CountEveryLineAsItRan) {
  std::string readTrace, compiledTrace;
  EXPECT_EQ(Counted(GetParam().program, false, &readTrace), GetParam().counts);
  EXPECT_EQ(Counted(GetParam().program, true, &compiledTrace), GetParam().counts);
  EXPECT_EQ(readTrace, GetParam().traced);
  EXPECT_EQ(compiledTrace, GetParam().traced);
  EXPECT_EQ(TronLines(GetParam().program), GetParam().traced);
}

// A next that resumes in its for's line enters no line, yet the body counts for
// that line; the statements after a return count for the calling line; a line
// of separators only is entered but runs nothing; an error ends the count at
// its statement.
INSTANTIATE_TEST_SUITE_P(
    LineCounts, LineCountsBothWays,
    ::testing::Values(
        CountCase{"StraightThrough", "10 A=1:B=2\n20 print A+B", "10:1/2/2 20:1/1/1 ", "10 20 "},
        CountCase{"BodyInTheLineOfItsFor", "10 for I=1 to 3:A=A+I\n20 next", "10:1/4/4 20:3/3/3 ", "10 20 20 20 "},
        CountCase{"LoopOverLines", "10 for I=1 to 2\n20 A=A+I\n30 next:print A", "10:1/1/1 20:2/2/2 30:2/3/3 ",
                  "10 20 30 20 30 "},
        CountCase{"AfterAReturn", "10 gosub 100:print B:end\n100 B=5\n110 return", "10:1/3/3 100:1/1/1 110:1/1/1 ",
                  "10 100 110 "},
        CountCase{"SeparatorsOnly", "10 goto 30\n20 end\n30 ::\n40 print 4", "10:1/1/1 30:1/0/0 40:1/1/1 ",
                  "10 30 40 "},
        CountCase{"SeparatorsOnlyInALoop", "10 for I=1 to 2\n20 :\n30 ' note\n40 next",
                  "10:1/1/1 20:2/0/0 30:2/2/2 40:2/2/2 ", "10 20 30 40 20 30 40 "},
        CountCase{"StoppedByAnError", "10 A=1\n20 print 1/0:A=2\n30 A=3", "10:1/1/1 20:1/1/1 ", "10 20 "}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// A program that runs another file: the new program's records stand where the
// old one's did, and its statements count for its own lines.
TEST(LineCounts, FollowTheProgramThatReplacesItsRecords) {
  TemporaryFolder folder;
  const auto second = folder / "second.qm";
  WriteProgram(second, "5 B=1\n10 C=2:D=3");
  const auto first = folder / "first.qm";
  WriteProgram(first, "10 A=1:run \"" + second.string() + "\"");
  ScriptRun run;
  LineCounts counts(*run.interpreter, Tick);
  run.interpreter->Observe(&counts);
  ASSERT_EQ(run.Run(first, std::chrono::seconds(5)), 0);
  EXPECT_EQ(counts.Of(5).statements, 1u);
  EXPECT_EQ(counts.Of(10).statements, 4u); // A=1, run; C=2, D=3
  EXPECT_EQ(counts.Of(10).entries, 2u);
  EXPECT_EQ(counts.Of(7), LineCount{7});
}

// Direct statements count for no line, and their time goes to none.
TEST(LineCounts, LeaveDirectStatementsOut) {
  TemporaryFolder folder;
  const auto file = folder / "case.qm";
  testing::WriteBytes(file, "A=5:B=6\n10 A=A+1\nC=7\n");
  ScriptRun run;
  LineCounts counts(*run.interpreter, Tick);
  run.interpreter->Observe(&counts);
  ticks = 0;
  ASSERT_EQ(run.Run(file, std::chrono::seconds(5)), 0);
  counts.Finish();
  EXPECT_EQ(counts.Lines(), (std::vector<LineCount>{{10, 1, 1, 1}}));
}

} // namespace
} // namespace vz
