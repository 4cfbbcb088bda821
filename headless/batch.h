// The headless session: the console (or a script) driven by standard input as
// the keyboard, with the transcript or the final screen on standard output.
#pragma once

#include <string>

namespace vz::headless {

struct BatchOptions {
  enum class Mode { Console, Script };
  Mode mode = Mode::Console;
  std::u16string script;     // Script: the program file to run
  std::u16string typedFirst; // Console: units typed before standard input
  bool screen = false;       // print the final screen instead of the transcript
  std::string pixelsPath;    // write the graphics plane here at the end (empty: no)
  bool outputClosed = false; // standard output was a closed descriptor at start
  bool trace = false;        // Script: FILE:N: and the number of every line entered on standard error
  bool profile = false;      // Script: the table of the lines' counts on standard error at the end
};

// Runs the session to its end; returns the process exit status. Standard output
// that cannot be written, or standard input that cannot be read, ends the session
// with status 1 and a message on standard error. In a script, every line of a
// program file that does not read is also named on standard error as FILE:N:
// and its text, and standard input that runs out while the program waits for
// an answer ends it with 1 and FILE: input ended.
int RunBatch(const BatchOptions& options);

// The message for standard output that cannot be written, errno `error`.
std::string OutputFailureMessage(int error);

} // namespace vz::headless
