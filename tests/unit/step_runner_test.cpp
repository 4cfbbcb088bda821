// The step runner alone, over a state of its own: where it hands a stored
// program back to the statement loop. A hand-over must leave execution exactly
// where the statement loop would look at the attention word (or go on itself),
// with the lines entered that it would have entered, and no statement run twice
// or left out.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "interp/step_runner.h"
#include "layer_rig.h"

namespace vz {
namespace {

class Runner : public testing::OpenLayer<StepRunner> {
public:
  using OpenLayer::OpenLayer;
  using StepRunner::attention_;
  using StepRunner::continuePointer_;
  using StepRunner::RunSteps;
  using StepRunner::SetLineWatched;
};

TEST(StepRunner, HandsOverWhereTheStatementLoopLooksAtTheAttentionWord) {
  struct Case {
    const char* name;
    std::initializer_list<std::u16string_view> lines;
    std::uint32_t attention;
    std::uint16_t watched;  // a line watched (0: none)
    int a, b, c;            // A, B and C after the hand-over
    std::uint16_t line;     // the current line then
    std::uint16_t inRecord; // the line whose record holds the position
    std::uint8_t byte;      // the byte there
  };
  const Case cases[] = {
      {"a break, before the next statement of the line",
       {u"10 A=A+1:goto 10"},
       kAttentionBreak,
       0,
       1,
       0,
       0,
       10,
       10,
       kGoto},
      {"a break, after a jump entered its line", {u"10 goto 20", u"20 A=1"}, kAttentionBreak, 0, 0, 0, 0, 20, 20, 'A'},
      {"a break, at the end of a line, before the next is entered",
       {u"10 A=1", u"20 B=2"},
       kAttentionBreak,
       0,
       1,
       0,
       0,
       10,
       10,
       kTokEol},
      {"a watch of the next line, not before the statements of this one",
       {u"10 A=1:B=2", u"20 C=3"},
       kAttentionLineWatch,
       20,
       1,
       2,
       0,
       10,
       10,
       kTokEol},
      {"a watch of another line: no hand-over before the slow landing at the program's end",
       {u"10 A=1:goto 20", u"20 B=2", u"30 C=3"},
       kAttentionLineWatch,
       10,
       1,
       2,
       3,
       30,
       30,
       kTokEol},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LayerRig<Runner> rig;
    Runner& r = *rig.layer;
    for (const std::u16string_view line : c.lines) ASSERT_TRUE(r.Store(line));
    r.EnterStored(10);
    r.continuePointer_ = r.execPointer_;
    if (c.watched != 0) r.SetLineWatched(c.watched, true);
    r.attention_.store(c.attention);

    EXPECT_FALSE(r.RunSteps()); // handed over, not stopped
    EXPECT_FALSE(r.stopFlag_);
    EXPECT_EQ(r.globals_['A' - 'A'], c.a);
    EXPECT_EQ(r.globals_['B' - 'A'], c.b);
    EXPECT_EQ(r.globals_['C' - 'A'], c.c);
    EXPECT_EQ(r.currentLine_, c.line);
    EXPECT_GE(r.OffsetInLine(c.inRecord), 4);
    EXPECT_EQ(*r.execPointer_, c.byte);
    EXPECT_EQ(r.attention_.load(), c.attention); // the runner takes nothing: the loop does
  }
}

} // namespace
} // namespace vz
