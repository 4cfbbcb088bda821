// The command texts that the menu and the soft keys type into the console on
// the user's behalf. Every non-empty text ends with the one CR that enters it;
// a leading form feed clears the console before the command is typed.
#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"

namespace vz::shell {

enum class Command { New, Open, Save, SaveAs, RunFile, Break, About, Exit };

inline constexpr std::u16string_view kNewText = u"new\r";
inline constexpr std::u16string_view kSaveText = u"\fsave\r";
inline constexpr std::u16string_view kBreakText = u"";

// What a command built from a file name does with the file.
enum class FileVerb { Load, Run, Save };

// A command built from a path: its text, or why there is none.
struct FileCommand {
  std::u16string text;
  std::u16string refusal;   // empty when the text can be typed
  bool Refused() const { return !refusal.empty(); }
};

// The only way a path becomes console input: `keyword "PATH"` and its CR, after
// a form feed when clearFirst. A path that holds a quotation mark or a unit below
// 0x20 is refused, since it would end the string literal or act as a key of the
// line editor (a form feed, a CR) and so change what the typed line does.
FileCommand BuildFileCommand(FileVerb verb, std::u16string_view path, bool clearFirst);

// Whether typing `text` on this screen as it stands gives back its command line
// whole: after the form feed, the line must fit the console region as the line
// editor lays it out. Works on a copy; the screen is not changed.
bool CommandFitsConsole(const Screen& screen, std::u16string_view text);

} // namespace vz::shell
