// The statement routines alone, over a state of their own: what gosub, return
// and for leave on the control stack, which no transcript shows.
#include <gtest/gtest.h>

#include "interp/statement_routines.h"
#include "layer_rig.h"

namespace vz {
namespace {

class Routines : public testing::OpenLayer<StatementRoutines> {
public:
  using OpenLayer::OpenLayer;
  // Runs the statement at the execution position, as the statement loop does.
  void RunStatement() {
    while (kSeparator[*execPointer_]) ++execPointer_;
    const Byte token = *execPointer_++;
    ExecuteStatement(token);
  }
};

// A gosub from a direct line keeps where that line goes on and which line it
// was; return goes back there, or, when a newer direct line has replaced it, to
// the end of the present one, so that the old line's bytes are never run.
TEST(StatementRoutines, ReturnGoesBackIntoTheDirectLineThatCalledOnlyWhileItStands) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "the direct line replaced" : "the direct line standing");
    testing::LayerRig<Routines> rig;
    Routines& r = *rig.layer;
    ASSERT_TRUE(r.Store(u"100 return"));
    ASSERT_TRUE(r.Direct(u"gosub 100:A=1"));
    const std::uint32_t caller = r.directGeneration_;
    const LocalFrame* const topLevel = &r.control_.Locals();
    r.RunStatement();
    ASSERT_FALSE(r.stopFlag_);
    ASSERT_EQ(r.control_.Depth(), 1);
    const ControlFrame& frame = r.control_.Frame(0);
    EXPECT_EQ(frame.kind, kFrameGosub);
    EXPECT_EQ(*frame.resumeAt, ':'); // just after the gosub, in the token line
    EXPECT_EQ(frame.resumeGeneration, caller);
    EXPECT_EQ(&r.control_.Locals(), &frame.locals); // the call has locals of its own
    EXPECT_FALSE(r.directMode_);
    EXPECT_EQ(r.currentLine_, 100);
    const auto* const resumeAt = frame.resumeAt;

    if (replaced) {
      ASSERT_TRUE(r.Direct(u"B=2"));
      r.EnterStored(100);
    }
    r.RunStatement(); // return
    ASSERT_FALSE(r.stopFlag_);
    EXPECT_EQ(r.control_.Depth(), 0);
    EXPECT_EQ(&r.control_.Locals(), topLevel);
    EXPECT_TRUE(r.directMode_);
    if (replaced) {
      // The end of "B=2", not the ":" of the line that called.
      EXPECT_EQ(r.execPointer_, SkipToEndOfLine(r.tokenLine_.data(), r.tokenLine_.data() + kTokenLineSize));
    } else {
      EXPECT_EQ(r.execPointer_, resumeAt);
    }
  }
}

// for sets its variable and pushes a frame with the loop's bounds, resuming
// after the statement at a landing still to be found; with the stack full it
// reports one overflow and neither assigns nor pushes.
TEST(StatementRoutines, ForPushesItsLoopOrOnAFullStackLeavesEverythingAsItWas) {
  testing::LayerRig<Routines> rig;
  Routines& r = *rig.layer;
  ASSERT_TRUE(r.Direct(u"for I=1 to 9 step 4:A=1"));
  r.RunStatement();
  ASSERT_FALSE(r.stopFlag_);
  ASSERT_EQ(r.control_.Depth(), 1);
  const ControlFrame& loop = r.control_.Frame(0);
  EXPECT_EQ(loop.kind, kFrameFor);
  EXPECT_EQ(loop.loopVariable, &r.globals_['I' - 'A']);
  EXPECT_FALSE(loop.IsElementLoop());
  EXPECT_EQ(loop.limit, 9);
  EXPECT_EQ(loop.step, 4);
  EXPECT_EQ(*loop.resumeAt, ':');
  EXPECT_EQ(loop.compiledResume.kind, CodeLanding::Kind::kUnresolved);
  EXPECT_EQ(r.globals_['I' - 'A'], 1);

  while (r.control_.Depth() < kControlSlots - 1) ASSERT_TRUE(r.control_.Push(kFrameFor, r.tokenLine_.data(), 0));
  ASSERT_TRUE(r.Direct(u"for I=5 to 9"));
  r.RunStatement();
  EXPECT_TRUE(r.stopFlag_);
  EXPECT_EQ(r.runRequest_, RunRequest::Direct);
  EXPECT_EQ(r.control_.Depth(), kControlSlots - 1);
  EXPECT_EQ(r.globals_['I' - 'A'], 1); // not assigned
  EXPECT_EQ(rig.surface.printedText, u"Stack Overflow in 0\a\n");
}

} // namespace
} // namespace vz
