#!/usr/bin/env bash
# CPack's Debian package: its name, its files (the man page and the changelog compressed, the
# copyright in the machine-readable format), Depends found by dpkg-shlibdeps (the SDL2 runtime
# among them, and the printing module's libcups and cairo, not typed by hand), and lintian's
# verdict where lintian is installed: no error, no warning, and none of the pedantic tags that a
# build flag mends.
# Usage: package.sh BUILD_DIR VERSION [HARDENED]   (HARDENED: yes, the default, or no)
set -euo pipefail
build=$1 version=$2 hardened=${3:-yes}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$out") >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
deb=$out/velmora_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$out")"

expected='./usr/bin/velmora
./usr/libexec/velmora/velmora-font.so
./usr/libexec/velmora/velmora-print.so
./usr/libexec/velmora/velmora-sdl.so
./usr/libexec/velmora/velmora-wayland.so
./usr/share/applications/velmora.desktop
./usr/share/doc/velmora/README.md
./usr/share/doc/velmora/changelog.gz
./usr/share/doc/velmora/copyright
./usr/share/doc/velmora/examples/editor-cfg.txt
./usr/share/icons/hicolor/128x128/apps/velmora.png
./usr/share/icons/hicolor/16x16/apps/velmora.png
./usr/share/icons/hicolor/256x256/apps/velmora.png
./usr/share/icons/hicolor/32x32/apps/velmora.png
./usr/share/icons/hicolor/48x48/apps/velmora.png
./usr/share/icons/hicolor/64x64/apps/velmora.png
./usr/share/man/man1/velmora.1.gz'
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "package files:"$'\n'"$files"
grep -q '^-rwxr-xr-x root/root .* \./usr/bin/velmora$' <<<"$listing" ||
  fail "usr/bin/velmora is not root's executable"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libwayland-client0 libdecor-0-0 libpng16-16 libx11-6 libc6 libcups2 libcairo2 \
  libfreetype6 libfontconfig1; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = velmora ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"

dpkg-deb -x "$deb" "$out/tree"
doc=$out/tree/usr/share/doc/velmora
head -n 1 "$doc/copyright" |
  grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
gzip -dc "$doc/changelog.gz" | head -n 1 | grep -q "^velmora ($version) " ||
  fail "changelog.gz does not begin with this version"
gzip -dc "$out/tree/usr/share/man/man1/velmora.1.gz" | grep -q '^\.TH VELMORA 1 ' ||
  fail "velmora.1.gz is not the man page"

if command -v lintian >/dev/null; then
  status=0
  findings=$(lintian --pedantic --display-info "$deb" 2>&1) || status=$?
  [ "$status" -le 1 ] || fail "lintian could not run (status $status):"$'\n'"$findings"
  wrong='^[EW]: |binary-has-unneeded-section'
  [ "$hardened" = no ] || wrong="$wrong|hardening-no-bindnow|hardening-no-fortify-functions"
  bad=$(grep -E "$wrong" <<<"$findings" || true)
  [ -z "$bad" ] || fail "lintian:"$'\n'"$bad"
  lint="lintian clean"
else
  lint="lintian not installed"
fi
echo "package: ok ($depends; $lint)"
