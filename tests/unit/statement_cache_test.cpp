// The compiled steps of stored statements must do exactly what reading their token
// bytes does: the same output, the same first error and the line it names, the
// same values left behind. Random programs full of jumps, calls and loops are run
// both ways and their transcripts compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "script_run.h"

namespace vz {
namespace {

using testing::ScriptRun;
using testing::TemporaryFolder;

// Every line starts with a guard that counts line entries and ends the run after
// 400 of them with an error (an array index out of bounds; an if would skip the
// rest of its line). A loop that stays inside one line is bounded, because each
// line holds at most one for and the loop variables (I, J, K, i) are assigned by
// nothing else.
class ProgramMaker {
public:
  explicit ProgramMaker(unsigned seed) : random_(seed) {}

  std::string Program() {
    // Half the programs put return and next anywhere. The others loop in a main
    // part that calls lines of a second part, where the returns are, and only
    // have next after a for, so that they run long.
    orderly_ = Pick(2) == 0;
    std::string program;
    const int lines = 4 + Pick(12);
    main_ = orderly_ ? lines / 2 : lines;
    program += "1 graph 5,8,8\n";
    if (Pick(8) == 0) program += "5 tron\n";
    for (int n = 1; n <= lines; ++n) {
      std::string line = std::to_string(10 * n) + " Z=Z+1:@(Z/400*30000+9)=Z";
      bool hasFor = false;
      const int statements = 1 + Pick(4);
      for (int s = 0; s < statements; ++s) line += Separator() + Statement(lines, n > main_, hasFor);
      if (orderly_ && n == main_) line += ":goto 10";
      if (orderly_ && n > main_ && Pick(2) == 0) line += ":return";
      program += line + "\n";
    }
    if (Pick(6) == 0) program += std::to_string(10 * lines + 5) + " :\n"; // a line of separators only
    return program;
  }

private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  std::string Separator() {
    static const char* const kSeparators[] = {":", " ", " : ", "::", "\t"};
    return kSeparators[Pick(5)];
  }
  std::string Return(bool inCalledPart) { return !orderly_ || inCalledPart ? "return" : "print " + Operand() + ";:"; }
  std::string Next(bool hasFor) { return !orderly_ || hasFor ? "next" : Assignment(); }
  // A goto target: mostly lines that exist, now and then one that does not; in an
  // orderly program a line of the main part.
  std::string Line(int lines) {
    if (orderly_) return std::to_string(10 * (1 + Pick(main_)));
    return Pick(10) == 0 ? "7" : std::to_string(10 * (1 + Pick(lines)));
  }
  std::string Call(int lines, bool inCalledPart) {
    if (!orderly_) return "gosub " + Line(lines);
    if (inCalledPart) return Assignment();
    return "gosub " + std::to_string(10 * (main_ + 1 + Pick(lines - main_)));
  }
  std::string Operand() {
    // Orderly programs leave out the likely errors: @(A) and division.
    static const char* const kOperands[] = {"A", "B", "C", "a", "b",   "I",     "J",    "i",   "0",
                                            "1", "2", "3", "7", "100", "32767", "@(1)", "@(A)"};
    return kOperands[Pick(orderly_ ? 16 : 17)];
  }
  std::string Expression() {
    static const char* const kOperators[] = {"+", "-", "*", "/", "=", "<", ">=", " and ", "<>"};
    std::string text = Operand();
    for (int count = Pick(3); count > 0; --count) {
      const char* op = kOperators[Pick(9)];
      text += (orderly_ && *op == '/' ? "+" : op) + Operand();
    }
    if (Pick(12) == 0) text += "+rnd 3"; // not compiled: the statement is left to its routine
    return text;
  }
  std::string Target() { return Pick(5) == 0 ? "?" : std::string(1, "ABCab"[Pick(5)]); }
  std::string Assignment() {
    std::string target = Target();
    if (target == "?") target = "@(" + Expression() + ")";
    return target + "=" + Expression();
  }
  std::string Statement(int lines, bool inCalledPart, bool& hasFor) {
    switch (Pick(18)) {
    case 0:
    case 1:
    case 2:
    case 14:
    case 15: return Assignment();
    case 3: return "if " + Expression() + " then " + Assignment();
    case 4: return "if " + Expression() + " then " + Line(lines);
    case 5: return "goto " + Line(lines);
    case 6: return Pick(4) == 0 && !orderly_ ? "goto " + Operand() + "*10" : Call(lines, inCalledPart);
    case 7: return Return(inCalledPart);
    case 8:
      if (hasFor) return Next(hasFor);
      hasFor = true;
      // Steps of 1 and -1 always reach or pass the limit; a step of 2 could jump
      // over a limit of 32767 and wrap round, so it gets a small constant limit.
      switch (Pick(4)) {
      case 0: return std::string("for ") + "IJKi"[Pick(4)] + "=" + Operand() + " to 7 step 2";
      case 1: return std::string("for ") + "IJKi"[Pick(4)] + "=" + Operand() + " to " + Operand() + " step -1";
      default: return std::string("for ") + "IJKi"[Pick(4)] + "=" + Operand() + " to " + Operand();
      }
    case 9: return hasFor ? Next(hasFor) : Call(lines, inCalledPart);
    case 10: return Pick(3) == 0 ? Next(hasFor) : Return(inCalledPart);
    case 11: return "print " + Expression() + ";\" \";:"; // a print item list ends at a colon
    case 12: return Pick(2) ? "rem a remark" : "' a remark";
    case 13: return Pick(3) ? "@(3)=" + Expression() : "troff";
    default:
      // Points of an 8 x 8 plane, some outside it, and the odd pset without its y.
      switch (Pick(4)) {
      case 0: return "print pointr(" + Operand() + "," + Operand() + ");\":\";:";
      case 1: return "fcolor " + Operand() + ",9,9";
      default: return Pick(10) ? "pset " + Expression() + "," + Expression() : "pset " + Operand();
      }
    }
  }
  std::mt19937 random_;
  bool orderly_ = false;
  int main_ = 0; // the lines of the main part, 1 to main_
};

TEST(StatementCache, CompiledStatementsAgreeWithTheTokenReader) {
  TemporaryFolder folder;
  // VOROVEZE_FUZZ_SEED runs other programs than the usual ones.
  const char* seedText = std::getenv("VOROVEZE_FUZZ_SEED");
  ProgramMaker maker(seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261221u);
  const auto file = folder / "steps.qm";
  for (int round = 0; round < 400; ++round) {
    const std::string program = maker.Program();
    std::u16string text;
    for (char c : program) text += c == '\n' ? std::u16string(u"\r\n") : std::u16string(1, c);
    testing::WriteBytes(file, testing::Utf16Bytes(u"\uFEFF" + text));
    ScriptRun read, compiled;
    read.interpreter->UseCompiledCode(false);
    const int readStatus = read.Run(file, std::chrono::seconds(5));
    const int compiledStatus = compiled.Run(file, std::chrono::seconds(5));
    ASSERT_NE(readStatus, -1) << "a generated program did not stop:\n" << program;
    ASSERT_EQ(read.Printed(), compiled.Printed()) << "program:\n" << program;
    ASSERT_EQ(readStatus, compiledStatus) << "program:\n" << program;
    // The values left behind: the variables, the array in the program area, the plane.
    for (char v = 'A'; v <= 'Z'; ++v)
      ASSERT_EQ(read.interpreter->Global(v), compiled.interpreter->Global(v)) << "variable " << v << ", program:\n"
                                                                              << program;
    const auto readArea = read.interpreter->ProgramArea(), compiledArea = compiled.interpreter->ProgramArea();
    ASSERT_TRUE(std::equal(readArea.begin(), readArea.end(), compiledArea.begin())) << "program:\n" << program;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(read.plane.GetPixel(x, y), compiled.plane.GetPixel(x, y)) << x << "," << y << ":\n" << program;
  }
}

} // namespace
} // namespace vz
