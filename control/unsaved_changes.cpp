/*
 * Tells whether the program counts as changed by comparing its bytes with two snapshots, and
 * builds the window title from the answer.
 */
#include "control/unsaved_changes.h"

#include <algorithm>

namespace vz {

namespace {

constexpr std::u16string_view kApplicationName = u"voroveZE";

bool Same(std::span<const std::uint8_t> program, const std::vector<std::uint8_t>& bytes) {
  return std::equal(program.begin(), program.end(), bytes.begin(), bytes.end());
}

} // namespace

void UnsavedChanges::Note(std::span<const std::uint8_t> program, std::uint32_t fileMark) {
  if (!noted_) first_.assign(program.begin(), program.end());
  if (!noted_ || fileMark != fileMark_) {
    noted_ = true;
    fileMark_ = fileMark;
    saved_.assign(program.begin(), program.end());
  }
  // Content decides, not the act of editing: a line added and then removed again leaves the
  // program unchanged.
  changed_ = !Same(program, saved_) && !Same(program, first_);
}

std::u16string ProgramTitle(std::u16string_view fileName, bool changed) {
  std::u16string title = changed ? u"*" : u"";
  if (const std::size_t slash = fileName.find_last_of(u'/'); slash != std::u16string_view::npos) {
    // "dir/a.bas" becomes "a.bas"; a name ending in a slash becomes empty and is left out.
    fileName.remove_prefix(slash + 1);
  }
  if (!fileName.empty()) {
    title += fileName;
    title += u" - ";
  }
  title += kApplicationName;
  return title;
}

} // namespace vz
