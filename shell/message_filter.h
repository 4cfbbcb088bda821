// Keeps Qt's notes about what a platform plugin cannot do (the offscreen one
// cannot pass size hints on) off standard error: they say nothing about this
// program. Every other message goes where it went before.
#pragma once

namespace vz::shell {

void InstallMessageFilter();

} // namespace vz::shell
