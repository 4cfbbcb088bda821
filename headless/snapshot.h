// What the headless face leaves at the end of a session: the screen's text and
// the graphics plane's picture.
#pragma once

#include <string>

#include "console/graphics_plane.h"
#include "console/screen.h"

namespace vz::headless {

// One line per screen row, UTF-8, each ended by LF: the stored characters of
// every column (0 shown as a blank), trailing blanks and 0 cells removed.
std::string ScreenText(const Screen& screen);

// The plane as a binary PPM (P6) of its own size; empty when no plane is open.
std::string PlanePpm(GraphicsPlane& plane);

} // namespace vz::headless
