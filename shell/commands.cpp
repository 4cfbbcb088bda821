/*
 * Builds the characters that type a file command: a form feed, the keyword, the path in quotes, a
 * carriage return.
 */
#include "shell/commands.h"

namespace vz::shell {

std::u16string FileCommandText(std::u16string_view keyword, std::u16string_view path) {
  std::u16string text = u"\f";
  text += keyword;
  text += u" \"";
  text += path;
  text += u"\"\r";
  return text;
}

std::u16string SaveAsText(std::u16string_view path) {
  std::u16string text = u"\fsave \"";
  text += path;
  text += u"\"\r";
  return text;
}

} // namespace vz::shell
