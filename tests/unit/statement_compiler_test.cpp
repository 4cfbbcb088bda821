// The statement compiler alone, on a program store it is handed: which steps a
// line's statements become, by the step table's names, where the compiler fuses
// a shape into fewer steps and where it must not.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "interp/statement_compiler.h"
#include "interp/tokenizer.h"
#include "interp/tokens.h"

namespace vz {
namespace {

// Stores the lines of `program` (separated by \n) in order.
void Store(ProgramStore& store, const std::u16string& program) {
  std::size_t from = 0;
  while (from < program.size()) {
    std::size_t to = program.find(u'\n', from);
    if (to == std::u16string::npos) to = program.size();
    std::array<std::uint8_t, kTokenLineSize> tokens{};
    ASSERT_TRUE(TokenizeLine(std::u16string_view(program).substr(from, to - from), tokens));
    const std::uint8_t* end = SkipToEndOfLine(tokens.data() + 4, tokens.data() + tokens.size());
    const auto length = static_cast<std::size_t>(end - tokens.data()) + 1;
    const std::uint8_t* at = store.FindLineAtOrAfter(ReadU16(tokens.data() + 2));
    ASSERT_TRUE(store.Replace(static_cast<std::size_t>(at - store.Data()), 0, ReadU16(tokens.data() + 2),
                              {tokens.data() + 4, length - 4}));
    from = to + 1;
  }
}

struct CompileCase {
  const char* name;
  const char16_t* program;
  const char* steps; // the names of every step compiled from the first line on
};

class CompiledShapes : public ::testing::TestWithParam<CompileCase> {};

TEST_P(CompiledShapes, BecomeTheseSteps) {
  ProgramStore store;
  Store(store, GetParam().program);
  StatementCache cache;
  StatementCompiler compiler(store, cache);
  std::size_t first = 4;
  while (kSeparator[store.Data()[first]]) ++first;
  compiler.StatementStep(first);
  std::string names;
  for (std::uint32_t i = 1; i < cache.Size(); ++i) names += std::string(StepName(cache.Code()[i].code)) + " ";
  EXPECT_EQ(names, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Compiler, CompiledShapes,
    ::testing::Values(CompileCase{"SumOfTwoVariables", u"10 A=A+B:B=A+B:a=B+a",
                                  "kIncGlobalByGlobalSame kIncGlobalByGlobalSame kIncLocalByGlobal "},
                      CompileCase{"DifferenceIsNoSum", u"10 A=A-B", "kLoadGlobal kSubGlobal kStoreGlobal "},
                      CompileCase{"TestOfTwoVariables", u"10 if I<=S then 10", "kIfLeGlobalGlobal kGotoLine "},
                      CompileCase{"TestOfAVariableAndALocal", u"10 if I>s then A=1", "kIfGtGlobalLocal kSetGlobal "},
                      CompileCase{"LoopTestedAtTheEnd", u"10 @(I)=1:I=I+1:if I<=S then 10\n20 end",
                                  "kSetArrayGlobalLoopTest kIncGlobalSame kIfLeGlobalGlobalLineJump kGotoLine kCall "},
                      CompileCase{
                          "LoopTestedAtTheStart", u"10 if K<=S then @(K)=0:K=K+P:goto 10\n20 end",
                          "kIfLeGlobalGlobalLine kSetArrayGlobalLoopJump kIncGlobalByGlobalSame kGotoLine kCall "},
                      // Not the loop: the test reads another variable, the jump goes to another line.
                      CompileCase{"LoopTestingAnotherVariable", u"10 @(I)=1:I=I+1:if J<=S then 10\n20 end",
                                  "kSetArrayGlobalSame kIncGlobalSame kIfLeGlobalGlobalLineJump kGotoLine kCall "},
                      CompileCase{"JumpToAnotherLine", u"5 A=1\n10 @(I)=1:I=I+1:if I<=S then 5",
                                  "kSetGlobalLine kSetArrayGlobalSame kIncGlobalSame kIfLeGlobalGlobal kGotoLine "}),
    [](const ::testing::TestParamInfo<CompileCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vz
