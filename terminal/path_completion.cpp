#include "terminal/path_completion.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vz::terminal {

std::string ExpandHome(std::string_view typed, std::string_view home) {
  if (!home.empty() && (typed == "~" || typed.starts_with("~/")))
    return std::string(home) + std::string(typed.substr(1));
  return std::string(typed);
}

Completion CompletePath(std::string_view typed, std::string_view home) {
  Completion result;
  result.text = std::string(typed);
  const std::string expanded = ExpandHome(typed, home);
  const auto slash = expanded.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : expanded.substr(0, slash + 1);
  const std::string start = slash == std::string::npos ? expanded : expanded.substr(slash + 1);

  std::error_code error;
  std::filesystem::directory_iterator entries(folder.empty() ? "/" : folder, error);
  if (error) return result;
  for (const auto& entry : entries) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(start)) continue;
    if (start.empty() && name.starts_with('.')) continue; // hidden names only when asked for
    std::error_code kindError;
    if (entry.is_directory(kindError)) name += '/';
    result.candidates.push_back(std::move(name));
  }
  std::sort(result.candidates.begin(), result.candidates.end());
  if (result.candidates.empty()) return result;

  // The longest start every candidate shares.
  std::string common = result.candidates.front();
  for (const std::string& name : result.candidates) {
    std::size_t n = 0;
    while (n < common.size() && n < name.size() && common[n] == name[n]) ++n;
    common.resize(n);
  }
  if (common.size() > start.size()) {
    // Typed text is kept as typed (a ~/ stays); only the missing end is added.
    result.text = std::string(typed) + common.substr(start.size());
  }
  return result;
}

} // namespace vz::terminal
