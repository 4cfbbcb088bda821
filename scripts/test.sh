#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite twice: a normal build, and one
# with AddressSanitizer and UndefinedBehaviorSanitizer. Both must pass.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

status=0
for variant in normal sanitize; do
  dir="$here/build-test-$variant"
  extra=(-DVOROVEZE_WERROR=ON)
  [ "$variant" = sanitize ] && extra+=(-DVOROVEZE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  echo "== $variant build =="
  "$here/scripts/build.sh" "$dir" "${extra[@]}"
  echo "== $variant tests =="
  if ! ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"; then status=1; fi
done
exit $status
