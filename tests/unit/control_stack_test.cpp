// The control stack on its own: the locals follow gosub frames, a return finds
// the innermost gosub frame through for frames, and a full stack refuses.
#include <gtest/gtest.h>

#include <random>

#include "interp/control_stack.h"

namespace vz {
namespace {

const std::uint8_t kSomewhere[4] = {};

TEST(ControlStackTest, EachCallDepthHasItsOwnLocalsAndAReturnGivesTheCallersBack) {
  ControlStack stack;
  stack.Locals().value[0] = 1;
  ASSERT_NE(stack.Push(kFrameGosub, kSomewhere, 7), nullptr);
  EXPECT_EQ(stack.Locals().value[0], 0);
  stack.Locals().value[0] = 2;
  ASSERT_NE(stack.Push(kFrameFor, kSomewhere + 1, 7), nullptr);
  EXPECT_EQ(stack.Locals().value[0], 2);        // a for frame has no locals of its own
  const ControlFrame* frame = stack.PopGosub(); // through the for frame
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->resumeAt, kSomewhere);
  EXPECT_EQ(frame->resumeGeneration, 7u);
  EXPECT_EQ(stack.Depth(), 0);
  EXPECT_EQ(stack.Locals().value[0], 1);
  // The next call at this depth finds the locals as the last one left them.
  ASSERT_NE(stack.Push(kFrameGosub, kSomewhere, 8), nullptr);
  EXPECT_EQ(stack.Locals().value[0], 2);
}

TEST(ControlStackTest, AReturnWithoutGosubEmptiesTheStack) {
  ControlStack stack;
  EXPECT_EQ(stack.PopGosub(), nullptr);
  ASSERT_NE(stack.Push(kFrameFor, kSomewhere, 1), nullptr);
  ASSERT_NE(stack.Push(kFrameFor, kSomewhere, 1), nullptr);
  EXPECT_EQ(stack.PopGosub(), nullptr);
  EXPECT_EQ(stack.Depth(), 0);
  EXPECT_EQ(stack.InnermostFor(), nullptr);
}

TEST(ControlStackTest, OneSlotStaysFreeAndKeepBottomRestoresTheLocals) {
  ControlStack stack;
  for (int i = 0; i < kControlSlots - 1; ++i) {
    ASSERT_NE(stack.Push(i % 2 == 0 ? kFrameGosub : kFrameFor, kSomewhere, 1), nullptr) << i;
    stack.Locals().value[1] = static_cast<std::int16_t>(10 + i);
  }
  EXPECT_EQ(stack.Push(kFrameFor, kSomewhere, 1), nullptr);
  EXPECT_EQ(stack.Depth(), kControlSlots - 1);
  stack.KeepBottom(2); // a gosub frame (set to 11 by the for frame above it) and a for frame
  EXPECT_EQ(stack.Depth(), 2);
  EXPECT_EQ(stack.Locals().value[1], 11);
  EXPECT_NE(stack.InnermostFor(), nullptr);
  stack.Clear();
  EXPECT_EQ(stack.Depth(), 0);
  EXPECT_EQ(stack.Locals().value[1], 0);
}

// The innermost for frame is found at the top as frames come and go: after every
// push, pop and cut it must be the top frame when that is a for frame, and none
// otherwise. The frame a loop's next steps when there is none (the top frame of
// another kind, or the one under the bottom) never steps a loop's variable and
// its end test always fails, however the slots were used before.
TEST(ControlStackTest, TheInnermostForFrameFollowsEveryChange) {
  std::mt19937 random(7);
  ControlStack stack;
  stack.Clear();
  std::int16_t loopVariable = 0;
  for (int step = 0; step < 5000; ++step) {
    const ControlFrame* top = stack.Depth() > 0 ? &stack.Frame(stack.Depth() - 1) : nullptr;
    switch (std::uniform_int_distribution<int>(0, 4)(random)) {
    case 0: stack.Push(kFrameGosub, kSomewhere, 0); break;
    case 1:
      if (ControlFrame* frame = stack.Push(kFrameFor, kSomewhere, 0))
        stack.SetLoop(*frame, step % 3 == 0 ? nullptr : &loopVariable, 1, 32767, step % 5 - 2);
      break;
    case 2: stack.PopGosub(); break;
    case 3:
      if (top != nullptr && top->kind == kFrameFor) stack.PopFor();
      break;
    default:
      if (std::uniform_int_distribution<int>(0, 9)(random) == 0)
        stack.KeepBottom(std::uniform_int_distribution<int>(0, stack.Depth())(random));
      break;
    }
    top = stack.Depth() > 0 ? &stack.Frame(stack.Depth() - 1) : nullptr;
    const ControlFrame* expected = top != nullptr && top->kind == kFrameFor ? top : nullptr;
    ASSERT_EQ(stack.InnermostFor(), expected) << "after step " << step;
    if (expected == nullptr) {
      const ControlFrame& none = stack.InnermostForOrNone();
      ASSERT_NE(none.loopVariable, &loopVariable) << "after step " << step;
      ASSERT_EQ(none.flippedLimit, ControlFrame::kAlwaysEnds) << "after step " << step;
    }
  }
}

} // namespace
} // namespace vz
