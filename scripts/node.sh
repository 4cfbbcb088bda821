#!/usr/bin/env bash
# Builds the core and the headless launcher for node with Debian's emscripten
# (installed when missing) into a build folder, default build-node. There
#   build-node/voroveze-node run FILE      (and --batch, list)
# runs it as the native voroveze runs; a native test build configured with
# -DVOROVEZE_NODE_LAUNCHER=build-node/voroveze-node runs the language cases and
# the headless session cases through it as well (scripts/test.sh does).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build-node}
"$here/scripts/setup.sh" --node
# At -O1 and above emcc runs its JavaScript optimiser on node, which finds
# Debian's node modules (acorn) only there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOROVEZE_CORE_ONLY=ON \
  -DVOROVEZE_WERROR=ON >/dev/null
cmake --build "$dir" -j"$(nproc)"
