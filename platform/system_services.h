// The device services on the host's clock, with no keyboard and no display: the
// plain implementation of Services, which the faces build on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/services.h"

namespace vz::platform {

class SystemServices : public Services {
public:
  std::uint32_t TickCount() override;
  void Sleep(int milliseconds) override;
  void Cancel() override;
  bool KeyDown(int) override { return false; }
  void SetOrientation(bool) override {}

private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool cancelled_ = false;
};

} // namespace vz::platform
