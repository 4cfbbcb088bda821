#!/usr/bin/env bash
# Writes a BASIC program of LINES lines that does nothing but goto, its jumps
# spread over the whole program, to the file PROGRAM, and prints on standard
# output how many gotos it performs and the number it prints when it ends:
#
#   bench/gotos.sh LINES OUTER INNER PROGRAM   ->   GOTOS RESULT
#
# The program visits its lines in a fixed cycle whose order strides across the
# line numbers, so that consecutive jumps land far apart. Every 17 or so gotos
# the cycle passes a counting block: R counts down from INNER, and each time it
# runs out Q counts down from OUTER and R starts again; when both are spent the
# block prints its own line number and ends. Programs of any length do the
# same counting per goto, so their times per goto compare the gotos alone.
# OUTER = INNER = 0 gives the program that is loaded and ends at once: its run
# is the start-up and load cost to subtract.
set -euo pipefail

if [ $# -ne 4 ]; then
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
lines=$1 outer=$2 inner=$3 program=$4
for n in "$lines" "$outer" "$inner"; do
  case "$n" in ''|*[!0-9]*) echo "gotos.sh: not a number: $n" >&2; exit 2 ;; esac
done
# Counters are 16-bit signed; a program needs its start line and one block.
if [ "$lines" -lt 4 ] || [ "$lines" -gt 6000 ] || [ "$outer" -gt 32767 ] || [ "$inner" -gt 32767 ]; then
  echo "gotos.sh: LINES must be 4..6000, OUTER and INNER 0..32767" >&2
  exit 2
fi

awk -v lines="$lines" -v outer="$outer" -v inner="$inner" -v program="$program" '
function gcd(a, b,   t) { while (b) { t = a % b; a = b; b = t } return a }
BEGIN {
  # Items of the cycle: blocks of three lines (count, refill, end) and single
  # goto lines, one block per 19 lines, at least one.
  blocks = int((lines - 1) / 19); if (blocks < 1) blocks = 1
  chain = lines - 1 - 3 * blocks
  items = blocks + chain
  # Item j of the cycle is a block when it starts one of the equal segments.
  for (i = 0; i < blocks; i++) block_at[int(i * items / blocks)] = 1
  # Item j sits at slot j * stride mod items: the stride is coprime with the
  # number of items, so every slot is used once.
  stride = int(items * 0.382 + 0.5); if (stride < 1) stride = 1
  while (gcd(stride, items) != 1) stride++
  for (j = 0; j < items; j++) item_in_slot[(j * stride) % items] = j
  # Line numbers: the start line is 10, then the slots in order.
  number = 10
  for (slot = 0; slot < items; slot++) {
    j = item_in_slot[slot]
    number += 10; first_line[j] = number
    if (j in block_at) number += 20
  }
  print "10 R=" inner ":Q=" outer ":goto " first_line[0] >program
  for (slot = 0; slot < items; slot++) {
    j = item_in_slot[slot]
    next_line = first_line[(j + 1) % items]
    n = first_line[j]
    if (j in block_at) {
      print n " if R then R=R-1:goto " next_line >program
      print n + 10 " if Q then Q=Q-1:R=" inner ":goto " next_line >program
      print n + 20 " print " n ":end" >program
    } else {
      print n " goto " next_line >program
    }
  }
  # The gotos: the start line, then one segment of the cycle (from a block to
  # the next) for every pass through a block that goes on.
  passes = (outer + 1) * (inner + 1) - 1
  k = 0
  for (j = 0; j < items; j++) if (j in block_at) { start[k] = j; k++ }
  start[blocks] = items
  full = int(passes / blocks); rest = passes - full * blocks
  gotos = 1 + full * items + start[rest]
  printf "%d %d\n", gotos, first_line[start[rest]]
}'
