/*
 * Puts the debugger's state and control frames into the panel's words. The heading takes its state
 * from the same function a face can call, so the two agree.
 */
#include "control/debug_texts.h"

#include <string>
#include <string_view>

#include "interp/format.h"

namespace vz {

DebugPanelState DebugPanelStateOf(std::optional<std::uint16_t> pausedIn, bool atConsolePrompt) {
  // A parked line outweighs the prompt flag, which lets DebugHeading read pausedIn in its paused
  // case.
  if (pausedIn) return DebugPanelState::kPaused;
  return atConsolePrompt ? DebugPanelState::kNotRunning : DebugPanelState::kRunning;
}

std::u16string DebugHeading(std::optional<std::uint16_t> pausedIn, bool atConsolePrompt) {
  switch (DebugPanelStateOf(pausedIn, atConsolePrompt)) {
  case DebugPanelState::kPaused: return u"Paused in " + DecimalText(*pausedIn);
  case DebugPanelState::kRunning: return u"Running (F8 pauses at the next statement)";
  case DebugPanelState::kNotRunning: break;
  }
  return u"Not running (F8 pauses the next run at its first statement)";
}

std::u16string DebugFrameText(const DebugFrame& frame) {
  if (frame.gosub) return u"gosub, returns to " + DecimalText(frame.line);
  const std::u16string variable = frame.variable != 0 ? std::u16string(1, static_cast<char16_t>(frame.variable))
                                                      : u"@(" + DecimalText(frame.element) + u")";
  return u"for " + variable + u" to " + DecimalText(frame.limit) + u" step " + DecimalText(frame.step) + u" (line " +
         DecimalText(frame.line) + u")";
}

} // namespace vz
