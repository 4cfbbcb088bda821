// The terminal face: the full-screen console in a terminal, driving the same
// core, keyboard logic and line editor as the window. It takes the terminal on
// standard input and output for the life of the session and gives it back as
// it found it on every way out.
#pragma once

#include <string>

namespace vz::terminal {

struct FaceOptions {
  std::u16string file; // typed first as run "FILE", as the window does with a file
  // From the environment, so that tests can make the output repeatable:
  std::string colours;  // VOROVEZE_TTY_COLOURS: 24bit, 256, 16, 8 or none (empty: detect)
  std::string blink;    // VOROVEZE_TTY_BLINK: off (never shown), steady (always shown) or empty
  std::string keyboard; // VOROVEZE_TTY_KEYBOARD: legacy (no protocol query) or empty
  std::string glyphs;   // VOROVEZE_TTY_GLYPHS: fullwidth or ascii (empty: from TERM)
  std::string sixel;    // VOROVEZE_TTY_SIXEL: off (the plane in half blocks always) or empty
};

// The options as the environment sets them.
FaceOptions OptionsFromEnvironment();

// Runs the face to its end; returns the exit status (2 when standard input or
// output is not a terminal).
int RunTerminalFace(const FaceOptions& options);

} // namespace vz::terminal
