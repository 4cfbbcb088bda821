#!/usr/bin/env bash
# Builds the Debian package of voroveZE with CPack and prints the path of the .deb.
#   scripts/package.sh [build folder] [output folder]
# A build folder that is already configured is built and packed as it stands
# (the test suite packs its own build this way); a new one is configured as a
# release build without tests. The package goes into the output folder, by
# default the build folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build-package}
out=${2:-$dir}
"$here/scripts/setup.sh" >&2
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOROVEZE_TESTS=OFF >&2
fi
cmake --build "$dir" -j"$(nproc)" >&2
mkdir -p "$out"
out=$(cd "$out" && pwd)
# CPack's staging area goes into the output folder, out of the way of the build.
cpack -G DEB --config "$dir/CPackConfig.cmake" -B "$out" >&2
ls -t "$out"/voroveze_*.deb | head -n 1
