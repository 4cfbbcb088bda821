#!/usr/bin/env bash
# Checks that the folders are layers: no folder includes one above it, no face
# includes another face, and nothing below the faces includes Qt. Given a build
# folder, it checks the built layer libraries as well: every symbol of ours that a
# layer's library leaves undefined must be defined by that layer or one below it.
#
#   scripts/check_layers.sh [BUILD_FOLDER]
#
# Prints the includes between top-level folders (how often each folder includes
# each other one) and every breach; exit status 0 when there is none, 1 otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}

# Each folder's layer, from the bottom up. The launcher stands above the faces
# (it chooses one); the faces share a layer and must not include one another.
declare -A rank=([platform]=0 [console]=1 [files]=2 [interp]=3 [control]=4
                 [headless]=5 [terminal]=5 [shell]=5 [launcher]=6)
layers=(platform console files interp control)
# The faces' libraries: each may need the core and itself, never another face.
faces=(voroveze_headless voroveze_terminal vorovezewindow)
breaches=0
breach() { echo "BREACH: $*"; breaches=$((breaches + 1)); }

declare -A edges=()
for folder in "${!rank[@]}"; do
  [ -d "$root/$folder" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    line=${hit#*:}
    target=$(sed -E 's/^#include "([a-z_]+)\/.*/\1/' <<<"$line")
    [ -n "${rank[$target]+x}" ] || continue
    edges["$folder -> $target"]=$(( ${edges["$folder -> $target"]:-0} + 1 ))
    [ "$target" = "$folder" ] && continue
    if (( rank[$target] > rank[$folder] )); then
      breach "${file#"$root"/} includes $target/, a layer above $folder/"
    elif (( rank[$target] == rank[$folder] )); then
      breach "${file#"$root"/} includes $target/, another face"
    fi
  done < <(grep -rHoE '^#include "[a-z_]+/[^"]*"' --include='*.h' --include='*.cpp' "$root/$folder" || true)
  # Qt belongs to the window face alone.
  if [ "$folder" != shell ]; then
    while IFS= read -r hit; do
      breach "${hit#"$root"/} includes Qt below the window face"
    done < <(grep -rHnE '^#include <Q[A-Za-z]*(/|>)' --include='*.h' --include='*.cpp' "$root/$folder" || true)
  fi
done

echo "includes between folders:"
for edge in "${!edges[@]}"; do
  from=${edge%% ->*}; to=${edge##*-> }
  [ "$from" = "$to" ] || printf '  %-24s %4d\n' "$edge" "${edges[$edge]}"
done | sort

if [ -n "$build" ]; then
  # Our symbols (namespace vz) in mangled form, defined and undefined, per layer.
  symbols() { nm --defined-only "$1" 2>/dev/null | awk 'NF >= 3 { print $3 }' | grep '2vz' | sort -u; }
  needed() { nm --undefined-only "$1" 2>/dev/null | awk '{ print $NF }' | grep '2vz' | sort -u; }
  available=$(mktemp); trap 'rm -f "$available"' EXIT
  for layer in "${layers[@]}"; do
    library=$(find "$build" -name "libvoroveze_$layer.a" -print -quit)
    if [ -z "$library" ]; then breach "no library of $layer/ in $build"; continue; fi
    symbols "$library" >>"$available"
    sort -u -o "$available" "$available"
    while IFS= read -r symbol; do
      breach "libvoroveze_$layer.a needs $(c++filt <<<"$symbol"), defined by no layer at or below $layer/"
    done < <(needed "$library" | comm -23 - "$available")
  done
  for face in "${faces[@]}"; do
    library=$(find "$build" -name "lib$face.a" -print -quit)
    [ -n "$library" ] || continue   # the window is not built without Qt
    while IFS= read -r symbol; do
      breach "lib$face.a needs $(c++filt <<<"$symbol"), defined neither by it nor by the core"
    done < <(needed "$library" | comm -23 - <(sort -u "$available" <(symbols "$library")))
  done
  echo "symbols: every layer library checked against the layers below it, every face against the core"
fi

if (( breaches > 0 )); then echo "$breaches breach(es)"; exit 1; fi
echo "the folders are layers"
