#!/bin/sh
# The window on a real X server: xvfb_smoke.sh XVFB_RUN WINDOW_PROGRAM SESSION_TEST DESKTOP_TEST
# Starts the program, which types a line from standard input and saves a picture of
# the window, then types lines with synthetic key events through the session test,
# and zooms the window (and makes it larger) through the desktop test.
set -eu
xvfb_run=$1
program=$2
session_test=$3
desktop_test=$4
# libxkbcommon-x11 copies strings with strndup from buffers that are not
# terminated, which AddressSanitizer's strict string checks take for overflows.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:strict_string_checks=0"
export ASAN_OPTIONS
LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp"
export LSAN_OPTIONS
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'print 6*7\n' | "$xvfb_run" -a env QT_QPA_PLATFORM=xcb "$program" --screenshot "$work/x.png"
test -s "$work/x.png" || { echo "no screenshot written" >&2; exit 1; }
# A PNG starts with its signature.
head -c 8 "$work/x.png" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' || {
  echo "the screenshot is not a PNG" >&2; exit 1; }

"$xvfb_run" -a env QT_QPA_PLATFORM=xcb "$session_test" \
  startsWithBannerAndOk typedProgramRunsAndShows breakStopsARunningLoop
"$xvfb_run" -a env QT_QPA_PLATFORM=xcb "$desktop_test" \
  zoomByWholeFactors largerWindowTakesTheLargestFactorThatFits
