#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch root
# and checks that what it installs works there: the programs start, an installed
# example runs, the man page reads, the desktop entry and the file type are valid,
# and lintian finds no error.
#   package_test.sh SOURCE_FOLDER BUILD_FOLDER
set -euo pipefail
source_dir=$1
build_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

deb=$(bash "$source_dir/scripts/package.sh" "$build_dir" "$scratch/out" 2>"$scratch/package.log") || {
  cat "$scratch/package.log" >&2
  echo "FAIL: scripts/package.sh" >&2
  exit 1
}
echo "package: $(basename "$deb")"

root=$scratch/root
dpkg-deb -x "$deb" "$root"

# The dependencies come from the libraries the programs link with; a package
# whose programs are all linked statically (a build without the window) needs
# none.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
dynamic=0
for program in "$root"/usr/bin/*; do
  readelf -l "$program" 2>/dev/null | grep -q 'Requesting program interpreter' && dynamic=1
done
if [ "$dynamic" = 1 ]; then
  [[ $depends == *libc6* ]] || fail "Depends lacks libc6: $depends"
fi
if [ -e "$root/usr/bin/voroveze-window" ]; then
  [[ $depends == *libqt6widgets6* ]] || fail "Depends lacks the Qt libraries of the window: $depends"
fi
for f in usr/bin/voroveze usr/share/man/man1/voroveze.1.gz usr/share/doc/voroveze/manual.md \
         usr/share/doc/voroveze/copyright usr/share/doc/voroveze/examples/primes.qm \
         usr/share/mime/packages/voroveze.xml; do
  [ -s "$root/$f" ] || fail "the package does not install $f"
done

# The installed programs.
version=$("$root/usr/bin/voroveze" --version) || fail "voroveze --version: status $?"
[[ $version == "voroveZE "* ]] || fail "voroveze --version printed: $version"
echo "voroveze --version: $version"

primes=$("$root/usr/bin/voroveze" run "$root/usr/share/doc/voroveze/examples/primes.qm" </dev/null) ||
  fail "run of the installed primes example: status $?"
[[ $primes == *"168 primes found."* ]] || fail "the installed primes example printed: $primes"

# The man page reads without a formatter warning and describes the modes;
# voroveze-window(1) leads to the same page.
page=$(cd "$root/usr/share/man" && MANWIDTH=80 man --warnings -l -P cat man1/voroveze.1.gz 2>"$scratch/man.err") ||
  fail "man -l of the installed page: status $?"
[ ! -s "$scratch/man.err" ] || fail "man reports: $(cat "$scratch/man.err")"
for want in "voroveze run FILE" "EXIT STATUS" "/usr/share/doc/voroveze/manual.md"; do
  [[ $page == *"$want"* ]] || fail "the man page lacks \"$want\""
done
if [ -e "$root/usr/share/man/man1/voroveze-window.1.gz" ]; then
  window_page=$(cd "$root/usr/share/man" && MANWIDTH=80 man -l -P cat man1/voroveze-window.1.gz 2>&1) ||
    fail "man -l of voroveze-window(1): status $?"
  [[ $window_page == *"voroveze run FILE"* ]] || fail "voroveze-window(1) does not show voroveze(1)"
fi

# The desktop entry opens the file type that the package declares, and that
# file type claims saved program files.
desktop=$root/usr/share/applications/voroveze.desktop
if [ -e "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
  grep -qx 'MimeType=text/x-voroveze;' "$desktop" || fail "the desktop entry opens no program files"
fi
mime=$scratch/mime
mkdir -p "$mime/packages"
cp "$root/usr/share/mime/packages/voroveze.xml" "$mime/packages/"
update-mime-database "$mime" 2>"$scratch/mime.err" || fail "update-mime-database: $(cat "$scratch/mime.err")"
grep -q '^[0-9]*:text/x-voroveze:\*\.qm$' "$mime/globs2" || fail "the file type does not claim *.qm"
grep -q 'text/x-voroveze' "$mime/magic" || fail "the file type has no magic for saved files"

# lintian, with the package's own overrides.
if ! lintian --fail-on error "$deb" >"$scratch/lintian.out" 2>&1; then
  fail "lintian reports errors"
fi
cat "$scratch/lintian.out"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
