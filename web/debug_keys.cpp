/*
 * Sorts a key press or a button name into a debugger action without keeping any state: the caller
 * passes in whether the panel is open and the program paused. The tests run from the panel key to
 * the function keys to typed characters, and the first that applies decides.
 */
#include "web/debug_keys.h"

#include <array>
#include <utility>

#include "console/virtual_keys.h"

namespace vz::web {

namespace {

constexpr int kF5 = vk::kF1 + 4, kF8 = vk::kF1 + 7, kF9 = vk::kF1 + 8, kF12 = vk::kF1 + 11;

// The letters that stand for the function keys while paused.
DebugAction LetterAction(char16_t unit) {
  // Bit 0x20 is all that separates the cases in ASCII: C, 0x43, becomes 0x63, c.
  switch (unit | 0x20) { // either case
  case u'c': return DebugAction::Continue;
  case u's': return DebugAction::Step;
  case u'o': return DebugAction::StepOver;
  case u'u': return DebugAction::StepOut;
  case u'b': return DebugAction::Breakpoint;
  default: return DebugAction::None;
  }
}

constexpr std::array<std::pair<std::string_view, DebugAction>, 6> kNamed{{
    {"panel", DebugAction::Panel},
    {"continue", DebugAction::Continue},
    {"step", DebugAction::Step},
    {"over", DebugAction::StepOver},
    {"out", DebugAction::StepOut},
    {"breakpoint", DebugAction::Breakpoint},
}};

} // namespace

DebugAction DebugActionOf(const DebugKey& key, bool panelOpen, bool paused) {
  if (key.virtualKey == kF12 && !key.alt) return DebugAction::Panel;
  if (!panelOpen || key.alt) return DebugAction::None;
  switch (key.virtualKey) {
  case kF5: return DebugAction::Continue;
  case kF8:
    if (key.control) return DebugAction::StepOut;
    return key.shift ? DebugAction::StepOver : DebugAction::Step;
  case kF9: return DebugAction::Breakpoint;
  default: break;
  }
  // Past the function keys, a key that types nothing, or one held with Ctrl, stays with the
  // console even while paused.
  if (!paused || key.control || key.unit == 0) return DebugAction::None;
  const DebugAction letter = key.unit < 0x80 ? LetterAction(key.unit) : DebugAction::None;
  return letter != DebugAction::None ? letter : DebugAction::Swallow;
}

std::optional<DebugAction> DebugActionNamed(std::string_view name) {
  for (const auto& [named, action] : kNamed)
    if (named == name) return action;
  return std::nullopt;
}

} // namespace vz::web
