// What the menu and the soft keys of every face type into the console on the
// user's behalf. Every non-empty text ends with the one CR that enters it; a
// leading form feed clears the console before the command is typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "control/file_command.h"
#include "control/keyboard.h"

namespace vz {

inline constexpr std::u16string_view kNewText = u"new\r";
inline constexpr std::u16string_view kSaveText = u"\fsave\r";
inline constexpr std::u16string_view kBreakText; // empty: the break itself, no command

// Types commands as type-ahead through the keyboard logic. A command built from
// a path is checked again at the request where it is typed: it must reach the
// interpreter whole. Each call gives the reason, in words, why nothing was
// done, or nothing when the command goes ahead.
class CommandInjector {
public:
  explicit CommandInjector(Keyboard& keyboard) : keyboard_(keyboard) {}

  std::optional<std::u16string> Inject(std::u16string_view text);
  std::optional<std::u16string> InjectFile(FileVerb verb, std::u16string_view path, bool clearFirst);
  // At every input request, before the keyboard logic types the type-ahead: a
  // file command that does not fit the console region as it now stands is
  // dropped, and the request is answered as a break.
  std::optional<std::u16string> CheckBeforeTyping(const Screen& screen);

private:
  Keyboard& keyboard_;
  std::optional<std::u16string> pendingFileCommand_; // typed at the next request
};

} // namespace vz
