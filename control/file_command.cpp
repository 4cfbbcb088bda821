/*
 * Turns a path into the line a user would type to load, run or save it, and tries such a line out
 * on a copy of the screen. The builder refuses before it writes any text, so a refused command
 * carries only its reason. The trial types through a real line editor instead of computing the
 * layout.
 */
#include "control/file_command.h"

#include <algorithm>
#include <array>

#include "console/line_editor.h"
#include "console/surface.h"

namespace vz {

namespace {

std::u16string_view Keyword(FileVerb verb) {
  switch (verb) {
  case FileVerb::Load: return u"load";
  case FileVerb::Run: return u"run";
  case FileVerb::Save: return u"save";
  }
  return u"";
}

bool UnsafeInCommand(char16_t unit) { return unit == u'"' || unit < 0x20; }

} // namespace

FileCommand BuildFileCommand(FileVerb verb, std::u16string_view path, bool clearFirst, char16_t enter) {
  FileCommand command;
  if (path.empty()) {
    command.reason = FileCommand::Refusal::NoName;
    command.refusal = u"No file name was given.";
    return command;
  }
  if (std::any_of(path.begin(), path.end(), UnsafeInCommand)) {
    command.reason = FileCommand::Refusal::Untypable;
    command.refusal =
        u"The file name holds a quotation mark or a control character, which a command "
        u"line cannot carry. Rename the file and try again.";
    return command;
  }
  std::u16string& text = command.text;
  // Besides the path, at most 9 units are added: form feed, four letters, space, two quotes and
  // the enter unit.
  text.reserve(path.size() + 10);
  if (clearFirst) text.push_back(u'\f');
  text.append(Keyword(verb));
  text.append(u" \"");
  text.append(path);
  text.push_back(u'"');
  text.push_back(enter);
  return command;
}

bool CommandFitsConsole(const Screen& screen, std::u16string_view text) {
  std::u16string_view line = text;
  if (!line.empty() && line.front() == u'\f') line.remove_prefix(1);
  if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
  NullSurface nowhere;
  Screen trial = screen;
  // Keeps the trial's drawing and transcript off the real face; nowhere is declared before trial
  // so that it outlives it.
  trial.SetSurface(nowhere);
  LineEditor editor(trial);
  std::array<char16_t, kLineCapacity> gathered{};
  for (const char16_t unit : text) {
    if (!editor.Key(unit, gathered)) continue;
    const std::u16string_view answer(gathered.data());
    return answer == line;
  }
  return false; // no CR: nothing would be entered
}

} // namespace vz
