#!/usr/bin/env bash
# CPack's Debian package: its name, its files, and Depends found by dpkg-shlibdeps (the SDL2
# runtime among them, not typed by hand).
# Usage: package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$out") >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
deb=$out/velmora_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$out")"

expected='./usr/bin/velmora
./usr/lib/velmora/velmora-sdl.so
./usr/share/doc/velmora/README.md
./usr/share/doc/velmora/examples/editor-cfg.txt
./usr/share/man/man1/velmora.1'
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "package files:"$'\n'"$files"
grep -q '^-rwxr-xr-x root/root .* \./usr/bin/velmora$' <<<"$listing" ||
  fail "usr/bin/velmora is not root's executable"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libpng16-16 libc6; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = velmora ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
echo "package: ok ($depends)"
