// What a debug panel says in words, the same in every face that has the room:
// its heading (paused in a line, running, or not running) and each frame of
// the control stack. A panel is "not running" only at the console's own line
// request; a program that waits for its own input still runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "control/debugger.h"

namespace vz {

enum class DebugPanelState { kPaused, kRunning, kNotRunning };

// `pausedIn`: the line a parked program stands in, nothing when none is parked;
// `atConsolePrompt`: the console's own line is asked for.
DebugPanelState DebugPanelStateOf(std::optional<std::uint16_t> pausedIn, bool atConsolePrompt);

// "Paused in N", "Running (F8 pauses at the next statement)" or
// "Not running (F8 pauses the next run at its first statement)".
std::u16string DebugHeading(std::optional<std::uint16_t> pausedIn, bool atConsolePrompt);

// "gosub, returns to N", or "for V to L step S (line N)" with V a variable's
// name or "@(I)".
std::u16string DebugFrameText(const DebugFrame& frame);

} // namespace vz
