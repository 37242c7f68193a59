#!/usr/bin/env bash
# Installs the built program, and builds and unpacks its Debian package, then runs each installed
# copy on the example BBS. Arguments: the build directory and the source directory.
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs the program given on the example BBS in a fresh directory; the page must list six files.
run_example() {
  local program=$1 work
  work=$(mktemp -d "$scratch/run.XXXXXX")
  cp "$source/examples/bbs/web/TRVXHEAD.HTM" "$source/examples/bbs/web/TRVXFOOT.HTM" "$work/"
  (cd "$work" && TRAVEX_DRIVE_C="$source/examples/bbs" PROBOARD='C:\PB' \
     "$program" -A 1 -D FILES.HTM -C 437 -B /files/ >/dev/null)
  local rows
  rows=$(grep -c '<tr><td' "$work/FILES.HTM")
  [ "$rows" = 6 ] || { echo "expected 6 rows from $program, got $rows"; exit 1; }
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
[ -x "$scratch/prefix/bin/travex" ] || { echo "no bin/travex"; exit 1; }
[ -f "$scratch/prefix/share/man/man1/travex.1" ] || { echo "no man1/travex.1"; exit 1; }
run_example "$scratch/prefix/bin/travex"

if command -v groff >/dev/null; then
  warnings=$(groff -ww -z -man "$scratch/prefix/share/man/man1/travex.1" 2>&1)
  [ -z "$warnings" ] || { echo "manual page warnings: $warnings"; exit 1; }
fi

if command -v dpkg-deb >/dev/null; then
  (cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null)
  deb=$(ls "$scratch"/package/travex_*.deb)
  dpkg-deb -f "$deb" Package Version Section Maintainer | tee "$scratch/fields"
  grep -q '^Package: travex$' "$scratch/fields"
  dpkg -x "$deb" "$scratch/root"
  [ -f "$scratch/root/usr/share/man/man1/travex.1" ] || { echo "no manual page in the package"; exit 1; }
  run_example "$scratch/root/usr/bin/travex"
fi
echo "installed and packaged program both wrote the example page"
