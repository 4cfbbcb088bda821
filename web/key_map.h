// The page's keys as the handheld's virtual-key codes (console/virtual_keys.h):
// a keydown's `code` names the physical key, so a shifted symbol gives the code
// of the key that carries it, as on the window; without a code (some phones'
// soft keyboards, synthetic events) its `key` is used for letters, digits and
// the named keys.
#pragma once

#include <string_view>

namespace vz::web {

// The virtual-key code of a key, or -1 for keys the handheld has no code for.
int VirtualKeyOf(std::string_view code, std::string_view key);

} // namespace vz::web
