#!/usr/bin/env bash
# The picture menu's first opening with fontconfig's cache to build for 3048 fonts (links that go
# round every font file under /usr/share/fonts), under a private Xvfb: the right press to the
# menu shown, and while it loads the longest uncover -> repaint and the longest gap between
# repaints of the window (bench/menu_font/cold_menu_probe.cpp). Each round has a fresh cache; a
# last round on the cache the rounds built is the warm case. Prints the medians and ranges as a
# Markdown table.
# Usage: bench/menu_font/run.sh [BUILD_DIR] [ROUNDS]     (defaults: build/default, 5)
set -euo pipefail

build=${1:-build/default}
rounds=${2:-5}
probe=$build/bench/menu_font/cold_menu_probe velmora=$build/velmora
for f in "$probe" "$velmora"; do
  [ -x "$f" ] || { echo "missing $f: build the default preset first" >&2; exit 1; }
done
probe=$(realpath "$probe") velmora=$(realpath "$velmora")

work=$(mktemp -d)
cleanup() {
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../private_xvfb.sh"
start_private_xvfb "$work"

mkdir "$work/fonts" "$work/run"
mapfile -t files < <(find /usr/share/fonts -type f \( -name '*.ttf' -o -name '*.otf' -o -name '*.ttc' \) | sort)
[ ${#files[@]} -gt 0 ] || { echo "no fonts under /usr/share/fonts" >&2; exit 1; }
for i in $(seq 0 3047); do
  ln -s "${files[i % ${#files[@]}]}" "$work/fonts/font-$i.${files[i % ${#files[@]}]##*.}"
done
printf '$MAXPRIM 100\n$CORFUNDO 0\n$CORPRIM 15\n' >"$work/run/editor-cfg.txt"

row() { # label, then the rounds' values of one column: median [min, max]
  local label=$1
  shift
  printf '%s\n' "$@" | sort -n | awk -v l="$label" '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "| %s | %.1f | %.1f .. %.1f |\n", l, m, v[1], v[NR] }'
}

shown=() repaint=() gap=() count=()
for r in $(seq "$rounds"); do
  rm -rf "$work/cache"
  mkdir "$work/cache"
  printf '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n' \
    "$work/fonts" "$work/cache" >"$work/fonts.conf"
  read -r s p g c < <(FONTCONFIG_FILE=$work/fonts.conf "$probe" "$velmora" "$work/run")
  shown+=("$s") repaint+=("$p") gap+=("$g") count+=("$c")
done
read -r ws wp wg wc < <(FONTCONFIG_FILE=$work/fonts.conf "$probe" "$velmora" "$work/run")

echo "| $rounds rounds, 3048 fonts ($(basename "$build")) | median (ms) | range |"
echo "|---|---|---|"
row "cold cache: right press -> menu shown" "${shown[@]}"
row "cold cache: longest uncover -> repaint while it loads" "${repaint[@]}"
row "cold cache: longest gap between repaints while it loads" "${gap[@]}"
row "cold cache: repaints while it loads (count)" "${count[@]}"
echo "| warm cache: right press -> menu shown | $ws | one round |"
