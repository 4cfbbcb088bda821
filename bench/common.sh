# What the benchmark scripts share; sourced by them, with `here` and `root` set.

# Reads [--rounds N] [--build DIR] [--help] into `rounds` (default $2) and
# `build` (an absolute folder, made if missing). --help prints lines 2 to $1 of
# the calling script, its opening comment.
bench_options() {
  local help_end=$1
  rounds=$2
  shift 2
  build="$root/build-bench"
  while [ $# -gt 0 ]; do
    case "$1" in
      --rounds) rounds=$2; shift 2 ;;
      --build) build=$2; shift 2 ;;
      -h|--help) sed -n "2,${help_end}p" "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
      *) echo "unknown argument: $1 (try --help)" >&2; exit 2 ;;
    esac
  done
  case "$rounds" in ''|*[!0-9]*|0) echo "--rounds needs a positive number" >&2; exit 2 ;; esac
  build=$(mkdir -p "$build" && cd "$build" && pwd)
}

# Builds the program alone (Release: no window, no test suite) into `build`
# and sets `vz` to it.
bench_build_voroveze() {
  echo "building voroveZE (Release) in $build ..." >&2
  "$root/scripts/build.sh" "$build" -DVOROVEZE_WINDOW=OFF -DVOROVEZE_TESTS=OFF >&2
  vz="$build/voroveze"
}

# Installs the Debian packages named, if any.
bench_install() {
  [ $# -gt 0 ] || return 0
  echo "installing $* ..." >&2
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$@" >&2
}

# A program file is UTF-16LE text with the byte-order mark and CR LF line ends.
to_qm() {
  { printf '\xff\xfe'; sed 's/$/\r/' "$1" | iconv -f UTF-8 -t UTF-16LE; } >"$2"
}
