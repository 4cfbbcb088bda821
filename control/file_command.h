// The only way a path becomes console input, for every face: `keyword "PATH"`
// and the unit that enters it. A path that holds a quotation mark or a unit below
// 0x20 is refused, since it would end the string literal or act as a key of the
// line editor (a form feed, a CR) and so change what the typed line does.
#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"

namespace vz {

// What a command built from a file name does with the file.
enum class FileVerb { Load, Run, Save };

// A command built from a path: its text, or why there is none.
struct FileCommand {
  enum class Refusal { None, NoName, Untypable };
  std::u16string text;
  Refusal reason = Refusal::None;
  std::u16string refusal; // the reason in words; empty when the text can be typed
  bool Refused() const { return reason != Refusal::None; }
};

// `keyword "PATH"` followed by `enter` (CR when typed into the console, LF when
// read as a line of input), after a form feed when clearFirst.
FileCommand BuildFileCommand(FileVerb verb, std::u16string_view path, bool clearFirst, char16_t enter = u'\r');

// Whether typing `text` on this screen as it stands gives back its command line
// whole: after the form feed, the line must fit the console region as the line
// editor lays it out. Works on a copy; the screen is not changed.
bool CommandFitsConsole(const Screen& screen, std::u16string_view text);

} // namespace vz
