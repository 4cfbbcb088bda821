// The headless session: the console (or a script) driven by standard input as
// the keyboard, with the transcript or the final screen on standard output.
#pragma once

#include <string>

namespace vz::headless {

struct BatchOptions {
  enum class Mode { Console, Script };
  Mode mode = Mode::Console;
  std::u16string script;        // Script: the program file to run
  std::u16string typedFirst;    // Console: units typed before standard input
  bool screen = false;          // print the final screen instead of the transcript
  std::string pixelsPath;       // write the graphics plane here at the end (empty: no)
};

// Runs the session to its end; returns the process exit status.
int RunBatch(const BatchOptions& options);

} // namespace vz::headless
