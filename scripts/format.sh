#!/usr/bin/env bash
# Lays out the tracked C++ sources by .clang-format, or checks that they are.
#   scripts/format.sh [--check] [file...]
# Without files it takes every tracked .cpp and .h file. --check changes
# nothing: it names every file whose layout differs and ends with status 1 when
# there is one. Regions that must keep their own layout stand between
# `// clang-format off` and `// clang-format on`.
#
# The layout depends on the version of clang-format, so only version 14 (the
# one scripts/setup.sh installs) is used.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
check=false
if [ "${1:-}" = --check ]; then check=true; shift; fi
case "${1:-}" in -*) echo "usage: scripts/format.sh [--check] [file...]" >&2; exit 2 ;; esac

format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ] || ! "$format" --version | grep -q 'version 14\.'; then
  echo "clang-format 14 is needed (scripts/setup.sh installs it)" >&2
  exit 2
fi

cd "$here"
files=("$@")
[ ${#files[@]} -gt 0 ] || mapfile -t files < <(git ls-files '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || exit 0
if $check; then
  if report=$(printf '%s\0' "${files[@]}" |
              xargs -0 -n16 -P"$(nproc)" "$format" --dry-run -Werror --ferror-limit=1 2>&1); then
    exit 0
  fi
  # One line per file that differs, where it first does; anything else
  # clang-format said (a file it could not read) as it said it.
  differing=$(grep -oE '^[^:]+\.(cpp|h):[0-9]+:[0-9]+: error' <<<"$report" | sort -t: -k1,1 -u -s |
              sed 's/: error$/: laid out otherwise than .clang-format says/' || true)
  if [ -n "$differing" ]; then echo "$differing"; else echo "$report"; fi
  echo "scripts/format.sh lays the files out" >&2
  exit 1
fi
printf '%s\0' "${files[@]}" | xargs -0 -n16 -P"$(nproc)" "$format" -i
