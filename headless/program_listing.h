// `voroveze list FILE`: the program of a program file as UTF-8 text with LF line
// ends, the listing `list` shows, so that a file saved on the handheld can be
// read, edited and kept in version control as plain text and loaded back.
#pragma once

#include <string>

#include "headless/output_writer.h"

namespace vz::headless {

// Loads `file` as `load` does, without executing its unnumbered lines, and writes
// the listing to `out`. What the interpreter prints while loading goes to
// standard error, with FILE:N: and the text of every line that is not in the
// listing. Returns 0, or 1 when the file did not open, a line of it did not
// read or was left out, or the listing has a unit that UTF-8 cannot carry.
int ListProgramFile(const std::u16string& file, OutputWriter& out);

// `voroveze steps FILE`: loads `file` as ListProgramFile does and writes each
// line followed by the compiled steps it runs as, one a line: the step's number,
// its name in the step table, its operands and where it goes on. The same status.
int ListProgramSteps(const std::u16string& file, OutputWriter& out);

} // namespace vz::headless
