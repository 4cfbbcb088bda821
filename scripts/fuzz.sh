#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for SECONDS (default 60), several
# at a time where the machine has the cores. Exits non-zero when any target
# found a crash, a hang, a sanitizer report or a broken property; what it found
# is kept in build-fuzz/findings/, the growing corpora in build-fuzz/corpus/.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# TARGET names one of tokenizer_roundtrip, line_editor, session, program_file,
# terminal_input, compiled_steps
# (all when none is given). Environment:
#   VOROVEZE_FUZZ_SKIP        targets to leave out (space separated)
#   VOROVEZE_FUZZ_JOBS        how many targets run at once (default: cores / 2, 1..4)
#   VOROVEZE_FUZZ_KEEP_GOING  1: go on fuzzing after a finding (libFuzzer's fork
#                             mode), so that a long run collects every finding
#   VOROVEZE_FUZZ_DIR         the build folder (default build-fuzz)
#
# A finding runs again on its own with build-fuzz/tests/fuzz/fuzz_TARGET FILE.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
all_targets=(tokenizer_roundtrip line_editor session program_file terminal_input compiled_steps)
case "${1:-}" in
  -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  ''|*[!0-9]*) [ $# -eq 0 ] || { echo "SECONDS must be a number (try --help): $1" >&2; exit 2; } ;;
  0) echo "SECONDS must be positive" >&2; exit 2 ;;
esac
seconds=${1:-60}
shift || true
for t in "$@"; do
  [[ " ${all_targets[*]} " == *" $t "* ]] || { echo "unknown target: $t (one of ${all_targets[*]})" >&2; exit 2; }
done
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
skip=" ${VOROVEZE_FUZZ_SKIP:-} "
dir=${VOROVEZE_FUZZ_DIR:-$here/build-fuzz}
case "$dir" in /*) ;; *) dir=$PWD/$dir ;; esac

"$here/scripts/setup.sh" --fuzz

echo "== fuzz build =="
CXX=clang++ cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVOROVEZE_FUZZ=ON -DVOROVEZE_WINDOW=OFF -DVOROVEZE_TESTS=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target \
  $(for t in "${all_targets[@]}"; do printf 'fuzz_%s ' "$t"; done) >/dev/null

rm -rf "$dir/seeds"
python3 "$here/tests/fuzz/make_seeds.py" "$here" "$dir/seeds"
mkdir -p "$dir/findings" "$dir/logs"

jobs=${VOROVEZE_FUZZ_JOBS:-$(( $(nproc) / 2 ))}
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le 4 ] || jobs=4

# The targets' scratch folders go below the build folder; a crashed run leaves
# its folder behind, and the next run starts without them.
export TMPDIR=$dir/tmp
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Runs one target; its exit status says whether it found anything.
run_target() {
  local target=$1
  local corpus=$dir/corpus/$target
  local log=$dir/logs/$target.log
  mkdir -p "$corpus"
  local found_before
  found_before=$(find "$dir/findings" -name "$target-*" | wc -l)
  # Inputs no longer than what shows a fault: a source line is at most 255 units,
  # an editing or typing session of a few hundred keys reaches every state.
  local max_len=4096
  case "$target" in
    tokenizer_roundtrip) max_len=1024 ;;
    line_editor) max_len=1024 ;;
    session) max_len=2048 ;;
  esac
  local options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
                 -max_len="$max_len"
                 -dict="$here/tests/fuzz/basic.dict" -artifact_prefix="$dir/findings/$target-")
  if [ "${VOROVEZE_FUZZ_KEEP_GOING:-0}" = 1 ]; then
    options+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  local status=0
  "$dir/tests/fuzz/fuzz_$target" "${options[@]}" "$corpus" "$dir/seeds/$target" >"$log" 2>&1 || status=$?
  local found_after
  found_after=$(find "$dir/findings" -name "$target-*" | wc -l)
  local runs
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -1)
  [ -n "$runs" ] || runs=$(grep -Eo '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  if [ "$status" -ne 0 ] || [ "$found_after" -gt "$found_before" ]; then
    echo "fuzz_$target: FOUND something (status $status, ${runs:-?} runs); see $log and $dir/findings/"
    grep -E 'ERROR: |SUMMARY' "$log" | head -5 | sed 's/^/    /'
    echo found >"$dir/logs/$target.result"
    return 1
  fi
  echo "fuzz_$target: nothing found in ${runs:-?} runs of ${seconds}s"
  echo clean >"$dir/logs/$target.result"
}

echo "== fuzzing ${seconds}s each, $jobs at a time =="
ran=()
for target in "${targets[@]}"; do
  case " ${all_targets[*]} " in *" $target "*) ;; *) echo "unknown fuzz target: $target" >&2; exit 2 ;; esac
  case "$skip" in *" $target "*) echo "fuzz_$target: skipped"; continue ;; esac
  rm -f "$dir/logs/$target.result"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$target" &
  ran+=("$target")
done
wait || true
# Each target leaves its verdict in a file; a missing one (the run was killed)
# counts as a failure too.
status=0
for target in "${ran[@]}"; do
  [ "$(cat "$dir/logs/$target.result" 2>/dev/null)" = clean ] || status=1
done
exit $status
