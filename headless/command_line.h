// The command line of `voroveze`:
//   voroveze                      the window; without a display, the terminal face on a
//                                 terminal, else a line-mode session
//   voroveze FILE                 the same, running FILE first
//   voroveze --tty [FILE]         the terminal face, display or not
//   voroveze --line [FILE]        the line-mode session on the terminal
//   voroveze --batch              a console session on standard input and output
//   voroveze run FILE             run FILE as a script (with --trace, --profile)
//   voroveze list FILE            print the program of FILE as UTF-8 text
//   voroveze steps FILE           print each line of FILE with its compiled steps
//   voroveze --screenshot PNG ... the window, drawn off screen into PNG
//   voroveze --help | --version
// --batch, run FILE and the default modes take --screen and --pixels FILE.ppm.
#pragma once

#include <span>
#include <string>

namespace vz::headless {

struct CommandLine {
  enum class Action { Default, Batch, Run, List, Steps, Screenshot, Help, Version, Error };
  Action action = Action::Default;
  // Default: which face shows the session (Choose: as the display and the
  // terminal decide).
  enum class Face { Choose, Terminal, Line };
  Face face = Face::Choose;
  std::string file; // Run, List, Steps, or Default with a file
  bool screen = false;
  std::string pixels;
  bool trace = false;   // Run: every line entered named on standard error
  bool profile = false; // Run: the table of the lines' counts on standard error at the end
  std::string error;    // Error: what is wrong, one line
};

CommandLine ParseCommandLine(std::span<const char* const> arguments); // without argv[0]

// The text of --help.
std::string HelpText();

} // namespace vz::headless
