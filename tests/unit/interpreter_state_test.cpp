// The interpreter state record alone: what ClearRuntime resets before a run and
// what it leaves as it was.
#include <gtest/gtest.h>

#include "interp/interpreter_state.h"

namespace vz {
namespace {

TEST(InterpreterState, ClearRuntimeResetsTheRunAndKeepsTheRest) {
  InterpreterState state;
  const int first = state.Rand(), second = state.Rand();
  state.globals_.fill(7);
  state.control_.Locals().value.fill(5);
  static const std::uint8_t bytes[] = {0x0A, 0, 6, 0, 0x0D, 0};
  ASSERT_NE(state.control_.Push(kFrameGosub, bytes, 1), nullptr);
  state.control_.Locals().value[0] = 9;
  state.execPointer_ = state.continuePointer_ = bytes;
  state.currentLine_ = 10;
  state.directMode_ = true;
  state.runRequest_ = RunRequest::Run;
  state.attention_.fetch_or(kAttentionTrace);
  state.Srand(99);

  state.ClearRuntime();
  for (const std::int16_t v : state.globals_) EXPECT_EQ(v, 0);
  EXPECT_EQ(state.control_.Depth(), 0);
  for (const std::int16_t v : state.control_.Locals().value) EXPECT_EQ(v, 0); // the top level's, zeroed
  // A call at depth 1 finds the locals that slot held zeroed too.
  ASSERT_NE(state.control_.Push(kFrameGosub, bytes, 1), nullptr);
  EXPECT_EQ(state.control_.Locals().value[0], 0);
  EXPECT_EQ(state.execPointer_, nullptr);
  EXPECT_EQ(state.continuePointer_, nullptr);
  EXPECT_EQ(state.currentLine_, 0);
  // The random sequence starts again as after any other ClearRuntime.
  EXPECT_EQ(state.Rand(), first);
  EXPECT_EQ(state.Rand(), second);
  // Not the run: the mode, the request, the trace.
  EXPECT_TRUE(state.directMode_);
  EXPECT_EQ(state.runRequest_, RunRequest::Run);
  EXPECT_NE(state.attention_.load() & kAttentionTrace, 0u);
}

} // namespace
} // namespace vz
