#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite three times: a normal build, one
# with AddressSanitizer and UndefinedBehaviorSanitizer, and one with
# ThreadSanitizer (the unit, session and window tests). The core is also built
# once for node (WebAssembly), and the normal build's tests run its language
# cases and headless session cases through it; the web face is built once and
# driven in a real browser. After the normal build, the sources must pass the
# checks of .clang-tidy (scripts/tidy.sh) and be laid out as .clang-format says
# (scripts/format.sh). All must pass.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# ThreadSanitizer: every report fails the test that made it. Accesses made inside
# the uninstrumented system libraries are not judged; the window tests add the
# suppressions for Qt's own libraries (shell/tests/tsan.supp).
tsan_environment() {
  export TSAN_OPTIONS="ignore_noninstrumented_modules=1:second_deadlock_stack=1"
  # Left out under ThreadSanitizer: its allocator ends the process on an
  # allocation far too large instead of failing it, which that test provokes.
  export GTEST_FILTER=-GraphicsPlaneTest.APictureThatCannotBeMadeLeavesNoPlane
}

status=0
echo "== node build =="
"$here/scripts/node.sh" "$here/build-test-node"
for variant in normal sanitize tsan; do
  dir="$here/build-test-$variant"
  extra=(-DVOROVEZE_WERROR=ON)
  [ "$variant" = normal ] && extra+=(-DVOROVEZE_NODE_LAUNCHER="$here/build-test-node/voroveze-node")
  [ "$variant" = sanitize ] && extra+=(-DVOROVEZE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ "$variant" = tsan ] && extra+=(-DVOROVEZE_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  echo "== $variant build =="
  "$here/scripts/build.sh" "$dir" "${extra[@]}"
  echo "== $variant tests =="
  if [ "$variant" = tsan ]; then
    if ! (tsan_environment && ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"); then status=1; fi
  else
    if ! ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"; then status=1; fi
  fi
  # The source checks, once: clang-tidy reads the normal build's compile commands.
  if [ "$variant" = normal ]; then
    echo "== tidy =="
    if ! "$here/scripts/tidy.sh" "$dir"; then status=1; fi
    echo "== format =="
    if ! "$here/scripts/format.sh" --check; then status=1; fi
  fi
done

# The web face: built once with the WebAssembly toolchain, then driven in a
# real browser (once per run, not per variant above).
echo "== web face =="
# Files the page saves are compared with the native build's own saves.
if ! VOROVEZE_NATIVE="$here/build-test-normal/voroveze" "$here/scripts/web.sh" --test; then status=1; fi
exit $status
