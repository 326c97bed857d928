#!/usr/bin/env bash
# Checks the game as a player gets it: installed with `cmake --install` into a temporary prefix
# and run from there with the source tree's content/ moved aside, its desktop entry and
# metainfo validated, then the Debian package built, unpacked and run.
# Usage: scripts/check-install.sh [BUILD_DIR]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
aside="$root/content.aside-$$"

restore() {
  if [[ -d "$aside" ]]; then mv "$aside" "$root/content"; fi
  rm -rf "$work"
}
trap restore EXIT

fail() {
  echo "check-install: $*" >&2
  exit 1
}

# A headless bot run of the game installed under PREFIX, with nothing of the source tree.
play() {
  local prefix=$1 name=$2
  mv "$root/content" "$aside"
  "$prefix/bin/lifter" --headless --autoplay win --frames 600 --data-dir "$work/data-$name" \
    --screenshot "$work/$name.png" 2> "$work/$name.log" ||
    fail "the game installed in $prefix did not run: $(cat "$work/$name.log")"
  mv "$aside" "$root/content"
  if grep "^\[error\]" "$work/$name.log"; then fail "the game installed in $prefix logged errors"; fi
  [[ -s "$work/data-$name/perstData.txt" ]] || fail "the game in $prefix saved no progress"
  [[ $("$prefix/bin/lifter" --version) =~ ^lifter\ [0-9] ]] || fail "no version from $prefix"
  mkdir -p "$work/empty"
  if "$prefix/bin/lifter" --headless --frames 1 --content-dir "$work/empty" \
    --data-dir "$work/data-$name" 2> "$work/empty.log"; then
    fail "the game in $prefix ran without content"
  fi
  grep -q "No game data was found in $work/empty/data" "$work/empty.log" ||
    fail "a missing content folder was not named: $(cat "$work/empty.log")"
}

# The installed files a desktop looks for, at the sizes asked for.
check_desktop_files() {
  local prefix=$1 id=com.corvane.Lifter
  desktop-file-validate "$prefix/share/applications/$id.desktop"
  appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml"
  for size in 48 128 256 512; do
    local icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [[ -s "$icon" ]] || fail "no ${size}x${size} icon at $icon"
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    local dims
    dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [[ "$dims" == "${size}x${size}" ]] || fail "$icon is $dims, not ${size}x${size}"
  done
  for doc in LICENSE THIRD_PARTY_NOTICES.txt; do
    [[ -s "$prefix/share/doc/lifter/$doc" ]] || fail "$doc is not installed"
  done
}

echo "== cmake --install into a temporary prefix"
cmake --build "$build_dir" -j "$(nproc)"
cmake --install "$build_dir" --prefix "$work/prefix" > /dev/null
play "$work/prefix" installed
check_desktop_files "$work/prefix"

echo "== the Debian package, unpacked"
package=$("$root/scripts/package.sh" "$build_dir")
dpkg-deb --info "$package" | grep -E "^ (Package|Version|Architecture|Depends):"
dpkg-deb -x "$package" "$work/deb"
play "$work/deb/usr" package
check_desktop_files "$work/deb/usr"
echo "check-install: ok ($(basename "$package"))"
