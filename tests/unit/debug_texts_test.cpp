// A debug panel's words, as every face with the room shows them: the heading
// by the program's state (a program waiting for its own input still runs) and
// each kind of control stack frame.
#include "control/debug_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

TEST(DebugTexts, TheHeadingSaysWhetherAProgramRuns) {
  struct Case {
    std::optional<std::uint16_t> pausedIn;
    bool atConsolePrompt;
    DebugPanelState state;
    std::u16string_view heading;
  };
  const Case cases[] = {
      {20, false, DebugPanelState::kPaused, u"Paused in 20"},
      {32767, true, DebugPanelState::kPaused, u"Paused in 32767"},
      {std::nullopt, false, DebugPanelState::kRunning, u"Running (F8 pauses at the next statement)"},
      {std::nullopt, true, DebugPanelState::kNotRunning,
       u"Not running (F8 pauses the next run at its first statement)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DebugPanelStateOf(c.pausedIn, c.atConsolePrompt), c.state);
    EXPECT_EQ(DebugHeading(c.pausedIn, c.atConsolePrompt), c.heading);
  }
}

TEST(DebugTexts, FramesAreWordedByKind) {
  struct Case {
    DebugFrame frame;
    std::u16string_view text;
  };
  const Case cases[] = {
      {{true, 30}, u"gosub, returns to 30"},
      {{true, 0}, u"gosub, returns to 0"}, // a gosub in a direct line
      {{false, 10, 'I', -1, 3, 1}, u"for I to 3 step 1 (line 10)"},
      {{false, 40, 'k', -1, -32768, -2}, u"for k to -32768 step -2 (line 40)"},
      {{false, 50, 0, 5, 9, 1}, u"for @(5) to 9 step 1 (line 50)"},
  };
  for (const Case& c : cases) EXPECT_EQ(DebugFrameText(c.frame), c.text);
}

} // namespace
} // namespace vz
