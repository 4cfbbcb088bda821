// The application icon, drawn from the program's own resources.
#pragma once

#include <QIcon>

namespace vz::shell {

QIcon AppIcon();

} // namespace vz::shell
