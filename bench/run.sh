#!/usr/bin/env bash
# Benchmarks voroveZE against yabasic, Lua 5.4 and native C++ (-O2) doing the
# same work, and checks the speed and size targets.
#
#   bench/run.sh [--rounds N] [--build DIR]
#
# Builds voroveZE (Release; the program alone, in build-bench unless --build
# says otherwise) when needed, installs yabasic, lua5.4 and valgrind when they
# are missing, compiles the native versions, then runs every benchmark N times
# (default 31, about 16 s at a load average of 10), alternating voroveZE, yabasic,
# Lua and native within each round so that a slow moment of the machine hits
# them all alike. Times are whole-process wall times (start-up included); the
# tables show their medians. Every ratio and difference is worked out within
# each round and the tables show the median over the rounds, so that a load
# that changes between rounds does not tilt it. Every program prints a result,
# and the results of all versions must agree. After the rounds, callgrind
# counts the instructions of some of the programs once: a count that the load
# of the machine does not move.
#
# The first table holds the targets in force. The second holds the targets of
# future work: voroveZE against Lua (written with local variables), the cost of
# a goto in a 2,000-line program against one in a 20-line program. It says
# whether each is met, but a missed one there does not change the exit status.
#
# Exit status: 0 when every result is right and every target of the first
# table met, 3 when one of those targets was missed, 1 when a result was wrong
# or a run failed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
# shellcheck source=bench/common.sh
source "$here/common.sh"
bench_options 30 31 "$@"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- the contenders -----------------------------------------------------------

bench_build_voroveze

# The Debian packages are named as their programs.
missing=()
for program in yabasic lua5.4 valgrind; do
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

# The merge program: 4,000 lines in ascending order, merged into the empty
# program (every line stored above the last) and, to compare, loaded.
for ((n = 1; n <= 4000; n++)); do
  echo "$((n * 5)) A=$n"
done >"$work/merge.bas"
to_qm "$work/merge.bas" "$work/files/merge.qm"
for verb in merge load; do
  printf '%s "merge.qm"\nlist 20000\n' "$verb" >"$work/$verb.in"
done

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
  for verb in merge load; do
    run "$verb.vz" --dir "$work/files" --in "$work/$verb.in" --out "$work/out/$verb.vz" -- "$vz" --batch
  done
  for lines in "${goto_lengths[@]}"; do
    for kind in run load; do
      run "gotos$lines.$kind.vz" --out "$work/out/gotos$lines.$kind.vz" -- "$vz" run "$work/gotos$lines.$kind.qm"
    done
  done
  printf '.' >&2
done
echo >&2
run full.vz --dir "$work/files" --in "$work/full.in" --out "$work/out/full.vz" -- "$vz" --batch

# --- instructions -------------------------------------------------------------

# Callgrind's count of the instructions of `voroveze run` for each program and
# for a program of no lines, whose count (start-up alone) is subtracted. The
# programs' output goes to out/NAME.cg.
printf '\xff\xfe' >"$work/empty.qm"
declare -A instructions
echo "counting instructions ..." >&2
for name in empty arith gosub print sieve sieve_goto; do
  if valgrind --tool=callgrind --callgrind-out-file=/dev/null "$vz" run "$work/$name.qm" \
    >"$work/out/$name.cg" 2>"$work/callgrind.err"; then
    instructions[$name]=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind.err")
  fi
  if [ -z "${instructions[$name]:-}" ]; then
    failures+=("callgrind of $name: $(tail -n 1 "$work/callgrind.err")")
    instructions[$name]=0
  fi
done
# The sieves' iterations: the passes through their inner loops (filling,
# scanning and striking out), ten times over.
sieve_iterations=$(awk 'BEGIN {
  s = 8190
  for (i = 0; i <= s; i++) flag[i] = 1
  for (i = 0; i <= s; i++) if (flag[i]) { p = i + i + 3; for (k = i + p; k <= s; k += p) { flag[k] = 0; n++ } }
  print 10 * (2 * (s + 1) + n)
}')

# --- checking the results -----------------------------------------------------

problems=()
expect() { # FILE EXPECTED-TEXT: the file must hold exactly that text
  if [ "$(cat "$1")" != "$2" ]; then
    problems+=("$(basename "$1"): expected '$2', got '$(head -c 200 "$1" | tr '\n' '|')'")
  fi
}
declare -A want=([arith]=9000 [gosub]=3392 [sieve]=1899)
for b in arith gosub sieve; do
  for impl in vz yab lua native cg; do expect "$work/out/$b.$impl" "${want[$b]}"; done
done
expect "$work/out/sieve_goto.cg" "${want[sieve]}"
expect "$work/out/empty.cg" ""
seq 1 20000 | sed 's/^/line /' >"$work/print.expected"
for impl in vz yab lua native floor cg; do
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
for verb in merge load; do
  grep -q '^20000 A=4000' "$work/out/$verb.vz" && ! grep -q 'Error\|memory' "$work/out/$verb.vz" ||
    problems+=("$verb: the 4,000 lines did not all arrive: $(grep -m1 'Error\|memory' "$work/out/$verb.vz")")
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
row3() { printf '%-16s %12s  %-40s %s\n' "$@" | sed 's/ *$//'; }

# per_round EXPR KEY...: EXPR worked out in each round from that round's times
# of the KEYs ($1 the first key's, $2 the second's ...), then the median over
# the rounds.
per_round() {
  local expr=$1 key files=()
  shift
  for key in "$@"; do files+=("$work/times/$key"); done
  paste "${files[@]}" | awk "{ printf \"%.9g\\n\", $expr }" >"$work/per_round"
  median "$work/per_round"
}
# per_count NAME COUNT: the instructions of NAME's run over those of the empty
# run, per one of COUNT.
per_count() { calc "(${instructions[$1]} - ${instructions[empty]}) / $2" 1; }
instructions_heading() {
  printf '\ncallgrind instructions of `voroveze run`, less the %s of a program of no lines\n\n' "${instructions[empty]}"
  row3 benchmark instructions target met
  row3 ---------------- ------------ ---------------------------------------- ---
}

table() {
  printf '\nwhole-process medians of %d rounds; ratios and differences are the medians\n' "$rounds"
  printf 'of those worked out within each round\n\n'
  row benchmark voroveZE yabasic native ratio target met
  row ------------- ---------- ---------- ---------- --------- ---------------------------- ---
  declare -A target=([arith]=3.5 [gosub]=3.5 [sieve]=3.5 [print]=2)
  local b v y n q s e d rss l m o p a g x
  for b in "${benchmarks[@]}"; do
    v=$(median "$work/times/$b.vz")
    y=$(median "$work/times/$b.yab")
    n=$(median "$work/times/$b.native")
    q=$(calc "$(per_round '$2 / $1' "$b.vz" "$b.yab")" 2)
    row "$b" "$(ms "$v")" "$(ms "$y")" "$(ms "$n")" "${q}x" \
      "yabasic/voroveZE >= ${target[$b]}x" "$(met "$q >= ${target[$b]}")"
  done

  s=$(median "$work/times/startup.vz")
  e=$(median "$work/times/startup.native")
  d=$(per_round '$1 - $2' startup.vz startup.native)
  row start-up "$(ms "$s")" - "$(ms "$e")" "+$(ms "$d")" "<= 2 ms over empty native" "$(met "$d <= 0.002")"

  rss=$(cat "$work/rss/startup.vz" "$work/rss/loadsave.vz" | sort -g | tail -n 1)
  row 'RSS --batch' "$(calc "$rss / 1024" 1) MiB" - - - "< 8 MiB" "$(met "$rss < 8192")"

  l=$(median "$work/times/loadsave.vz")
  row load/save "$(ms "$l")" - - - "$loadsave_rounds x (load + save) < 2 s" "$(met "$l < 2")"

  m=$(median "$work/times/merge.vz")
  o=$(median "$work/times/load.vz")
  q=$(calc "$(per_round '$1 / $2' merge.vz load.vz)" 2)
  row 'merge' "$(ms "$m")" - - "${q}x" "merge/load 4,000 lines <= 2x" "$(met "$q <= 2")"
  row '  load' "$(ms "$o")"

  # A loop's time is its run less the run that only opens the plane.
  p=$(median "$work/times/pset.vz")
  a=$(median "$work/times/assign.vz")
  g=$(median "$work/times/plane.vz")
  q=$(calc "$(per_round '($1 - $3) / ($2 - $3)' pset.vz assign.vz plane.vz)" 2)
  row 'pset loop' "$(ms "$(calc "$p - $g")")" - - "${q}x" "pset/assignment <= 1.5x" "$(met "$q <= 1.5")"
  row 'assign loop' "$(ms "$(calc "$a - $g")")"
  row '  whole runs' "$(ms "$p")" - - "$(calc "$(per_round '$1 / $2' pset.vz assign.vz)" 2)x" \
    "(pset run / assignment run)"

  # Each at most 5 % over its count when these figures were first taken.
  instructions_heading
  x=$(per_count arith 1000000)
  row3 'arith' "$x" "<= 67.7 an iteration (64.5 + 5 %)" "$(met "$x <= 67.7")"
  x=$(per_count gosub 200000)
  row3 'gosub' "$x" "<= 91.4 an iteration (87 + 5 %)" "$(met "$x <= 91.4")"
  x=$(per_count print 20000)
  row3 'print' "$x" "<= 300 a printed line" "$(met "$x <= 300")"
  x=$(per_count sieve "$sieve_iterations")
  y=$(per_count sieve_goto "$sieve_iterations")
  q=$(calc "$y / $x" 2)
  row3 'sieve, if/goto' "$y" "${q}x: <= 1.2x the same loops with for" "$(met "$q <= 1.2")"
  row3 'sieve, for' "$x"
  printf '\n'
  printf 'load/save: a program of 49150 bytes (the whole area but one array element),\n'
  printf '  loaded and saved %d times in one --batch session.\n' "$loadsave_rounds"
  printf 'RSS: the peak resident set of --batch, empty and during load/save.\n'
  printf 'merge: 4,000 lines in ascending order merged into the empty program in one --batch\n'
  printf '  session, against the same file loaded.\n'
  printf 'pset: 1,000,000 pset calls into a 256 x 256 plane (the target'"'"'s 100,000 ten times over,\n'
  printf '  so that the loop outweighs the noise of process start-up); the assignment loop is the\n'
  printf '  same program with P=X+Y in place of pset X,Y. The plane alone took %s.\n' "$(ms "$g")"
  printf 'instructions: an iteration is one pass of the inner loop (arith 1,000,000, gosub\n'
  printf '  200,000 calls); print is counted per line of its 20,000.\n'
}
# The targets of future work: reported, never deciding the exit status.
future() {
  printf '\ntargets of future work (reported only: they do not set the exit status)\n\n'
  row4 benchmark voroveZE Lua ratio target met
  row4 ------------- ---------- ---------- --------- ---------------------------------- ---
  declare -A target=([arith]=2 [gosub]=2 [sieve]=2)
  local b v u q f lines c20 c2000 x y
  for b in "${benchmarks[@]}"; do
    v=$(median "$work/times/$b.vz")
    u=$(median "$work/times/$b.lua")
    q=$(calc "$(per_round '$2 / $1' "$b.vz" "$b.lua")" 2)
    if [ -n "${target[$b]:-}" ]; then
      row4 "$b" "$(ms "$v")" "$(ms "$u")" "${q}x" "Lua/voroveZE >= ${target[$b]}x" "$(met "$q >= ${target[$b]}")"
    else
      row4 "$b" "$(ms "$v")" "$(ms "$u")" "${q}x" "(none: see its instructions below)"
    fi
  done
  f=$(median "$work/times/print.floor")
  u=$(median "$work/times/print.lua")
  row4 '  print floor' "$(ms "$f")" "$(ms "$u")" "$(calc "$(per_round '$2 / $1' print.floor print.lua)" 2)x" \
    "(Lua/floor: about the most any program reaches)"
  # A goto's time is the run less the load-only run, over the gotos between.
  c20=$((goto_count[20.run] - goto_count[20.load]))
  c2000=$((goto_count[2000.run] - goto_count[2000.load]))
  q=$(calc "$(per_round "(\$3 - \$4) / $c2000 / ((\$1 - \$2) / $c20)" \
    gotos20.run.vz gotos20.load.vz gotos2000.run.vz gotos2000.load.vz)" 2)
  row4 'gotos 2,000' "$(calc "$(per_round "(\$1 - \$2) / $c2000 * 1e9" gotos2000.run.vz gotos2000.load.vz)" 2) ns" - \
    "${q}x" "gotos 2,000-line / 20-line <= 1.5x" "$(met "$q <= 1.5")"
  row4 'gotos 20' "$(calc "$(per_round "(\$1 - \$2) / $c20 * 1e9" gotos20.run.vz gotos20.load.vz)" 2) ns"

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
  printf 'sieve: bench/programs/sieve.bas and sieve_goto.bas, the same loops written with for\n'
  printf '  and with if/goto (a comparison of two variables, a backward jump); an iteration is\n'
  printf '  one pass of an inner loop (%s in all).\n' "$sieve_iterations"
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
