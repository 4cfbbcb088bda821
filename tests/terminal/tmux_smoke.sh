#!/usr/bin/env bash
# Smoke test of the terminal face inside a real terminal multiplexer: starts
# `voroveze --tty` in a detached tmux session of 80 x 24 on a server of its own,
# types a short program with send-keys, runs it, reads the screen with
# capture-pane, breaks the endless loop at its end with Ctrl-C, types `exit` and
# checks that the session ended with status 0.
#
#   tmux_smoke.sh VOROVEZE_BINARY
#
# Exit status 0 when all held, 1 when not, 77 (skipped) when tmux is missing and
# cannot be installed.
set -euo pipefail
vz=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")

if ! command -v tmux >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq tmux; } >/dev/null 2>&1 ||
     ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed and cannot be installed: the tmux smoke test is skipped"
    exit 77
  fi
fi

scratch=$(mktemp -d)
socket="$scratch/tmux.socket"
tm() { env -u TMUX tmux -S "$socket" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*"
  echo "--- the pane:"
  tm capture-pane -p -t smoke 2>/dev/null || echo "(no pane)"
  exit 1
}

# The pane's text with full-width forms read as ASCII and every blank removed, so
# that console text compares alike whether each cell is drawn as a full-width
# character or as a character and a blank.
screen() {
  tm capture-pane -p -t smoke 2>/dev/null |
    perl -CS -pe 'tr/\x{FF01}-\x{FF5E}\x{3000}/\x{21}-\x{7E} /; s/ //g'
}

# wait_for TEXT: until the screen holds TEXT (blanks left out), at most 10 s.
wait_for() {
  local want=${1// /}
  for _ in $(seq 1 200); do
    if screen | grep -qF -- "$want"; then return 0; fi
    sleep 0.05
  done
  fail "the screen never showed '$1'"
}

type_line() {
  tm send-keys -t smoke -l -- "$1"
  tm send-keys -t smoke Enter
}

tm new-session -d -s smoke -x 80 -y 24 -c "$scratch" \
  "'$vz' --tty; echo \$? >'$scratch/status'"

wait_for "VoroveZE Ver 0.01"
type_line '10 for i=1 to 3:print i*11:next'
type_line '20 goto 20'
type_line 'run'
wait_for "33"
screen | grep -qx '22' || fail "the program's output is not on rows of its own"
tm send-keys -t smoke C-c
wait_for "Break in 20"
type_line 'exit'

for _ in $(seq 1 100); do
  tm has-session -t smoke 2>/dev/null || break
  sleep 0.05
done
tm has-session -t smoke 2>/dev/null && fail "the session did not end after exit"
[ -f "$scratch/status" ] || fail "no exit status was recorded"
status=$(cat "$scratch/status")
[ "$status" = 0 ] || { echo "FAIL: voroveze --tty ended with status $status"; exit 1; }
echo "tmux smoke test: typed, ran, broke and left the face in tmux"
