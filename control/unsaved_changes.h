// Whether the program differs from what was last loaded or saved: what a face
// asks about before it replaces a changed program on the user's behalf, and the
// changed-mark of a window's title. A face notes the program at every input
// request, when the interpreter waits and its state holds still.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interp/interpreter.h"

namespace vz {

class UnsavedChanges {
public:
  // Notes the program as the interpreter holds it now.
  void Note(const Interpreter& interpreter) {
    fileName_ = interpreter.CurrentFileName();
    Note(interpreter.ProgramArea().first(interpreter.ProgramSize()), interpreter.ProgramFileMark());
  }
  // Notes a program by its token bytes and its file mark (Interpreter::
  // ProgramFileMark): a mark other than the last one noted means the program was
  // just loaded or saved, so these bytes are what its file holds.
  void Note(std::span<const std::uint8_t> program, std::uint32_t fileMark);

  // Whether the program noted last differs from the one last loaded or saved.
  // The program of the first note (the empty one a session starts with) never
  // counts as changed, wherever it comes from.
  bool Changed() const { return changed_; }
  // The interpreter's CurrentFileName as noted last: what a plain `save` writes
  // to, empty when it has none.
  std::u16string_view FileName() const { return fileName_; }

private:
  bool noted_ = false;
  std::uint32_t fileMark_ = 0;
  std::vector<std::uint8_t> saved_; // the program as last loaded or saved
  std::vector<std::uint8_t> first_; // the program of the first note
  bool changed_ = false;
  std::u16string fileName_;
};

// A window's title: the name of the file last loaded or saved (its last part),
// a dash and the application's name, or the name alone; with the changed-mark
// `*` in front while the program is changed.
std::u16string ProgramTitle(std::u16string_view fileName, bool changed);

} // namespace vz
