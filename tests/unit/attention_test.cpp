// The attention word: trace output, a step budget and a statement observer reach
// a program the same way whether it runs from its token bytes or from compiled
// steps, at the same statements, leaving the same state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_run.h"
#include "tests/support/program_maker.h"
#include "tests/support/run_comparison.h"

namespace vz {
namespace {

using testing::ScriptRun;
using testing::TemporaryFolder;

// Runs `program` (lines separated by \n) both ways, `prepare` called on each
// interpreter first; the token reader's run is `read`.
template <class Prepare>
void RunBothWays(const std::string& program, ScriptRun& read, ScriptRun& compiled, Prepare prepare) {
  TemporaryFolder folder;
  const auto file = folder / "case.qm";
  testing::WriteBytes(file, testing::Utf16Bytes(testing::ProgramFileText(program + "\n")));
  read.interpreter->UseCompiledCode(false);
  prepare(read);
  prepare(compiled);
  const int readStatus = read.Run(file, std::chrono::seconds(5));
  ASSERT_NE(readStatus, -1);
  EXPECT_EQ(compiled.Run(file, std::chrono::seconds(5)), readStatus);
  EXPECT_EQ(testing::RunDifference(read, compiled), "");
}

struct TraceCase {
  const char* name;
  const char* program;
  const char16_t* printed;
};

class TraceBothWays : public ::testing::TestWithParam<TraceCase> {};

// tron prints every line entered: by a jump, by the end of the line before, by
// a loop's next that resumes on the line after its for, into a line of nothing
// but separators, and once it is turned on inside a compiled loop (a next that
// resumes in its own line enters none).
TEST_P(TraceBothWays, PrintsTheSameLines) {
  ScriptRun read, compiled;
  RunBothWays(GetParam().program, read, compiled, [](ScriptRun&) {});
  EXPECT_EQ(read.Printed(), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Attention, TraceBothWays,
    ::testing::Values(
        TraceCase{"JumpsAndLineEnds", "10 tron:goto 30\n20 print 1\n30 A=2\n40 print A", u"[30][40]2\n[0]"},
        TraceCase{"LoopOverLines", "10 tron:for I=1 to 2\n20 A=A+I\n30 next:print A", u"[20][30][20][30]3\n[0]"},
        TraceCase{"CallAndReturn", "10 tron:gosub 100:print B\n20 end\n100 B=5\n110 return", u"[100][110]5\n[20]"},
        TraceCase{"IntoSeparatorsOnly", "10 tron:goto 30\n20 end\n30 ::\n40 print 4", u"[30][40]4\n[0]"},
        TraceCase{"ThenWithALineNumber", "10 tron:A=1:if A=1 then 30\n20 print 2\n30 print 3", u"[30]3\n[0]"},
        TraceCase{"TurnedOnInALoop", "10 for I=1 to 4:if I=3 then tron\n20 A=A+I:next\n30 troff:print A",
                  u"[20][20][30]10\n"}),
    [](const ::testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

struct BudgetCase {
  const char* name;
  const char* program;
  std::uint64_t statements;
  const char16_t* printed;
};

class StepBudgetBothWays : public ::testing::TestWithParam<BudgetCase> {};

// A step budget stops a program that would run for ever with a break before the
// statement after the budget's last, at the same statement both ways.
TEST_P(StepBudgetBothWays, StopsAtTheSameStatement) {
  ScriptRun read, compiled;
  const std::uint64_t statements = GetParam().statements;
  RunBothWays(GetParam().program, read, compiled,
              [statements](ScriptRun& run) { run.interpreter->SetStepBudget(statements); });
  EXPECT_EQ(read.Printed().substr(0, std::u16string_view(GetParam().printed).size()), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Attention, StepBudgetBothWays,
    ::testing::Values(
        BudgetCase{"GotoLoop", "10 A=A+1:goto 10", 101, u"Break in 10"},
        BudgetCase{"LoopThatNeverEnds", "10 for I=0 to 32767 step 2:A=I:next", 5000, u"Break in 10"},
        BudgetCase{"ElementLoop", "10 B=1:for I=5 to 3 step 0 @(B)=7 next", 777, u"Break in 10"},
        BudgetCase{"CallsOverLines", "10 gosub 100:goto 10\n100 S=S+1\n110 return", 1000, u"Break in "},
        BudgetCase{"GotoLoopTestedAtTheEnd", "10 B=1\n20 @(B)=7:B=B+Z:if B<5 then 20", 999, u"Break in 20"},
        BudgetCase{"GotoLoopTestedAtTheStart", "10 B=1\n20 if B<5 then @(B)=7:B=B+Z:goto 20", 998, u"Break in 20"},
        BudgetCase{"EnoughForTheProgram", "10 A=1:B=2\n20 print A+B", 4, u"3\n"}),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

TEST(StepBudget, RunsExactlyTheStatementsItAllows) {
  ScriptRun read, compiled;
  RunBothWays("10 A=A+1:goto 10", read, compiled, [](ScriptRun& run) { run.interpreter->SetStepBudget(101); });
  EXPECT_EQ(compiled.interpreter->Global('A'), 51); // 51 assignments and 50 gotos
}

// Keeps every place it is told of; breaks at the first statement of `breakAt`.
class RecordingObserver final : public StatementObserver {
public:
  explicit RecordingObserver(std::uint16_t breakAt = 0) : breakAt_(breakAt) {}
  Verdict AtStatement(const StatementPlace& place) override {
    places.push_back(place);
    return place.line == breakAt_ ? Verdict::kBreak : Verdict::kRun;
  }
  std::vector<StatementPlace> places;

private:
  std::uint16_t breakAt_;
};

std::string Shown(const std::vector<StatementPlace>& places) {
  std::string text;
  for (const StatementPlace& p : places) {
    text += std::to_string(p.line) + (p.lineStart ? "*" : "") + "@" + std::to_string(p.offset) + "/" +
            std::to_string(p.depth) + "g" + std::to_string(p.gosubDepth) + " ";
  }
  return text;
}

// The observer sees each statement start in order: its line, whether it is the
// first of its line, and how deep in loops and calls it is, the same both ways.
TEST(StatementObserver, IsToldOfEveryStatementStart) {
  ScriptRun read, compiled;
  RecordingObserver readSeen, compiledSeen;
  RunBothWays("10 for I=1 to 2:gosub 100:next\n20 end\n100 B=B+I\n110 return", read, compiled,
              [&](ScriptRun& run) { run.interpreter->Observe(&run == &read ? &readSeen : &compiledSeen); });
  EXPECT_EQ(Shown(compiledSeen.places), Shown(readSeen.places));
  // for, gosub; 100; 110: return; next, gosub; 100; 110; next; 20: end. A return
  // enters no line: the statements after it count as line 110's.
  std::string lines;
  for (const StatementPlace& p : readSeen.places) lines += std::to_string(p.line) + (p.lineStart ? "* " : " ");
  EXPECT_EQ(lines, "10* 10 100* 110* 110 110 100* 110* 110 20* ");
  EXPECT_EQ(readSeen.places[2].depth, 2);
  EXPECT_EQ(readSeen.places[2].gosubDepth, 1);
  EXPECT_EQ(readSeen.places[1].gosubDepth, 0);
}

// An observer's break stops before the statement, as the BREAK key would.
TEST(StatementObserver, BreaksBeforeTheStatement) {
  ScriptRun read, compiled;
  RecordingObserver readSeen(100), compiledSeen(100);
  RunBothWays("10 A=1:gosub 100:A=3\n100 B=2:return", read, compiled,
              [&](ScriptRun& run) { run.interpreter->Observe(&run == &read ? &readSeen : &compiledSeen); });
  EXPECT_EQ(compiled.Printed().substr(0, 12), u"Break in 100");
  EXPECT_EQ(compiled.interpreter->Global('A'), 1);
  EXPECT_EQ(compiled.interpreter->Global('B'), 0);
}

// With only its lines watched, the observer is told of nothing but their
// entries, exactly those the every-statement observer marks as a line start,
// whatever way the line is entered (the line above, goto, gosub, return into
// it, a for's loop, an if's jump, a one-line element loop); a line never
// entered costs no call at all.
struct WatchCase {
  std::string program;
  std::uint16_t line;
  std::size_t entries;
};
class WatchedLineBothWays : public ::testing::TestWithParam<WatchCase> {};

TEST_P(WatchedLineBothWays, IsToldOnlyOfItsEntries) {
  const WatchCase& c = GetParam();
  ScriptRun everyRead, everyCompiled, read, compiled;
  RecordingObserver everyReadSeen, everyCompiledSeen, readSeen, compiledSeen;
  RunBothWays(c.program, everyRead, everyCompiled, [&](ScriptRun& run) {
    run.interpreter->Observe(&run == &everyRead ? &everyReadSeen : &everyCompiledSeen);
  });
  RunBothWays(c.program, read, compiled, [&](ScriptRun& run) {
    Interpreter& interpreter = *run.interpreter;
    interpreter.Observe(&run == &read ? &readSeen : &compiledSeen);
    interpreter.Attention().fetch_and(~std::uint32_t{kAttentionObserver});
    interpreter.Attention().fetch_or(kAttentionLineWatch);
    interpreter.WatchLine(c.line, true);
  });
  std::vector<StatementPlace> expected;
  for (const StatementPlace& p : everyReadSeen.places)
    if (p.lineStart && p.line == c.line) expected.push_back(p);
  EXPECT_EQ(expected.size(), c.entries);
  EXPECT_EQ(Shown(readSeen.places), Shown(expected));
  EXPECT_EQ(Shown(compiledSeen.places), Shown(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, WatchedLineBothWays,
    ::testing::Values(WatchCase{"10 for I=1 to 3\n20 A=A+I:B=I\n30 next", 20, 3},
                      WatchCase{"10 for I=1 to 3:A=A+I\n20 next", 10, 1},
                      WatchCase{"10 I=0\n20 I=I+1:if I<4 then 20\n30 end", 20, 4},
                      WatchCase{"10 I=0\n20 I=I+1:if I<4 then goto 20\n30 end", 20, 4},
                      WatchCase{"10 for I=1 to 2:gosub 100:A=A+1:next\n20 end\n100 B=B+I\n110 return", 100, 2},
                      WatchCase{"10 gosub 100:A=1\n20 end\n100 return", 20, 1},
                      WatchCase{"10 for I=0 to 20:@(I)=5:next\n20 A=@(3)", 20, 1},
                      WatchCase{"10 V=0\n20 @(V)=7:V=V+1:if V<9 then 20\n30 A=@(8)", 20, 9},
                      WatchCase{"10 V=0\n20 if V<9 then @(V)=7:V=V+1:goto 20\n30 A=@(8)", 20, 10},
                      WatchCase{"10 for I=1 to 50:A=A+I:next\n20 if A<0 then 40\n30 end\n40 print \"never\"", 40, 0}));

} // namespace
} // namespace vz
