#!/usr/bin/env bash
# Sets up, builds and starts voroveZE: the window where there is a display,
# otherwise the line-mode session on the terminal. Arguments go to voroveze.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "$here/build" -DVOROVEZE_TESTS=OFF >&2
exec "$here/build/voroveze" "$@"
