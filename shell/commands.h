// The command texts that the menu and the soft keys type into the console on
// the user's behalf. Every non-empty text ends with the one CR that enters it;
// a leading form feed clears the console before the command is typed.
#pragma once

#include <string>
#include <string_view>

#include "control/file_command.h"

namespace vz::shell {

enum class Command { New, Open, Save, SaveAs, RunFile, Break, About, Exit };

inline constexpr std::u16string_view kNewText = u"new\r";
inline constexpr std::u16string_view kSaveText = u"\fsave\r";
inline constexpr std::u16string_view kBreakText = u"";

// Commands built from paths: the routine every face shares.
using vz::BuildFileCommand;
using vz::CommandFitsConsole;
using vz::FileCommand;
using vz::FileVerb;

} // namespace vz::shell
