#!/usr/bin/env bash
# Benchmarks the terminal face against the headless face and checks its targets.
#
#   bench/terminal.sh [--rounds N] [--build DIR]
#
# Builds voroveZE (Release; the program alone, in build-bench unless --build
# says otherwise) when needed, installs tmux and libvterm-dev when they are
# missing, and measures, N rounds each (default 11), alternating the contenders
# within a round:
#
#   print   20,000 printed lines (bench/programs/print.bas): the program run in
#           `voroveze --tty` inside a detached tmux session of 80 x 24, from the
#           Enter of its `run` line to the end of the process (the program ends
#           with `exit`), less the same for a program that only exits and plus
#           that program's headless run (so that tmux's own cost and the face's
#           start are counted as the headless start), against the whole process
#           `voroveze run` of the same program writing to a file. Target: at most 2x.
#   BREAK   the time from sending Ctrl-C to a running `10 goto 10` until "Break"
#           is on the screen, measured in a pseudo-terminal read by libvterm
#           (bench/break_latency.cpp). Target: at most 50 ms.
#
# The table shows medians. Exit status: 0 when every target was met, 3 when one
# was missed, 1 when a run failed or printed the wrong thing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
# shellcheck source=bench/common.sh
source "$here/common.sh"
bench_options 21 11 "$@"

work=$(mktemp -d)
socket="$work/tmux.socket"
tm() { env -u TMUX tmux -S "$socket" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

bench_build_voroveze

missing=()
command -v tmux >/dev/null 2>&1 || missing+=(tmux)
pkg-config --exists vterm 2>/dev/null || missing+=(libvterm-dev)
bench_install ${missing[@]+"${missing[@]}"}

g++ -std=c++20 -O2 -Wall -Wextra -I"$root" -o "$work/measure" "$here/measure.cpp"
# shellcheck disable=SC2046
g++ -std=c++20 -O2 -Wall -Wextra -I"$root" -o "$work/break_latency" \
  "$here/break_latency.cpp" "$root/tests/terminal/pty_terminal.cpp" $(pkg-config --cflags --libs vterm) -lutil

mkdir -p "$work/files"
to_qm "$here/programs/print.bas" "$work/files/print.qm"
{ cat "$here/programs/print.bas"; echo "50 exit"; } >"$work/printexit.bas"
to_qm "$work/printexit.bas" "$work/files/printexit.qm"
# The same ways in and out with nothing printed: what tmux, the typing of the
# run line and the process's start and end cost either way.
echo "10 exit" >"$work/emptyexit.bas"
to_qm "$work/emptyexit.bas" "$work/files/emptyexit.qm"

failures=()
now_ns() { date +%s%N; }

# The pane's text, full-width forms read as ASCII and blanks left out.
pane() {
  tm capture-pane -p -t "$1" 2>/dev/null |
    perl -CS -pe 'tr/\x{FF01}-\x{FF5E}\x{3000}/\x{21}-\x{7E} /; s/ //g'
}
wait_pane() { # SESSION TEXT SECONDS
  local tries=$(( $3 * 100 ))
  for ((i = 0; i < tries; i++)); do
    pane "$1" | grep -qF -- "$2" && return 0
    sleep 0.01
  done
  return 1
}

# One run of the face: starts it in tmux, waits for the console, types the run
# line, and takes the time from its Enter to the end of the process.
face_run() { # ROUND PROGRAM TIMES
  local session=bench$1-$2
  tm new-session -d -s "$session" -x 80 -y 24 -c "$work/files" \
    "'$vz' --tty; tmux -S '$socket' wait-for -S $session-done"
  if ! wait_pane "$session" "VoroveZEVer0.01" 10; then
    failures+=("the face showed no banner in tmux")
    tm kill-session -t "$session" 2>/dev/null || true
    return 1
  fi
  tm send-keys -t "$session" -l "run \"$2.qm\""
  local start end
  start=$(now_ns)
  tm send-keys -t "$session" Enter
  timeout 300 env -u TMUX tmux -S "$socket" wait-for "$session-done" || failures+=("the face did not end after the print run")
  end=$(now_ns)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", (e - s) / 1e9 }' >>"$work/$3"
}

# A session that lives for the whole benchmark, so that the tmux server does not
# quit (and take a waiting wait-for with it) when a measured face ends.
tm new-session -d -s keeper "sleep 86400"

# Once, before timing: the face prints the last line and returns to the console.
tm new-session -d -s check -x 80 -y 24 -c "$work/files" "'$vz' --tty"
if wait_pane check "VoroveZEVer0.01" 10; then
  tm send-keys -t check -l 'run "print.qm"'
  tm send-keys -t check Enter
  wait_pane check "line20000" 60 || failures+=("the face never showed 'line 20000'")
  tm send-keys -t check -l 'exit'
  tm send-keys -t check Enter
else
  failures+=("the face showed no banner in tmux")
fi

echo "running $rounds rounds ..." >&2
for ((r = 1; r <= rounds; r++)); do
  line=$("$work/measure" --out "$work/headless.out" -- "$vz" run "$work/files/print.qm")
  read -r seconds _ status <<<"$line"
  echo "$seconds" >>"$work/headless.times"
  [ "$status" = 0 ] || failures+=("voroveze run print.qm exited with status $status")
  line=$("$work/measure" --out "$work/empty.out" -- "$vz" run "$work/files/emptyexit.qm")
  read -r seconds _ status <<<"$line"
  echo "$seconds" >>"$work/headless-empty.times"
  face_run "$r" printexit face.times || break
  face_run "$r" emptyexit face-empty.times || break
  printf '.' >&2
done
echo >&2
seq 1 20000 | sed 's/^/line /' >"$work/print.expected"
cmp -s "$work/headless.out" "$work/print.expected" || failures+=("voroveze run print.qm printed the wrong lines")

"$work/break_latency" "$vz" "$rounds" >"$work/break.out" 2>"$work/break.err" ||
  failures+=("break_latency failed: $(head -c 300 "$work/break.err")")

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
met() { if awk "BEGIN { exit !($1) }"; then echo yes; else echo NO; fi; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }
row() { printf '%-20s %10s %10s %8s  %-26s %s\n' "$@" | sed 's/ *$//'; }

table() {
  printf '\nterminal face: medians of %d rounds\n\n' "$rounds"
  row benchmark face headless ratio target met
  row -------------------- ---------- ---------- -------- -------------------------- ---
  if [ -s "$work/face.times" ] && [ -s "$work/headless.times" ]; then
    local f h q
    # The face's printing, with the headless process's own start and end added
    # in place of the harness's, against the whole headless run.
    f=$(awk -v p="$(median "$work/face.times")" -v e="$(median "$work/face-empty.times")" \
      -v s="$(median "$work/headless-empty.times")" 'BEGIN { printf "%.6f", p - e + s }')
    h=$(median "$work/headless.times")
    q=$(awk -v f="$f" -v h="$h" 'BEGIN { printf "%.2f", f / h }')
    row 'print 20,000 lines' "$(ms "$f")" "$(ms "$h")" "${q}x" "face/headless <= 2x" "$(met "$q <= 2")"
  fi
  if grep -q '^median ' "$work/break.out"; then
    local b
    b=$(awk '/^median / { print $2 }' "$work/break.out")
    row 'BREAK to the screen' "$b ms" - - "<= 50 ms" "$(met "$b <= 50")"
  fi
  printf '\n'
  printf 'print: the face inside tmux (80 x 24), from the Enter of `run "print.qm"` to the end\n'
  printf '  of the process, the program ending with `exit`, less the same run of a program that\n'
  printf '  only exits (%s, tmux and the typing), plus the headless run of that program\n' "$(ms "$(median "$work/face-empty.times")")"
  printf '  (%s); headless: the whole `voroveze run` process writing to a file.\n' "$(ms "$(median "$work/headless-empty.times")")"
  printf 'BREAK: from writing Ctrl-C into the pty to "Break" on the libvterm screen.\n'
}
table | tee "$work/table"

status=0
grep -q ' NO$' "$work/table" && status=3
for p in "${failures[@]}"; do
  [ -n "$p" ] || continue
  echo "PROBLEM: $p"
  status=1
done
exit $status
