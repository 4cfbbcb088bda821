// The version line that every program of the package prints for --version.
#pragma once

#include <string>

namespace vz {

// "voroveze PACKAGE (console CONSOLE)": the package's version, from the build's
// project version, and the version of the console and language the programs are
// written for, which its banner shows.
std::string VersionLine();

} // namespace vz
