// The device services the core calls on: the clock, a pause, the key state and
// the display orientation. Each face provides them; SystemServices
// (system_services.h) is the plain implementation on the host's clock with no
// keyboard and no display.
#pragma once

#include <cstdint>

namespace vz::platform {

class Services {
public:
  virtual ~Services() = default;
  // Milliseconds since an arbitrary start; wraps at 2^32.
  virtual std::uint32_t TickCount() = 0;
  // Pauses the calling thread; returns early once Cancel() has been called.
  virtual void Sleep(int milliseconds) = 0;
  // Ends every present and future Sleep at once (the application is closing).
  virtual void Cancel() = 0;
  // Whether the key with this virtual-key code is held down now.
  virtual bool KeyDown(int virtualKey) = 0;
  // Turns the display: false the normal orientation, true turned by 90 degrees.
  virtual void SetOrientation(bool rotated) = 0;
};

} // namespace vz::platform
