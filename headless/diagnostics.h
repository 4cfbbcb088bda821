// Messages of the headless face on standard error, each written whole at once.
#pragma once

#include <string>
#include <string_view>

namespace vz::headless {

// Writes `message` and a line feed to standard error; errors are ignored (there
// is nowhere left to report them).
void WriteErrorLine(std::string_view message);

// "FILE:N: TEXT", the form compilers use, for a line of a program file; "FILE:
// TEXT" for position 0, a line that did not come from the file.
std::string FileLineMessage(std::u16string_view file, int position, std::u16string_view text);

// "voroveze: FILE: REASON", for a file that could not be opened or saved.
std::string FileFailureMessage(std::u16string_view file, std::string_view reason);

} // namespace vz::headless
