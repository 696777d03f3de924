#!/usr/bin/env bash
# `cmake --install` into a fresh prefix gives the GNU tree, the icon and its desktop entry, a
# clean man page, and a program that runs from it with the sample configuration it installed.
# Usage: install_tree.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
expected='bin/velmora
libexec/velmora/velmora-font.so
libexec/velmora/velmora-print.so
libexec/velmora/velmora-sdl.so
libexec/velmora/velmora-wayland.so
share/applications/velmora.desktop
share/doc/velmora/README.md
share/doc/velmora/copyright
share/doc/velmora/examples/editor-cfg.txt
share/icons/hicolor/128x128/apps/velmora.png
share/icons/hicolor/16x16/apps/velmora.png
share/icons/hicolor/256x256/apps/velmora.png
share/icons/hicolor/32x32/apps/velmora.png
share/icons/hicolor/48x48/apps/velmora.png
share/icons/hicolor/64x64/apps/velmora.png
share/man/man1/velmora.1'
files=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "installed files:"$'\n'"$files"
[ -x "$prefix/bin/velmora" ] || fail "bin/velmora is not executable"
# Printing's libraries come with its module, which the program loads at the first print only.
needed=$(readelf -d "$prefix/bin/velmora")
! grep -qE 'lib(cups|cairo)' <<<"$needed" || fail "the program links printing's libraries:"$'\n'"$needed"
needed=$(readelf -d "$prefix/libexec/velmora/velmora-print.so")
grep -q 'libcups' <<<"$needed" && grep -q 'libcairo' <<<"$needed" ||
  fail "the printing module does not link libcups and cairo:"$'\n'"$needed"

# The icon at each size its folder names, with an alpha channel, and the desktop entry through
# which the window's WM_CLASS and app id ("velmora") find it, listed in no menu.
for png in "$prefix"/share/icons/hicolor/*/apps/velmora.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  kind=$(file -b "$png")
  [[ "$kind" == "PNG image data, ${size/x/ x }, 8-bit/color RGBA, non-interlaced" ]] ||
    fail "$size/apps/velmora.png is $kind"
done
entry=$prefix/share/applications/velmora.desktop
for want in Type=Application Name=Velmora Exec=velmora Icon=velmora NoDisplay=true \
  StartupWMClass=Velmora; do
  grep -qxF "$want" "$entry" || fail "velmora.desktop has no $want line"
done
if command -v desktop-file-validate >/dev/null; then
  lint=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate:"$'\n'"$lint"
fi

page=$prefix/share/man/man1/velmora.1
lint=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed: $lint"
[ -z "$lint" ] || fail "groff warns:"$'\n'"$lint"
text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
for want in NAME SYNOPSIS DESCRIPTION COMMANDS FILES ENVIRONMENT "EXIT STATUS" \
  editor-cfg.txt desenho.txt desenho.png DISPLAY WAYLAND_DISPLAY Ctrl+S Ctrl+P Ctrl+1 Ctrl+2 CUPS_SERVER \
  "PICTURE MENU" Shift+F10; do
  grep -qF -- "$want" <<<"$text" || fail "the page does not mention $want"
done
if command -v man >/dev/null; then
  shown=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  grep -q "EXIT STATUS" <<<"$shown" || fail "man -l does not show the page"
fi

# The installed program, with the installed sample, where no display can be reached (nothing of
# the host's desktop in its environment: no display, runtime directory, session bus or helper):
# the colour and finish commands work, and a complete run ends with status 1.
work=$prefix/work
mkdir "$work"
cp "$prefix/share/doc/velmora/examples/editor-cfg.txt" "$work/"
status=0
out=$(cd "$work" && env -i PATH=/nonexistent/no-helpers HOME="$work" "$prefix/bin/velmora" \
  <<<$'C 4\nF S\n' 2>/dev/null) || status=$?
[ "$status" -eq 1 ] || fail "installed velmora ended with $status:"$'\n'"$out"
grep -qF "Cor Selecionada: 4" <<<"$out" || fail "no colour answer:"$'\n'"$out"
[ -f "$work/desenho.txt" ] || fail "no desenho.txt written"
echo "installed tree: ok"
