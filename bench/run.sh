#!/usr/bin/env bash
# Benchmarks voroveZE against yabasic, Lua 5.4 and native C++ (-O2) doing the
# same work, and checks the speed and size targets.
#
#   bench/run.sh [--rounds N] [--build DIR]
#
# Builds voroveZE (Release; the program alone, in build-bench unless --build
# says otherwise) when needed, installs yabasic and lua5.4 when they are missing,
# compiles the native versions, then runs every benchmark N times (default 11),
# alternating voroveZE, yabasic, Lua and native within each round so that a slow
# moment of the machine hits them all alike. Times are whole-process wall times
# (start-up included); the tables show their medians. Every program prints a
# result, and the results of all versions must agree.
#
# The first table holds the targets in force. The second holds the targets of
# future work: voroveZE against Lua (written with local variables), and the
# cost of a goto in a 2,000-line program against one in a 20-line program. It
# says whether each is met, but a missed one there does not change the exit
# status.
#
# Exit status: 0 when every result is right and every target of the first
# table met, 3 when one of those targets was missed, 1 when a result was wrong
# or a run failed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
# shellcheck source=bench/common.sh
source "$here/common.sh"
bench_options 23 "$@"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- the contenders -----------------------------------------------------------

bench_build_voroveze

# The Debian packages are named as their programs.
missing=()
for program in yabasic lua5.4; do
  command -v "$program" >/dev/null 2>&1 || missing+=("$program")
done
bench_install ${missing[@]+"${missing[@]}"}

mkdir -p "$work/native" "$work/out" "$work/times" "$work/rss" "$work/files"
g++ -std=c++20 -O2 -Wall -Wextra -o "$work/measure" "$here/measure.cpp"
# The print floor is linked statically, as voroveZE's build is, so that it
# starts as fast as any program here can.
for src in "$here"/native/*.cpp; do
  name=$(basename "$src" .cpp)
  link=()
  [ "$name" = print_floor ] && link=(-static)
  g++ -std=c++20 -O2 -Wall -Wextra ${link[@]+"${link[@]}"} -o "$work/native/$name" "$src"
done

for src in "$here"/programs/*.bas; do
  to_qm "$src" "$work/$(basename "$src" .bas).qm"
done

# The load/save program: 877 lines of 56 token bytes each and one of 36, so the
# program takes 2 + 877 * 56 + 36 = 49150 bytes, the most the 48 KiB area holds.
# It is written in the form that `save` lists, so a save reproduces it exactly.
for ((n = 1; n <= 877; n++)); do
  echo "$((n * 10)) A=A+B*3-(C/7):if A>100 then print \"value \";A"
done >"$work/fill.bas"
echo '8780 print "end of fill."' >>"$work/fill.bas"
to_qm "$work/fill.bas" "$work/files/fill.qm"
loadsave_rounds=100
for ((n = 1; n <= loadsave_rounds; n++)); do
  echo 'load "fill.qm"'
  echo 'save "copy.qm"'
done >"$work/loadsave.in"
# Proof that the area is full: one array element is left.
printf 'load "fill.qm"\nprint @(0)\nprint @(1)\n' >"$work/full.in"

# The goto programs: the same 20 million gotos or so in a 20-line and in a
# 2,000-line program, and each of them with no gotos but its start, whose run
# (start-up and load) is subtracted. gotos.sh says how many gotos a program
# performs and what it prints.
goto_lengths=(20 2000)
declare -A goto_count goto_result
for lines in "${goto_lengths[@]}"; do
  for kind in run load; do
    if [ "$kind" = run ]; then counts=(1200 1000); else counts=(0 0); fi
    line=$("$here/gotos.sh" "$lines" "${counts[@]}" "$work/gotos$lines.$kind.bas")
    read -r "goto_count[$lines.$kind]" "goto_result[$lines.$kind]" <<<"$line"
    to_qm "$work/gotos$lines.$kind.bas" "$work/gotos$lines.$kind.qm"
  done
done

# --- running ----------------------------------------------------------------

failures=()

# run KEY [measure options] -- COMMAND...: one timed run, recorded under KEY.
run() {
  local key=$1
  shift
  local line
  line=$("$work/measure" "$@")
  read -r seconds rss status <<<"$line"
  echo "$seconds" >>"$work/times/$key"
  echo "$rss" >>"$work/rss/$key"
  if [ "$status" != 0 ]; then
    failures+=("$key exited with status $status")
  fi
}

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

benchmarks=(arith gosub sieve print)
echo "running $rounds rounds ..." >&2
for ((r = 1; r <= rounds; r++)); do
  for b in "${benchmarks[@]}"; do
    run "$b.vz" --out "$work/out/$b.vz" -- "$vz" run "$work/$b.qm"
    run "$b.yab" --out "$work/out/$b.yab" -- yabasic "$here/yabasic/$b.yab"
    run "$b.lua" --out "$work/out/$b.lua" -- lua5.4 "$here/lua/$b.lua"
    run "$b.native" --out "$work/out/$b.native" -- "$work/native/$b"
  done
  run print.floor --out "$work/out/print.floor" -- "$work/native/print_floor"
  run startup.vz --out "$work/out/startup.vz" -- "$vz" --batch
  run startup.native -- "$work/native/empty"
  run loadsave.vz --dir "$work/files" --in "$work/loadsave.in" --out "$work/out/loadsave.vz" \
    -- "$vz" --batch
  run pset.vz --out "$work/out/pset.vz" -- "$vz" run "$work/pset.qm"
  run assign.vz --out "$work/out/assign.vz" -- "$vz" run "$work/assign.qm"
  run plane.vz --out "$work/out/plane.vz" -- "$vz" run "$work/plane.qm"
  for lines in "${goto_lengths[@]}"; do
    for kind in run load; do
      run "gotos$lines.$kind.vz" --out "$work/out/gotos$lines.$kind.vz" -- "$vz" run "$work/gotos$lines.$kind.qm"
    done
  done
  printf '.' >&2
done
echo >&2
run full.vz --dir "$work/files" --in "$work/full.in" --out "$work/out/full.vz" -- "$vz" --batch

# --- checking the results -----------------------------------------------------

problems=()
expect() { # FILE EXPECTED-TEXT: the file must hold exactly that text
  if [ "$(cat "$1")" != "$2" ]; then
    problems+=("$(basename "$1"): expected '$2', got '$(head -c 200 "$1" | tr '\n' '|')'")
  fi
}
declare -A want=([arith]=9000 [gosub]=3392 [sieve]=1899)
for b in arith gosub sieve; do
  for impl in vz yab lua native; do expect "$work/out/$b.$impl" "${want[$b]}"; done
done
seq 1 20000 | sed 's/^/line /' >"$work/print.expected"
for impl in vz yab lua native floor; do
  cmp -s "$work/out/print.$impl" "$work/print.expected" ||
    problems+=("print.$impl: output differs from 'line 1' .. 'line 20000'")
done
expect "$work/out/startup.vz" $'VoroveZE Ver 0.01\nOK'
expect "$work/out/pset.vz" "0 255"
expect "$work/out/assign.vz" "448"
expect "$work/out/plane.vz" "255"
for lines in "${goto_lengths[@]}"; do
  for kind in run load; do
    expect "$work/out/gotos$lines.$kind.vz" "${goto_result[$lines.$kind]}"
  done
done
cmp -s "$work/files/fill.qm" "$work/files/copy.qm" ||
  problems+=("load/save: the saved file differs from the loaded one")
if grep -q 'Error\|memory' "$work/out/loadsave.vz"; then
  problems+=("load/save: $(grep -m1 'Error\|memory' "$work/out/loadsave.vz")")
fi
grep -q 'Out of Array Subscription' "$work/out/full.vz" && [ "$(grep -c 'Subscription' "$work/out/full.vz")" = 1 ] ||
  problems+=("load/save: the program does not fill the area exactly (one array element must be left)")

# --- the table --------------------------------------------------------------

met() { if awk "BEGIN { exit !($1) }"; then echo yes; else echo NO; fi; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }
calc() { awk "BEGIN { printf \"%.${2:-6}f\", $1 }"; }
row() { printf '%-13s %10s %10s %10s %9s  %-28s %s\n' "$@" | sed 's/ *$//'; }
row4() { printf '%-13s %10s %10s %9s  %-34s %s\n' "$@" | sed 's/ *$//'; }

table() {
  printf '\nwhole-process medians of %d rounds\n\n' "$rounds"
  row benchmark voroveZE yabasic native ratio target met
  row ------------- ---------- ---------- ---------- --------- ---------------------------- ---
  declare -A target=([arith]=3.5 [gosub]=3.5 [sieve]=3.5 [print]=2)
  local b v y n q s e d rss l p a g
  for b in "${benchmarks[@]}"; do
    v=$(median "$work/times/$b.vz")
    y=$(median "$work/times/$b.yab")
    n=$(median "$work/times/$b.native")
    q=$(calc "$y / $v" 2)
    row "$b" "$(ms "$v")" "$(ms "$y")" "$(ms "$n")" "${q}x" \
      "yabasic/voroveZE >= ${target[$b]}x" "$(met "$q >= ${target[$b]}")"
  done

  s=$(median "$work/times/startup.vz")
  e=$(median "$work/times/startup.native")
  d=$(calc "$s - $e")
  row start-up "$(ms "$s")" - "$(ms "$e")" "+$(ms "$d")" "<= 2 ms over empty native" "$(met "$d <= 0.002")"

  rss=$(cat "$work/rss/startup.vz" "$work/rss/loadsave.vz" | sort -g | tail -n 1)
  row 'RSS --batch' "$(calc "$rss / 1024" 1) MiB" - - - "< 8 MiB" "$(met "$rss < 8192")"

  l=$(median "$work/times/loadsave.vz")
  row load/save "$(ms "$l")" - - - "$loadsave_rounds x (load + save) < 2 s" "$(met "$l < 2")"

  # A loop's time is its run less the run that only opens the plane.
  p=$(median "$work/times/pset.vz")
  a=$(median "$work/times/assign.vz")
  g=$(median "$work/times/plane.vz")
  q=$(calc "($p - $g) / ($a - $g)" 2)
  row 'pset loop' "$(ms "$(calc "$p - $g")")" - - "${q}x" "pset/assignment <= 1.5x" "$(met "$q <= 1.5")"
  row 'assign loop' "$(ms "$(calc "$a - $g")")"
  row '  whole runs' "$(ms "$p")" - - "$(calc "$p / $a" 2)x" "(pset run / assignment run)"
  printf '\n'
  printf 'load/save: a program of 49150 bytes (the whole area but one array element),\n'
  printf '  loaded and saved %d times in one --batch session.\n' "$loadsave_rounds"
  printf 'RSS: the peak resident set of --batch, empty and during load/save.\n'
  printf 'pset: 1,000,000 pset calls into a 256 x 256 plane (the target'"'"'s 100,000 ten times over,\n'
  printf '  so that the loop outweighs the noise of process start-up); the assignment loop is the\n'
  printf '  same program with P=X+Y in place of pset X,Y. The plane alone took %s.\n' "$(ms "$g")"
}
# The targets of future work: reported, never deciding the exit status.
future() {
  printf '\ntargets of future work (reported only: they do not set the exit status)\n\n'
  row4 benchmark voroveZE Lua ratio target met
  row4 ------------- ---------- ---------- --------- ---------------------------------- ---
  declare -A target=([arith]=2 [gosub]=2 [sieve]=2 [print]=3)
  local b v u q f lines t per
  for b in "${benchmarks[@]}"; do
    v=$(median "$work/times/$b.vz")
    u=$(median "$work/times/$b.lua")
    q=$(calc "$u / $v" 2)
    row4 "$b" "$(ms "$v")" "$(ms "$u")" "${q}x" "Lua/voroveZE >= ${target[$b]}x" "$(met "$q >= ${target[$b]}")"
  done
  f=$(median "$work/times/print.floor")
  u=$(median "$work/times/print.lua")
  row4 '  print floor' "$(ms "$f")" "$(ms "$u")" "$(calc "$u / $f" 2)x" "(Lua/floor: about the most any program reaches)"
  # A goto's time is the run less the load-only run, over the gotos between.
  declare -A per
  for lines in "${goto_lengths[@]}"; do
    t=$(calc "$(median "$work/times/gotos$lines.run.vz") - $(median "$work/times/gotos$lines.load.vz")" 9)
    per[$lines]=$(calc "$t / (${goto_count[$lines.run]} - ${goto_count[$lines.load]}) * 1e9" 2)
  done
  q=$(calc "${per[2000]} / ${per[20]}" 2)
  row4 'gotos 2,000' "${per[2000]} ns" - "${q}x" "gotos 2,000-line / 20-line <= 1.5x" "$(met "$q <= 1.5")"
  row4 'gotos 20' "${per[20]} ns"
  printf '\n'
  printf 'Lua: the same programs written with local variables (bench/lua), run by lua5.4.\n'
  printf 'print floor: a static native program that makes the same lines with a loop of its own\n'
  printf '  and writes them 64 KiB at a time (bench/native/print_floor.cpp), about the least time\n'
  printf '  a program can take for that output here; no program can beat Lua by much more than\n'
  printf '  Lua/floor.\n'
  printf 'gotos: the time of one goto in a 2,000-line program whose jumps land all over it\n'
  printf '  (%s gotos) and in a 20-line one (%s gotos), each the run less the run of the\n' \
    "${goto_count[2000.run]}" "${goto_count[20.run]}"
  printf '  same program that only loads and ends (%s and %s).\n' \
    "$(ms "$(median "$work/times/gotos2000.load.vz")")" "$(ms "$(median "$work/times/gotos20.load.vz")")"
}
table | tee "$work/table"
future

status=0
grep -q ' NO$' "$work/table" && status=3
for p in "${failures[@]}" "${problems[@]}"; do
  [ -n "$p" ] || continue
  echo "PROBLEM: $p"
  status=1
done
exit $status
