// Whether a descriptor is a terminal, as the host answers it.
#pragma once

namespace vz::platform {

// Under node the WebAssembly runtime calls every standard descriptor a terminal,
// so there node itself is asked.
bool IsTerminal(int fd);

} // namespace vz::platform
