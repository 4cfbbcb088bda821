#!/usr/bin/env bash
# The web face's figures, reported (not a timed test):
#   - arith, gosub and sieve run in headless Chromium against the native
#     build's `voroveze run` on the same machine (target: at most 2.5 times),
#     each the second run in its page (the first, shown too, runs while the
#     browser still compiles the module's optimised code);
#   - key press to painted cell: from the keydown event's time stamp to the end
#     of the animation frame that painted the typed cell, 95th percentile
#     (target: within one frame, 16 ms);
#   - first load: the site's files compressed with gzip (target: at most
#     1.5 MB) and the time from opening the page to its first line request
#     (target: within 1 s).
#
#   bench/web.sh [--rounds N]     (default 5 rounds, medians shown)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
rounds=5
[ "${1:-}" = --rounds ] && rounds=$2

"$root/scripts/web.sh" --build >/dev/null
[ -x "$root/build-bench/voroveze" ] || "$root/scripts/build.sh" "$root/build-bench" -DVOROVEZE_TESTS=OFF \
  -DVOROVEZE_WINDOW=OFF >/dev/null
(cd "$root/tests/web" && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error; })
exec node "$here/web_bench.mjs" "$root/build-bench/voroveze" "$rounds"
