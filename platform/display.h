// Whether a graphical display can be reached, as every face decides it.
#pragma once

namespace vz::platform {

// A Wayland socket, or an X display whose local socket exists (a display on
// another host is taken as reachable). A variable naming a display that is gone
// (a closed session, a container without a server) counts as none, so that a
// face does not try to open a window that cannot open.
bool DisplayReachable();

} // namespace vz::platform
