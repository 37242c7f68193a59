#!/usr/bin/env bash
# Installs the built program, and builds its Debian package, checks it with lintian and installs
# it into a scratch root, then runs each installed copy on the example BBS. Arguments: the build
# directory and the source directory.
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs the program given on the example BBS in a fresh directory; the page must list six files.
run_example() {
  local program=$1 work
  work=$(mktemp -d "$scratch/run.XXXXXX")
  cp "$source/examples/bbs/web/classic/TRVXHEAD.HTM" "$source/examples/bbs/web/classic/TRVXFOOT.HTM" "$work/"
  (cd "$work" && TRAVEX_DRIVE_C="$source/examples/bbs" PROBOARD='C:\PB' \
     "$program" -A 1 -D FILES.HTM -C 437 -B /files/ >/dev/null)
  local rows
  rows=$(grep -c '<tr><td' "$work/FILES.HTM")
  [ "$rows" = 6 ] || { echo "expected 6 rows from $program, got $rows"; exit 1; }
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
[ -x "$scratch/prefix/bin/travex" ] || { echo "no bin/travex"; exit 1; }
[ -f "$scratch/prefix/share/man/man1/travex.1.gz" ] || { echo "no man1/travex.1.gz"; exit 1; }
[ -f "$scratch/prefix/share/doc/travex/copyright" ] || { echo "no copyright file"; exit 1; }
run_example "$scratch/prefix/bin/travex"

# The timer and service examples are units systemd takes (where it is installed): no unknown
# setting, no bad calendar. Their manual page is not installed in the scratch prefix.
if command -v systemd-analyze >/dev/null; then
  units="$scratch/units"
  mkdir -p "$units"
  cp "$source/examples/systemd/travex.service" "$source/examples/systemd/travex.timer" "$units/"
  sed -i "s|/usr/bin/travex|$scratch/prefix/bin/travex|" "$units/travex.service"
  found=$(systemd-analyze verify "$units/travex.service" "$units/travex.timer" 2>&1 |
          grep -v "Command 'man travex(1)' failed" || true)
  [ -z "$found" ] || { echo "systemd-analyze: $found"; exit 1; }
fi

if command -v groff >/dev/null; then
  warnings=$(gzip -dc "$scratch/prefix/share/man/man1/travex.1.gz" | groff -ww -z -man 2>&1)
  [ -z "$warnings" ] || { echo "manual page warnings: $warnings"; exit 1; }
fi

if command -v dpkg-deb >/dev/null; then
  (cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null)
  deb=$(ls "$scratch"/package/travex_*.deb)
  dpkg-deb -f "$deb" Package Version Section Maintainer | tee "$scratch/fields"
  grep -q '^Package: travex$' "$scratch/fields"
  if command -v lintian >/dev/null; then
    # Errors and warnings fail; informational tags are shown only.
    findings=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep -E '^[EW]: ' || true)
    [ -z "$findings" ] || { echo "lintian: $findings"; exit 1; }
  fi
  # Installed into a scratch root with dpkg itself, as a sysop would install it.
  mkdir -p "$scratch/root/var/lib/dpkg/updates" "$scratch/root/var/lib/dpkg/info"
  touch "$scratch/root/var/lib/dpkg/status"
  dpkg --root="$scratch/root" --force-not-root --force-depends --force-script-chrootless \
       --log=/dev/null -i "$deb" >/dev/null
  [ -f "$scratch/root/usr/share/man/man1/travex.1.gz" ] || { echo "no manual page in the package"; exit 1; }
  [ -f "$scratch/root/usr/share/doc/travex/changelog.gz" ] || { echo "no changelog"; exit 1; }
  for unit in travex.service travex.timer; do
    [ -f "$scratch/root/usr/share/doc/travex/examples/systemd/$unit" ] || { echo "no $unit"; exit 1; }
  done
  run_example "$scratch/root/usr/bin/travex"
fi
echo "installed and packaged program both wrote the example page"
