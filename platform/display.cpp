/*
 * Decides from environment variables and socket files alone, without opening a connection. Wayland
 * is tried first; if its socket is not found, DISPLAY decides.
 */
#include "platform/display.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace vz::platform {
namespace {

bool IsSocket(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

} // namespace

bool DisplayReachable() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0') {
    if (*wayland == '/') {
      if (IsSocket(wayland)) return true;
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr) {
      if (IsSocket(std::string(runtime) + "/" + wayland)) return true;
    }
  }
  const char* x = std::getenv("DISPLAY");
  if (x == nullptr || *x == '\0') return false;
  // The text before the last colon is the host part: empty or "unix" means a local display, and a
  // leading slash makes it a socket path.
  const std::string display(x);
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix" && host.front() != '/') return true; // a remote display
  if (!host.empty() && host.front() == '/') return IsSocket(display.substr(0, colon));
  // With ":0.1" the colon is at 0 and the dot at 2, so the count is 1 and the number is "0".
  // Without a dot the count is huge and substr stops at the end of the text.
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  return IsSocket("/tmp/.X11-unix/X" + number);
}

} // namespace vz::platform
