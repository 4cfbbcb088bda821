#!/usr/bin/env bash
# Builds the web face into build-web/site/ (the page, the module, its worker and
# the service worker) and serves it on 127.0.0.1 with the headers it needs.
#   scripts/web.sh [--build] [--port N]
# --build only builds. Installs the WebAssembly toolchain (Debian's emscripten)
# when it is missing; the machine's node runs the toolchain and the server.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_only=0
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build_only=1 ;;
    --port) port=$2; shift ;;
    *) echo "usage: scripts/web.sh [--build] [--port N]" >&2; exit 2 ;;
  esac
  shift
done

need=()
command -v em++ >/dev/null 2>&1 || need+=(emscripten)
command -v node >/dev/null 2>&1 || need+=(nodejs)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
if [ ${#need[@]} -gt 0 ]; then
  sudo=; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${need[@]}"
fi

# Debian's emscripten runs its JavaScript optimiser with the machine's node,
# which finds the toolchain's packages only through NODE_PATH; its cache is the
# packaged one and cannot be rebuilt, so no link-time optimisation.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
dir="$here/build-web"
if [ ! -f "$dir/build.ninja" ]; then
  emcmake cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOROVEZE_WERROR=ON >/dev/null
fi
cmake --build "$dir" -j"${VOROVEZE_JOBS:-6}"
echo "built $dir/site"
[ "$build_only" = 1 ] && exit 0
exec node "$here/web/serve.mjs" "$dir/site" --port "$port"
