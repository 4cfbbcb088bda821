/*
 * Looks a page button's name up in a fixed table and gives the panel toggle or debugger command it
 * stands for; an unlisted name gives nullopt.
 */
#include "web/debug_buttons.h"

#include <array>
#include <utility>

namespace vz::web {

namespace {

// The panel entry leaves its command at kNone.
constexpr std::array<std::pair<std::string_view, DebugButton>, 6> kButtons{{
    {"panel", {true}},
    {"continue", {false, DebugCommand::kContinue}},
    {"step", {false, DebugCommand::kStep}},
    {"over", {false, DebugCommand::kStepOver}},
    {"out", {false, DebugCommand::kStepOut}},
    {"breakpoint", {false, DebugCommand::kBreakpoint}},
}};

} // namespace

std::optional<DebugButton> DebugButtonNamed(std::string_view name) {
  for (const auto& [named, button] : kButtons)
    if (named == name) return button;
  return std::nullopt;
}

} // namespace vz::web
