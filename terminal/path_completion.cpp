#include "terminal/path_completion.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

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

  // Read with the C library's folder calls: the face then carries no file
  // system library, whose start-up every run of the program would pay.
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.empty() ? "/" : folder.c_str()), ::closedir);
  if (!entries) return result;
  const int folderFd = ::dirfd(entries.get());
  while (const dirent* entry = ::readdir(entries.get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!name.starts_with(start)) continue;
    if (start.empty() && name.starts_with('.')) continue; // hidden names only when asked for
    struct stat kind {};
    if (::fstatat(folderFd, entry->d_name, &kind, 0) == 0 && S_ISDIR(kind.st_mode)) name += '/';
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
