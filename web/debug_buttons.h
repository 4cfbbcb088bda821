// The debug panel's buttons, by the names the page gives them (data-debug):
// "panel" opens or closes the panel, the others stand for the keys' commands
// (control/debug_keys.h), which the browser may keep for itself (F5 reloads).
#pragma once

#include <optional>
#include <string_view>

#include "control/debug_keys.h"

namespace vz::web {

struct DebugButton {
  bool panel = false;                         // Close: the panel's own toggle
  DebugCommand command = DebugCommand::kNone; // else the command it gives
};

// "panel", "continue", "step", "over", "out" or "breakpoint"; nothing for any
// other name.
std::optional<DebugButton> DebugButtonNamed(std::string_view name);

} // namespace vz::web
