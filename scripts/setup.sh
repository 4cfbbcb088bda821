#!/usr/bin/env bash
# Installs what building and testing voroveZE needs on a Debian machine, when it
# is missing. Safe to run again: it installs nothing that is already there.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libgtest-dev qt6-base-dev fonts-ipafont-gothic
          fontconfig xvfb xauth)
# The terminal face's tests: libvterm shows them the screen of a pseudo-terminal,
# and the smoke test and the terminal benchmark run the face inside tmux.
packages+=(libvterm-dev tmux)
# The man page and the package: scdoc builds the page, CPack's .deb takes its
# dependencies from dpkg-shlibdeps (dpkg-dev), and the package test reads the page
# with man and checks the package with lintian, the desktop entry with
# desktop-file-validate and the file type with update-mime-database, and asks
# xdg-mime (through GIO's gio) what a desktop takes .qm files for.
packages+=(scdoc dpkg-dev file man-db lintian desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin)
# The source checks (scripts/tidy.sh, scripts/format.sh): their verdicts depend
# on the version, so it is named.
packages+=(clang-tidy-14 clang-format-14)
for option in "$@"; do
  case "$option" in
    --bench) packages+=(yabasic lua5.4 valgrind) ;;
    # The core built for node (scripts/node.sh): Debian's emscripten, which runs
    # on the machine's node.
    --node) packages+=(emscripten) ;;
    # The fuzz targets: clang, its libFuzzer and sanitizer runtimes, and the
    # symbolizer that turns their reports into source lines; python3 writes the seeds.
    --fuzz) packages+=(clang libclang-rt-dev llvm python3) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
