// The window's commands: its menu entries and soft keys, and the command texts
// they type, which every face shares.
#pragma once

#include <string>
#include <string_view>

#include "control/file_command.h"
#include "control/menu_command.h"

namespace vz::shell {

enum class Command { New, Open, Save, SaveAs, RunFile, Break, About, Exit, Debug };

using vz::kBreakText;
using vz::kNewText;
using vz::kSaveText;

// Commands built from paths: the routine every face shares.
using vz::BuildFileCommand;
using vz::CommandFitsConsole;
using vz::FileCommand;
using vz::FileVerb;

} // namespace vz::shell
