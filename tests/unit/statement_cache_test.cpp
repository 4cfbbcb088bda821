// The compiled steps of stored statements must do exactly what reading their token
// bytes does: the same output, the same first error and the line it names, the
// same values left behind. Random programs full of jumps, calls and loops are run
// both ways and their transcripts compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "script_run.h"
#include "tests/support/program_maker.h"
#include "tests/support/run_comparison.h"

namespace vz {
namespace {

using testing::ScriptRun;
using testing::TemporaryFolder;

// Runs the program in `file` both ways on surfaces of type Surface; the first
// difference, or empty.
template <class Surface>
std::string DifferenceBothWays(const std::filesystem::path& file, std::string& failure) {
  testing::BasicScriptRun<Surface> read, compiled;
  read.interpreter->UseCompiledCode(false);
  const int readStatus = read.Run(file, std::chrono::seconds(5));
  const int compiledStatus = compiled.Run(file, std::chrono::seconds(5));
  if (readStatus == -1) return "a generated program did not stop";
  if (readStatus != compiledStatus) return "the exit status";
  failure =
      "\nread:     " + testing::ShownUnits(read.Printed()) + "\ncompiled: " + testing::ShownUnits(compiled.Printed());
  return testing::RunDifference(read, compiled);
}

TEST(StatementCache, CompiledStatementsAgreeWithTheTokenReader) {
  TemporaryFolder folder;
  // VOROVEZE_FUZZ_SEED runs other programs than the usual ones.
  const char* seedText = std::getenv("VOROVEZE_FUZZ_SEED");
  testing::RandomChoices choices(seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                                     : 20261221u);
  testing::ProgramMaker<testing::RandomChoices> maker(choices);
  const auto file = folder / "steps.qm";
  for (int round = 0; round < 1500; ++round) {
    const std::string program = maker.Program();
    testing::WriteBytes(file, testing::Utf16Bytes(testing::ProgramFileText(program)));
    // Half the rounds on a face that paints, half on one that only takes the
    // transcript (whose cells the console stores plainly).
    std::string printed;
    const std::string difference = round % 2 == 0 ? DifferenceBothWays<testing::RecordingSurface>(file, printed)
                                                  : DifferenceBothWays<testing::TranscriptOnlySurface>(file, printed);
    ASSERT_EQ(difference, "") << "program:\n" << program << printed;
  }
}

// Runs `program` (lines separated by \n) both ways; the token reader's run first.
template <class Run>
void RunBothWays(const std::string& program, Run& read, Run& compiled) {
  TemporaryFolder folder;
  const auto file = folder / "case.qm";
  testing::WriteBytes(file, testing::Utf16Bytes(testing::ProgramFileText(program + "\n")));
  read.interpreter->UseCompiledCode(false);
  const int readStatus = read.Run(file, std::chrono::seconds(5));
  ASSERT_NE(readStatus, -1);
  EXPECT_EQ(compiled.Run(file, std::chrono::seconds(5)), readStatus);
}

// Every relation, against constants below, at and above the value, with the value
// in a global, a local, an array element (indexed by a constant, a global and a
// local) and an expression: each if, once with a
// statement after then and once with a line number, prints 1 when it holds and 0
// when not.
TEST(StatementCache, EveryRelationAgainstAConstant) {
  struct Relation {
    const char* text;
    bool (*holds)(int, int);
  };
  const Relation relations[] = {
      {"=", [](int a, int b) { return a == b; }}, {"<>", [](int a, int b) { return a != b; }},
      {"<", [](int a, int b) { return a < b; }},  {"<=", [](int a, int b) { return a <= b; }},
      {">", [](int a, int b) { return a > b; }},  {">=", [](int a, int b) { return a >= b; }}};
  const char* const operands[] = {"A", "a", "@(1)", "@(I)", "@(i)", "(A+0)"};
  struct Edge {
    int value;
    const char* text;
  };
  const Edge edges[] = {{7, "7"}, {-32768, "0x8000"}, {32767, "32767"}};
  std::string program = "10 graph 2,2,2\n";
  std::u16string expected;
  int line = 20;
  for (const Edge& edge : edges) {
    program += std::to_string(line) + " A=" + edge.text + ":a=A:@(1)=A:I=1:i=1\n";
    line += 10;
    const int constants[] = {edge.value - 1, edge.value, edge.value + 1};
    for (const Relation& relation : relations) {
      for (const char* operand : operands) {
        for (int constant : constants) {
          if (constant < -32768 || constant > 32767) continue;
          // A constant written in hexadecimal: 0x0000 to 0xFFFF.
          char hex[8];
          std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(constant) & 0xFFFF);
          // Each if both with a statement after then and with a line number.
          program += std::to_string(line) + " C=0:if " + operand + relation.text + hex + " then C=1\n";
          program += std::to_string(line + 2) + " print C;:C=1:if " + operand + relation.text + hex + " then " +
                     std::to_string(line + 6) + "\n";
          program += std::to_string(line + 4) + " C=0\n";
          program += std::to_string(line + 6) + " print C;\n";
          line += 10;
          expected += relation.holds(edge.value, constant) ? u"11" : u"00";
        }
      }
    }
  }
  ScriptRun read, compiled;
  RunBothWays(program, read, compiled);
  EXPECT_EQ(read.Printed(), expected);
  EXPECT_EQ(compiled.Printed(), expected);
}

// Programs that run every fused and specialised step at the edges of the values
// and into its errors. Each must print the same both ways, and what the token
// reader prints (the reference) is written out too, so that a fault shared by
// both is seen as well.
struct StepCase {
  const char* name;
  const char* program; // lines separated by \n
  const char16_t* printed;
};

class CompiledStepCases : public ::testing::TestWithParam<StepCase> {};

TEST_P(CompiledStepCases, PrintTheSameAsTheTokenReader) {
  ScriptRun read, compiled;
  RunBothWays(GetParam().program, read, compiled);
  EXPECT_EQ(read.Printed(), GetParam().printed);
  EXPECT_EQ(compiled.Printed(), read.Printed());
  for (char v = 'A'; v <= 'Z'; ++v) EXPECT_EQ(compiled.interpreter->Global(v), read.interpreter->Global(v)) << v;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CompiledStepCases,
    ::testing::Values(
        StepCase{"IncrementWrapsRound", "10 A=32767:A=A+1:B=0x8000:B=B-1:C=5:C=C-0x8000:print A;\" \";B;\" \";C",
                 u"-32768 32767 -32763\n"},
        StepCase{"LocalIncrementAndConstant", "10 a=0x8000:a=a+0xFFFF:b=7:b=b-7:print a;\" \";b", u"32767 0\n"},
        StepCase{"VariableOpConstant",
                 "10 A=0x8000:print A/-1;\" \";A*2;\" \";A-1;\" \";A and 255;\" \";A or 1;\" \";A xor -1",
                 u"-32768 0 32767 0 -32767 32767\n"},
        StepCase{"PushedVariableOpConstant", "10 I=21:A=100:A=A+I*3-(I/7):a=2:B=1+a*32767:print A;\" \";B",
                 u"160 -1\n"},
        StepCase{"CombinedWithLocals", "10 a=100:b=3:A=5-a/7+b*0x8000-a*3:B=A+a/0x8000:print A;\" \";B",
                 u"32459 32459\n"},
        StepCase{"DivisionByAConstantZero", "10 A=1\n20 B=A/0\n30 print B", u"Divide by 0 in 20\a\n"},
        StepCase{"DivisionByAVariableZero", "10 A=1:B=0\n20 if 1 then C=A/B\n30 print 9", u"Divide by 0 in 20\a\n"},
        StepCase{"DivisionOnTheStack", "10 A=1:B=0\n20 C=A/(B*5)", u"Divide by 0 in 20\a\n"},
        StepCase{"RelationsAgainstConstants",
                 "10 A=0x8000:a=32767\n"
                 "20 if A<0x8000 then print 1\n30 if A<=0x8000 then print 2\n40 if a>32767 then print 3\n"
                 "50 if a>=32767 then print 4\n60 if A=0x8000 then print 5\n70 if a<>32767 then print 6\n"
                 "80 if A+1>0x8000 then print 7\n90 if not A=32767 then print 8",
                 u"2\n4\n5\n7\n8\n"},
        StepCase{"ThenLineNumber", "10 A=3\n20 if A=3 then 50\n30 print 1\n50 if A<3 then 30\n60 print 2", u"2\n"},
        StepCase{"ThenLineOfSeparators", "10 A=1:if A=1 then 30\n20 print 1\n30 ::\n40 print 2:if A=0 then 10", u"2\n"},
        StepCase{"ArrayElementsAndTheirBounds",
                 "10 I=100:@(I)=5:@(0)=7:a=0:@(a)=@(a)+@(I):print @(0);\" \";@(I)\n20 I=I*300:@(I)=1",
                 u"12 5\nOut of Array Subscription in 20\a\n"},
        StepCase{"ArrayIndexBelowZero", "10 A=-1\n20 print @(A)", u"Out of Array Subscription in 20\a\n"},
        StepCase{"ArrayIndexExpression", "10 A=2:@(A*2+1)=9:@(A+1)=A*3:print @(5);\" \";@(3)\n20 @(A*0x4000)=1",
                 u"9 6\nOut of Array Subscription in 20\a\n"},
        StepCase{"ArrayIndexFailsBeforeTheValue", "10 A=-1\n20 @(A)=1/0", u"Out of Array Subscription in 20\a\n"},
        StepCase{"ForToTheTopValue", "10 for I=32760 to 32767:next:print I\n20 for i=3 to 1 step -2:print i;:next",
                 u"32767\n31"},
        StepCase{"ForTooDeep",
                 "10 for I=1 to 2:for J=1 to 2:for K=1 to 2:for a=1 to 2:for b=1 to 2:for c=1 to 2:for A=1 to 2\n"
                 "20 B=5:for B=1 to 9\n30 print 1",
                 u"Stack Overflow in 20\a\n"},
        StepCase{"ForLimitBeforeStep", "10 A=0\n20 for I=1 to 5/A step @(-1)", u"Divide by 0 in 20\a\n"},
        StepCase{"ForStartBeforeLimit", "10 A=0\n20 for I=@(-1) to 5/A", u"Out of Array Subscription in 20\a\n"},
        StepCase{"ForStepExpression", "10 a=2:for i=10 to 1 step -a-1:print i;:next:print \"/\";i", u"10741/1\n"},
        StepCase{"ForBodyAfterBlanks", "10 for I=1 to 3   print I;:next\n20 for J=5 to 1 step 0x8000  :next:print J",
                 u"123-32763\n"},
        StepCase{"ForEndTestEachWay",
                 "10 for I=1 to 6 step 2:print I;:next:for J=6 to 1 step -2:print J;:next\n"
                 "20 for K=1 to 5 step 0:print K;:next:for @(1)=3 to 1 step -1:print @(1);:next\n"
                 "30 print \"/\";I;J;K;@(1)",
                 u"1356421321/7011\n"},
        StepCase{"ForOverAnArrayElement", "10 for @(2)=1 to 3:print @(2);:next:print \"/\";@(2)", u"123/3\n"},
        StepCase{"NextWithoutFor", "10 A=1\n20 next", u"Next without For in 20\a\n"},
        StepCase{"LocalsPerCall", "10 a=1:gosub 100:gosub 100:print a\n20 end\n100 a=a+5:print a;\" \";:return",
                 u"5 10 1\n"},
        StepCase{"ReturnWithoutGosub", "10 for I=1 to 2\n20 return", u"Stack Underflow in 20\a\n"},
        StepCase{"GosubTooDeep", "10 A=A+1:gosub 10", u"Stack Overflow in 10\a\n"},
        StepCase{"ReturnIntoTheLineAfter", "10 gosub 100\n20 print 2:end\n100 print 1;\n110 return", u"12\n"},
        StepCase{"ComputedTargetsByTheirRoutine",
                 "10 A=5:gosub A*20\n20 goto A*10\n50 print 5:end\n100 print 1;:return", u"15\n"},
        StepCase{"MissingLine", "10 goto 15", u"Line Number 15 not Found in 10\a\n"},
        StepCase{"EmptyLineOnTheWay", "10 A=1\n20 :\n30 print A:goto 40\n40 ::\n50 print 2", u"1\n2\n"},
        StepCase{"PsetOnAndOffThePlane", "10 graph 4,4,4\n20 pset 1,2:pset -1,9:print pointr(1,2);pointr(0,0)",
                 u"0255\n"},
        StepCase{"ForStepZero",
                 "10 for I=5 to 3 step 0:A=A+1:if A=4 then I=2\n20 next:for J=7 to 7 step 0:B=B+1:next\n"
                 "30 for K=1 to 3 step 0:C=C+1:next:print A;B;C;I;J;K",
                 u"411271\n"},
        StepCase{"ForWrapsRoundAtTheTop",
                 "10 for I=32764 to 32767 step 2:A=A+1:print I;\" \";:if A=4 then print:goto 30\n20 next\n"
                 "30 for J=32765 to 32767 step 2:next:print J",
                 u"32764 32766 -32768 -32766 \n32767\n"},
        StepCase{"ForWrapsRoundAtTheBottom",
                 "10 for I=-32767 to 0x8000 step -2:A=A+1:print I;\" \";:if A=3 then print:goto 30\n20 next\n"
                 "30 for J=-32766 to 0x8000 step -1:next:print J",
                 u"-32767 32767 32765 \n-32768\n"},
        StepCase{"ForStepsBeyondSixteenBits",
                 "10 for I=32767 to 100 step 0x7FFF:A=A+1:next:for J=0x8000 to -100 step 0x8001:B=B+1:next\n"
                 "20 print A;I;\" \";B;J",
                 u"232765 2-32766\n"},
        StepCase{"IfElementAgainstAConstant",
                 "10 I=5:a=6:@(5)=0:@(6)=0x8000\n20 if @(I)=0 then print 1\n30 if @(a)<0 then print 2\n"
                 "40 if @(I)<>0 then print 3\n50 if @(a)>=0x8000 then 70\n60 print 4\n70 I=-1:if @(I)=0 then print 5",
                 u"1\n2\nOut of Array Subscription in 70\a\n"},
        StepCase{"NextFindsNoForAboveAGosub", "10 for I=1 to 1:next:gosub 100\n20 print 9\n100 next",
                 u"Next without For in 100\a\n"},
        StepCase{"FalseIfsBeforeNoStatement",
                 "10 A=0:if A=1 then print 1\n20 ::\n30 if @(A)<>0 then print 2\n40 if A then print 3", u""},
        StepCase{"NextFindsNoForInTheSlotOfALoopReturnedFrom",
                 "10 gosub 100:gosub 50:end\n50 gosub 60\n60 next\n100 for I=1 to 5:return",
                 u"Next without For in 60\a\n"},
        StepCase{"NextFindsNoForAboveAComputedGosub", "10 A=1:for I=1 to 1:next:gosub A*100\n20 print 9\n100 next",
                 u"Next without For in 100\a\n"},
        StepCase{"ElementLoopsAtTheirEdges",
                 "10 for @(2)=32766 to 32767:A=A+1:next:for @(3)=1 to 3 step 0:B=B+1:next\n"
                 "20 for @(4)=32766 to 32767 step 2:C=C+1:if C=3 then 40\n30 next\n40 print A;B;C;@(2);@(3);@(4)",
                 u"213327671-32766\n"},
        StepCase{"ReturnPopsTheLoopsOfTheCall",
                 "10 for J=1 to 2:gosub 100:next:print J;I\n20 end\n100 for I=1 to 3:if I=2 then return\n110 next",
                 u"22\n"},
        // A loop of one element set to a constant and its next, which goes round
        // in one step: both ways of stepping, step 0, wrapping round at both ends,
        // loops not resumed from their own for, next without a for loop on top,
        // an index that runs off the array's bottom in the first and a later round.
        StepCase{"ElementLoopOfOneStatement",
                 "10 for I=1 to 9 step 4 @(I)=7 next:for J=8 to 0 step -4 @(J)=5 next\n"
                 "20 for K=3 to 3 step 0 @(K)=1 next:for a=2 to 4 step 0 @(a)=2 next\n"
                 "30 print I;J;K;a;:for B=0 to 9:print @(B);:next",
                 u"90325721570057"},
        StepCase{"ElementLoopWrapsRound",
                 "10 B=3:for I=32766 to -32767 step 2 @(B)=1 next:for J=-32767 to 32766 step -2 @(B)=2 next\n"
                 "20 for K=32760 to 32767 @(B)=3 next:print I;J;K;@(B)",
                 u"-3276632765327673\n"},
        StepCase{"ElementLoopResumedElsewhere",
                 "10 for I=1 to 3:A=A+1:@(I)=9 next:print A;@(3)\n20 for @(1)=1 to 3 @(2)=5 next:print @(1);@(2)\n"
                 "30 gosub 100:end\n100 for i=1 to 4 @(i)=6 next:print i;@(4):return",
                 u"39\n35\n46\n"},
        StepCase{"ElementLoopWithoutFor", "10 @(1)=1 next", u"Next without For in 10\a\n"},
        StepCase{"ElementLoopAboveAGosub", "10 for I=1 to 2:gosub 100\n100 @(2)=1 next",
                 u"Next without For in 100\a\n"},
        StepCase{"ElementLoopStartsOffTheArray", "10 for I=-3 to 0 @(I)=1 next",
                 u"Out of Array Subscription in 10\a\n"},
        StepCase{"ElementLoopRunsOffTheArray", "10 for I=1 to -5 step -1 @(I)=1 next:print 9",
                 u"Out of Array Subscription in 10\a\n"},
        StepCase{"PsetOfVariables",
                 "10 graph 4,4,4:X=1:Y=2:x=3:y=0:A=9\n20 pset X,Y:pset x,Y:pset X,y:pset x,A:pset A,y\n"
                 "30 print pointr(1,2);pointr(3,2);pointr(1,0);pointr(3,0);pointr(0,0)",
                 u"000255255\n"},
        // One-line if/goto loops around an element store, run as one step: the
        // test at the end or at the start, its bound a variable or a constant,
        // the increment a variable or a constant, globals and locals, and a
        // loop that runs off the array.
        StepCase{"GotoLoopTestedAtTheEnd", "10 S=9\n20 @(I)=7:I=I+1:if I<=S then 20\n30 print I;@(9);@(10)", u"1070\n"},
        StepCase{"GotoLoopTestedAtTheStart", "10 S=9:P=2\n20 if I<=S then @(I)=5:I=I+P:goto 20\n30 print I;@(8);@(9)",
                 u"1050\n"},
        StepCase{"GotoLoopOfLocals", "10 gosub 100:end\n100 @(i)=3:i=i+2:if i<9 then 100\n110 print i;@(8);@(9)",
                 u"1030\n"},
        StepCase{"GotoLoopDownwards", "10 I=9:M=-1\n20 if I>=0 then @(I)=4:I=I+M:goto 20\n30 print I;@(0)", u"-14\n"},
        StepCase{"GotoLoopWhoseTestFailsAtOnce", "10 I=5\n20 if I<3 then @(I)=1:I=I+1:goto 20\n30 print I;@(5)",
                 u"50\n"},
        StepCase{"GotoLoopRunsOffTheArray", "10 I=24000\n20 @(I)=1:I=I+1:if I>0 then 20",
                 u"Out of Array Subscription in 20\a\n"},
        StepCase{"GotoLoopTestingAnotherVariable", "10 J=3\n20 @(I)=1:I=I+1:if J>0 then 20\n30 print I",
                 u"Out of Array Subscription in 20\a\n"}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// Prints of literals and lone variables, which compile into print steps, and
// prints next to them that do not: on a face that follows each cell and on one
// that draws nothing, what the token reader prints (the reference, written out)
// and everything else a run leaves must be the same from the compiled steps.
struct PrintCase {
  const char* name;
  const char* program; // lines separated by \n, UTF-8
  const char16_t* printed;
};

class CompiledPrints : public ::testing::TestWithParam<PrintCase> {};

template <class Surface>
void ExpectPrintsAlike(const PrintCase& c) {
  testing::BasicScriptRun<Surface> read, compiled;
  RunBothWays(c.program, read, compiled);
  EXPECT_EQ(read.Printed(), c.printed);
  EXPECT_EQ(testing::RunDifference(read, compiled), "");
}

TEST_P(CompiledPrints, DoWhatTheTokenReaderDoes) {
  ExpectPrintsAlike<testing::RecordingSurface>(GetParam());
  ExpectPrintsAlike<testing::TranscriptOnlySurface>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CompiledPrints,
    ::testing::Values(
        PrintCase{"LiteralsThenOneVariable",
                  "10 for I=9 to 11:print \"line \";I:next:gosub 100:end\n"
                  "100 a=-5:print \"x\";\"yz\";a;:print \"\";a:print \"0123456789ABCDEFGHIJ\";a:return",
                  u"line 9\nline 10\nline 11\nxyz-5-5\n0123456789ABCDEFGHIJ-5\n"},
        PrintCase{"LiteralsAndVariables", "10 A=5:b=-7:print \"a\";A;\"b\";b;A:print A", u"a5b-75\n5\n"},
        PrintCase{"EndingsAfterAValue", "10 A=1:print A;:print \"x\",:print \"y\" ; :print A,:print", u"1x\ty1\t\n"},
        PrintCase{"EmptyAndBare", "10 print:print \"\":print ;:print ,:print ,;:print \"\";:print \"z\"",
                  u"\n\n\t\tz\n"},
        PrintCase{"TabsBetween", "10 A=12:print ,A,\"t\",,A;\"e\"", u"\t12\tt\t\t12e\n"},
        // More numbers than one line holds: the text goes over in more than one call.
        PrintCase{"BeyondOneLine", "10 A=0x8000:print A;A;A;A;A;A;A;A;A;A;A;A;A",
                  u"-32768-32768-32768-32768-32768-32768-32768-32768-32768-32768-32768-32768-32768\n"},
        PrintCase{"ControlUnitsAndBeyondASCII", "10 print \"\a\b\t\r\x1b|\";\"\u00e9\u20ac\U0001F600\u6f22\"",
                  u"\a\b\t\x1b|\u00e9\u20ac\U0001F600\u6f22\n"},
        PrintCase{"LocalsInACall", "10 gosub 100:print a:end\n100 a=9:b=-1:print a;b;\"!\";a;:return", u"9-1!90\n"},
        PrintCase{"QuestionMarkAndDebug", "10 A=2:? A:debug A;\"d\":?\"q\";", u"2\n2d\nq"},
        PrintCase{"AfterThen", "10 A=1:if A then print \"t\";A\n20 if A=0 then print \"f\"\n30 print \"e\"",
                  u"t1\ne\n"},
        PrintCase{"BeforeARemark", "10 print \"r\";'x\n20 A=3:print A'y", u"r3\n"},
        // Not compiled: items that are no literal or lone variable, among those that are.
        PrintCase{"NextToOtherItems", "10 A=4:print \"a\"A;A+1;chr 66;\"c\"\"d\"I;-A", u"a45Bcd0-4\n"},
        PrintCase{"RowEndsAndWraps",
                  "10 print \"abcdefghijklmnopqrs\";1:print \"abcdefghijklmnopqrst\";:print \"|\"\n"
                  "20 print \"abcdefghijklmnopqrstuvwxyz\";\"0123456789ABCDEF\";12345",
                  u"abcdefghijklmnopqrs1\nabcdefghijklmnopqrst|\nabcdefghijklmnopqrstuvwxyz0123456789ABCDEF12345\n"}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

// Every compiled reading of an element by a variable index, at the edges of the
// array (whose size is what the program leaves of the program area): below it,
// at its first and last element, at its size and one past it.
TEST(StatementCache, ElementIndexesAtTheEdgesOfTheArray) {
  // Each form reaches the elements from index + low to index + high.
  struct Form {
    const char* text;
    int low, high;
  };
  const Form forms[] = {{"@(A)=7", 0, 0},
                        {"@(a)=7", 0, 0},
                        {"@(A)=A+1", 0, 0},
                        {"B=@(A)", 0, 0},
                        {"if @(A)=0 then B=1", 0, 0},
                        {"if @(a)<>5 then B=1", 0, 0},
                        {"for I=1 to 2:@(A)=I:next", 0, 0},
                        // A loop of one element set and its next, in its first round and in a later one.
                        {"for I=1 to 2 @(A)=7 next", 0, 0},
                        {"for I=A to A+1 @(I)=7 next", 0, 1},
                        {"for i=A to A-1 step -1 @(i)=7 next", -1, 0}};
  for (const Form& form : forms) {
    // The index is written with 4 hexadecimal digits, so the program's size is the same for every index.
    const auto programWith = [&form](int index) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(index) & 0xFFFF);
      return std::string("10 A=") + hex + ":a=A\n20 " + form.text + "\n30 print 1";
    };
    ScriptRun probe;
    RunBothWays(programWith(0), probe, probe);
    const int size = (kProgramAreaSize - probe.interpreter->ProgramSize()) / 2;
    for (const int index : {-1, 0, 1, size - 2, size - 1, size, size + 1}) {
      ScriptRun read, compiled;
      RunBothWays(programWith(index), read, compiled);
      const bool inside = index + form.low >= 0 && index + form.high < size;
      EXPECT_EQ(read.Printed(), inside ? u"1\n" : u"Out of Array Subscription in 20\a\n") << form.text << " " << index;
      EXPECT_EQ(compiled.Printed(), read.Printed()) << form.text << " " << index;
      EXPECT_EQ(compiled.interpreter->Global('B'), read.interpreter->Global('B')) << form.text << " " << index;
      EXPECT_EQ(compiled.interpreter->Global('I'), read.interpreter->Global('I')) << form.text << " " << index;
      const auto readArea = read.interpreter->ProgramArea(), compiledArea = compiled.interpreter->ProgramArea();
      EXPECT_TRUE(std::equal(readArea.begin(), readArea.end(), compiledArea.begin())) << form.text << " " << index;
    }
  }
}

// A surface that makes a break request when a point is set at x = 5 or a ! is
// printed (pset or that print in the program stands for a key pressed at that
// moment), the request seen at the next statement start the program meets.
class BreakingSurface final : public NullSurface {
public:
  void Transcript(char16_t unit, bool typed) override {
    if (typed) return;
    printedText.push_back(unit);
    if (unit == u'!' && request != nullptr) RequestBreak(*request);
  }
  void ShowPixel(int x, int, Colour) override {
    if (x == 5 && request != nullptr) RequestBreak(*request);
  }
  AttentionWord* request = nullptr;
  std::u16string printedText;
};

struct BreakCase {
  const char* name;
  const char* program;
  const char16_t* printed; // from the break message on
};

class BreakInCompiledSteps : public ::testing::TestWithParam<BreakCase> {};

// The break request is seen at the same statement start both ways: the same line
// in the message, the same values left behind.
TEST_P(BreakInCompiledSteps, StopsAtTheSameStatement) {
  using BreakingRun = testing::BasicScriptRun<BreakingSurface>;
  BreakingRun read, compiled;
  read.surface.request = &read.interpreter->Attention();
  compiled.surface.request = &compiled.interpreter->Attention();
  RunBothWays(std::string("1 graph 4,8,8\n") + GetParam().program, read, compiled);
  EXPECT_EQ(read.surface.printedText.substr(0, std::char_traits<char16_t>::length(GetParam().printed)),
            GetParam().printed);
  EXPECT_EQ(compiled.surface.printedText, read.surface.printedText);
  for (char v = 'A'; v <= 'Z'; ++v) EXPECT_EQ(compiled.interpreter->Global(v), read.interpreter->Global(v)) << v;
  const auto readArea = read.interpreter->ProgramArea(), compiledArea = compiled.interpreter->ProgramArea();
  EXPECT_TRUE(std::equal(readArea.begin(), readArea.end(), compiledArea.begin()));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BreakInCompiledSteps,
    ::testing::Values(
        // After the pset: the element store, the if on an element, next, each in the same line.
        BreakCase{"BeforeAnElementStore", "10 for I=1 to 9:pset I,0:@(I)=I:A=A+1:next", u"Break in 10"},
        // A loop that resumes in an earlier line leaves its next's line the current one.
        BreakCase{"BeforeAnElementTest", "10 for I=1 to 9:pset I,0:if @(I)=0 then A=A+1\n20 next", u"Break in 20"},
        BreakCase{"BeforeNext", "10 for I=1 to 9:A=A+1:pset I,0:next", u"Break in 10"},
        BreakCase{"BeforeTheNextLine", "10 for I=1 to 9:X=I:pset X,Y\n20 A=A+1:next", u"Break in 20"},
        BreakCase{"BeforeAReturn", "10 for I=1 to 9:gosub 100:next\n20 end\n100 X=I:pset X,Y:return", u"Break in 100"},
        BreakCase{"BeforeAGosubsTarget", "10 for I=1 to 9:pset I,0:gosub 100:next\n20 end\n100 A=A+1:return",
                  u"Break in 10"},
        BreakCase{"InALocalLoop", "10 gosub 100:end\n100 for i=1 to 9:x=i:pset x,y:a=a+1:A=i:next", u"Break in 100"},
        // While a print's text goes to the screen: seen after the print, in its
        // line, at the line's end, after one compiled as the statement after then
        // (in a loop resumed from the line after, which stays the current line).
        BreakCase{"AfterAPrintInItsLine", "10 for I=1 to 9:A=A+1:print \"!\";I;:B=B+1:next", u"!1Break in 10"},
        BreakCase{"AfterAPrintEndingItsLine", "10 for I=1 to 9:A=A+1:print A;\"!\"\n20 B=B+1:next", u"1!\nBreak in 10"},
        BreakCase{"AfterAPrintAfterThen", "10 for i=1 to 9:a=a+1:if a=3 then print a,\"!\";:A=a\n20 next",
                  u"3\t!Break in 20"}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

// A break request that comes from another thread (as a key press does) while a
// loop of one element set and its next goes round, which it does until then:
// it is seen in the loop, both ways, with the loop's values left as they were.
// The same for the one-line if/goto loops around an element store, which go
// round until then: at the end and at the start of the line.
// Presses BREAK from another thread every 20 ms until it goes: a break that
// comes before the script's run has begun is cleared by it, as a key pressed
// then would be, so one press at a guessed moment could miss the loop on a
// slow machine.
class RepeatedBreak {
public:
  explicit RepeatedBreak(AttentionWord& request)
      : key_([this, &request] {
          while (!done_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            RequestBreak(request);
          }
        }) {}
  ~RepeatedBreak() {
    done_.store(true);
    key_.join();
  }
  RepeatedBreak(const RepeatedBreak&) = delete;
  RepeatedBreak& operator=(const RepeatedBreak&) = delete;

private:
  std::atomic<bool> done_{false};
  std::thread key_;
};

TEST(StatementCache, BreakWhileAGotoLoopGoesRound) {
  TemporaryFolder folder;
  const auto file = folder / "loop.qm";
  for (const char16_t* program : {u"\uFEFF10 B=1\r\n20 @(B)=7:B=B+Z:if B<5 then 20\r\n",
                                  u"\uFEFF10 B=1\r\n20 if B<5 then @(B)=7:B=B+Z:goto 20\r\n"}) {
    testing::WriteBytes(file, testing::Utf16Bytes(program));
    for (const bool compiledCode : {false, true}) {
      ScriptRun run;
      run.interpreter->UseCompiledCode(compiledCode);
      int status = -1;
      {
        const RepeatedBreak key(run.interpreter->Attention());
        status = run.Run(file, std::chrono::seconds(5));
      }
      ASSERT_NE(status, -1) << compiledCode;
      EXPECT_EQ(run.Printed().substr(0, 11), u"Break in 20") << compiledCode;
      EXPECT_EQ(run.interpreter->Global('B'), 1) << compiledCode;
      const auto area = run.interpreter->ProgramArea();
      EXPECT_EQ(area[run.interpreter->ProgramSize() + 2], 7) << compiledCode;
    }
  }
}

TEST(StatementCache, BreakWhileAnElementLoopGoesRound) {
  TemporaryFolder folder;
  const auto file = folder / "loop.qm";
  testing::WriteBytes(file, testing::Utf16Bytes(u"\uFEFF10 B=1:for I=5 to 3 step 0 @(B)=7 next\r\n"));
  for (const bool compiledCode : {false, true}) {
    ScriptRun run;
    run.interpreter->UseCompiledCode(compiledCode);
    int status = -1;
    {
      const RepeatedBreak key(run.interpreter->Attention());
      status = run.Run(file, std::chrono::seconds(5));
    }
    ASSERT_NE(status, -1) << compiledCode;
    EXPECT_EQ(run.Printed().substr(0, 11), u"Break in 10") << compiledCode;
    EXPECT_EQ(run.interpreter->Global('I'), 5) << compiledCode;
    const auto area = run.interpreter->ProgramArea();
    const std::size_t element = run.interpreter->ProgramSize() + 2; // @(1), low byte first
    EXPECT_EQ(area[element], 7) << compiledCode;
    EXPECT_EQ(area[element + 1], 0) << compiledCode;
  }
}

} // namespace
} // namespace vz
