#!/usr/bin/env bash
# Builds the web face into build-web/site/ (the page, the module, its worker and
# the service worker) and serves it on 127.0.0.1 with the headers it needs.
#   scripts/web.sh [--build | --test] [--port N]
# --build only builds; --test builds and runs the browser tests of tests/web
# (Debian's headless Chromium driven by playwright-core, the version pinned in
# tests/web/package.json). Installs what is missing with apt-get and npm: the
# WebAssembly toolchain (Debian's emscripten), the browser, the test driver;
# the machine's node runs the toolchain, the server and the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_only=0
run_tests=0
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build_only=1 ;;
    --test) run_tests=1 ;;
    --port) port=$2; shift ;;
    *) echo "usage: scripts/web.sh [--build | --test] [--port N]" >&2; exit 2 ;;
  esac
  shift
done

need=()
command -v em++ >/dev/null 2>&1 || need+=(emscripten)
command -v node >/dev/null 2>&1 || need+=(nodejs)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
# The console font is a subset of Debian's IPA Gothic made with fonttools.
/usr/bin/python3 -c 'import fontTools.subset, brotli' >/dev/null 2>&1 || need+=(python3-fonttools python3-brotli)
[ -f /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf ] || need+=(fonts-ipafont-gothic)
if [ "$run_tests" = 1 ]; then
  [ -x /usr/bin/chromium-headless-shell ] || [ -x /usr/bin/chromium ] || need+=(chromium-headless-shell)
  command -v npm >/dev/null 2>&1 || need+=(npm)
fi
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
if ! grep -q '^VOROVEZE_WEB_FACE:BOOL=ON' "$dir/CMakeCache.txt" 2>/dev/null; then
  emcmake cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOROVEZE_WEB_FACE=ON \
    -DVOROVEZE_WERROR=ON >/dev/null
fi
cmake --build "$dir" -j"${VOROVEZE_JOBS:-6}"
echo "built $dir/site"
[ "$build_only" = 1 ] && exit 0
if [ "$run_tests" = 1 ]; then
  cd "$here/tests/web"
  [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error
  exec node --test --test-concurrency=1
fi
exec node "$here/web/serve.mjs" "$dir/site" --port "$port"
