// Tab completion of a file path typed in the face's prompt line: the names in
// the folder the path names (the working folder when it names none) that begin
// with its last part, folders marked with a trailing slash. A leading ~/ stands
// for the home folder, as the shell reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz::terminal {

struct Completion {
  std::string text;                    // the path completed as far as every match agrees
  std::vector<std::string> candidates; // the matching names (not the folder part), sorted
};

// `home` is the home folder for ~/ (empty: ~ is an ordinary name).
Completion CompletePath(std::string_view typed, std::string_view home);

// The path as it is opened: a leading ~/ replaced by the home folder.
std::string ExpandHome(std::string_view typed, std::string_view home);

} // namespace vz::terminal
