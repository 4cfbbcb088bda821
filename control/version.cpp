/*
 * Joins the package version literal and the UTF-8 console version into one string.
 */
#include "control/version.h"

#include "interp/interpreter.h"
#include "platform/utf8.h"

namespace vz {

std::string VersionLine() {
  return "voroveze " VOROVEZE_PACKAGE_VERSION " (console " + EncodeUtf8(kConsoleVersion) + ")";
}

} // namespace vz
