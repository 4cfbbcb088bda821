// The command texts that the menu and the soft keys type into the console on
// the user's behalf. Every non-empty text ends with the one CR that enters it;
// a leading form feed clears the console before the command is typed.
#pragma once

#include <string>
#include <string_view>

namespace vz::shell {

enum class Command { New, Open, Save, SaveAs, RunFile, Break, About, Exit };

inline constexpr std::u16string_view kNewText = u"new\r";
inline constexpr std::u16string_view kSaveText = u"\fsave\r";
inline constexpr std::u16string_view kBreakText = u"";

// "\f" keyword " \"" path "\"\r", the keyword being load or run.
std::u16string FileCommandText(std::u16string_view keyword, std::u16string_view path);
// "\fsave \"" path "\"\r".
std::u16string SaveAsText(std::u16string_view path);

} // namespace vz::shell
