#include "control/debug_texts.h"

#include <string>
#include <string_view>

namespace vz {

namespace {

std::u16string Number(long long value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

} // namespace

DebugPanelState DebugPanelStateOf(std::optional<std::uint16_t> pausedIn, bool atConsolePrompt) {
  if (pausedIn) return DebugPanelState::kPaused;
  return atConsolePrompt ? DebugPanelState::kNotRunning : DebugPanelState::kRunning;
}

std::u16string DebugHeading(std::optional<std::uint16_t> pausedIn, bool atConsolePrompt) {
  switch (DebugPanelStateOf(pausedIn, atConsolePrompt)) {
  case DebugPanelState::kPaused: return u"Paused in " + Number(*pausedIn);
  case DebugPanelState::kRunning: return u"Running (F8 pauses at the next statement)";
  case DebugPanelState::kNotRunning: break;
  }
  return u"Not running (F8 pauses the next run at its first statement)";
}

std::u16string DebugFrameText(const DebugFrame& frame) {
  if (frame.gosub) return u"gosub, returns to " + Number(frame.line);
  const std::u16string variable = frame.variable != 0 ? std::u16string(1, static_cast<char16_t>(frame.variable))
                                                      : u"@(" + Number(frame.element) + u")";
  return u"for " + variable + u" to " + Number(frame.limit) + u" step " + Number(frame.step) + u" (line " +
         Number(frame.line) + u")";
}

} // namespace vz
