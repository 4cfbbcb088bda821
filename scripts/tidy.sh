#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the sources below the window
# face, using the compile commands of a build folder; status 1 on any finding.
#   scripts/tidy.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
[ -f "$build/compile_commands.json" ] || { echo "no compile_commands.json in $build (build it first)" >&2; exit 2; }
cd "$here"
git ls-files 'platform/*.cpp' 'console/*.cpp' 'files/*.cpp' 'interp/*.cpp' 'control/*.cpp' \
             'headless/*.cpp' 'launcher/*.cpp' |
  xargs -n1 -P"$(nproc)" "$tidy" -p "$build" --quiet || exit 1
