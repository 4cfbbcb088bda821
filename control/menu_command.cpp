/*
 * Passes command text to the keyboard and remembers a file command until the next input request,
 * where its fit is checked again. Accepted text of any kind makes the remembered command obsolete.
 */
#include "control/menu_command.h"

namespace vz {

std::optional<std::u16string> CommandInjector::Inject(std::u16string_view text) {
  // A refusal leaves the type-ahead unchanged, so the remembered command stays with it.
  if (!keyboard_.InjectCommand(text)) return u"The file name is too long for a command line.";
  pendingFileCommand_.reset(); // replaced, as the type-ahead was
  return std::nullopt;
}

std::optional<std::u16string> CommandInjector::InjectFile(FileVerb verb, std::u16string_view path, bool clearFirst) {
  FileCommand command = BuildFileCommand(verb, path, clearFirst);
  if (command.Refused()) return command.refusal;
  // Inject clears pendingFileCommand_, so it must run before the new command is stored there.
  if (std::optional<std::u16string> why = Inject(command.text)) return why;
  pendingFileCommand_ = std::move(command.text);
  return std::nullopt;
}

std::optional<std::u16string> CommandInjector::CheckBeforeTyping(const Screen& screen) {
  if (!pendingFileCommand_) return std::nullopt;
  const std::u16string text = std::move(*pendingFileCommand_);
  // Moving the text out leaves the optional engaged; without the reset the next request would
  // check an emptied command.
  pendingFileCommand_.reset();
  if (CommandFitsConsole(screen, text)) return std::nullopt;
  keyboard_.InjectCommand(kBreakText); // drops the type-ahead
  // The command has already stopped what ran (a program, or its input).
  return u"The command for this file does not fit the console region, so it was not carried out; "
         u"a program that was running has been stopped. "
         u"Close the graphics screen (type graph) or choose a shorter path.";
}

} // namespace vz
