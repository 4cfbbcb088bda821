#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch root
# and checks that what it installs works there: the programs start and tell one
# version, an installed example runs, the man page reads and names where the
# documentation is, the desktop entry and the file type are valid and tell program
# files from other .qm files, and lintian finds no error and no warning.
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

# The installed programs: both give the package's version and the console's.
expected_version="voroveze $(dpkg-deb -f "$deb" Version) (console 0.01)"
for program in voroveze voroveze-window; do
  [ -e "$root/usr/bin/$program" ] || continue
  version=$("$root/usr/bin/$program" --version) || fail "$program --version: status $?"
  [ "$version" = "$expected_version" ] || fail "$program --version printed \"$version\", not \"$expected_version\""
  echo "$program --version: $version"
done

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
# Installed under another prefix, the page names that prefix's folder.
DESTDIR=$scratch/local cmake --install "$build_dir" --prefix /usr/local >/dev/null ||
  fail "cmake --install --prefix /usr/local"
local_page=$(MANWIDTH=80 man -l -P cat "$scratch/local/usr/local/share/man/man1/voroveze.1.gz" 2>/dev/null) ||
  fail "no man page under /usr/local"
[[ $local_page == *"/usr/local/share/doc/voroveze/manual.md"* && $local_page != *"/usr/share/doc"* ]] ||
  fail "the man page installed under /usr/local does not name /usr/local/share/doc/voroveze"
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
mime=$scratch/share/mime
mkdir -p "$mime/packages"
cp "$root/usr/share/mime/packages/voroveze.xml" "$mime/packages/"
update-mime-database "$mime" 2>"$scratch/mime.err" || fail "update-mime-database: $(cat "$scratch/mime.err")"
grep -q '^[0-9]*:text/x-voroveze:\*\.qm$' "$mime/globs2" || fail "the file type does not claim *.qm"
grep -q 'text/x-voroveze' "$mime/magic" || fail "the file type has no magic for saved files"
# What a desktop makes of .qm files with this database (xdg-mime asks GIO, as
# under GNOME): program files, saved, as UTF-8 text or as scripts, are the
# file type; a compiled translation, binary with the same extension, is not.
files=$scratch/files
mkdir -p "$files"
cp "$root/usr/share/doc/voroveze/examples/primes.qm" "$files/saved.qm"
printf '10 print "text"\n' >"$files/text.qm"
printf '#!/usr/bin/env -S voroveze run\n10 end\n' >"$files/script"
printf '\x3c\xb8\x64\x18\xca\xef\x9c\x95\xcd\x21\x1c\xbf\x60\xa1\xbd\xdd\x42\x00\x00\x00\x00' \
  >"$files/translation.qm"
mkdir -p "$scratch/home"
for want in saved.qm=text/x-voroveze text.qm=text/x-voroveze script=text/x-voroveze \
            translation.qm=application/octet-stream; do
  file=${want%%=*}
  type=$(XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME=$scratch/home XDG_DATA_DIRS=$scratch/share:/usr/share \
         xdg-mime query filetype "$files/$file" 2>/dev/null) || fail "xdg-mime query filetype $file: status $?"
  [ "$type" = "${want#*=}" ] || fail "xdg-mime takes $file for \"$type\", not ${want#*=}"
done

# lintian, with the package's own overrides.
if ! lintian --fail-on error,warning "$deb" >"$scratch/lintian.out" 2>&1; then
  fail "lintian reports errors or warnings"
fi
cat "$scratch/lintian.out"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
