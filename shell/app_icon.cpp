#include "shell/app_icon.h"

// The resources live in a static library: they are registered on first use.
static void RegisterWindowResources() { Q_INIT_RESOURCE(window); }

namespace vz::shell {

QIcon AppIcon() {
  static const bool registered = (RegisterWindowResources(), true);
  (void)registered;
  QIcon icon;
  for (const int size : {16, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/voroveze/voroveze-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

} // namespace vz::shell
