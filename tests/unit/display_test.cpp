// Whether a display can be reached: a variable alone is not enough, its socket
// must exist, except for a display on another host.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/display.h"
#include "tests/support/files.h"

namespace vz {
namespace {

// Sets an environment variable for the life of the object, then restores it.
class ScopedVariable {
public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

bool ListenAt(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

TEST(DisplayTest, AVariableCountsOnlyWhenItsDisplayIsThere) {
  testing::TemporaryFolder folder("vz-display");
  const std::string socket = (folder / "wayland-0").string();
  ASSERT_TRUE(ListenAt(socket));
  const std::string missing = (folder / "wayland-9").string();
  struct Case {
    const char* wayland;
    const char* runtime;
    const char* x;
    bool reachable;
  };
  const std::string folderPath = folder.Path().string();
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},
      {socket.c_str(), nullptr, nullptr, true},         // an absolute socket path
      {"wayland-0", folderPath.c_str(), nullptr, true}, // a name in the runtime folder
      {missing.c_str(), nullptr, nullptr, false},       // a session that is gone
      {"wayland-0", nullptr, nullptr, false},           // no runtime folder to find it in
      {nullptr, nullptr, "otherhost:0", true},          // a remote display
      {nullptr, nullptr, "", false},
      {nullptr, nullptr, "no-colon", false},
      {nullptr, nullptr, ":9876", false},                // no local X socket
      {missing.c_str(), nullptr, "otherhost:0.0", true}, // X still reachable
  };
  for (const Case& c : cases) {
    ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
    ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime);
    ScopedVariable x("DISPLAY", c.x);
    EXPECT_EQ(platform::DisplayReachable(), c.reachable)
        << (c.wayland ? c.wayland : "-") << " " << (c.runtime ? c.runtime : "-") << " " << (c.x ? c.x : "-");
  }
}

} // namespace
} // namespace vz
