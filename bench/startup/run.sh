#!/usr/bin/env bash
# Start-up time and peak resident memory of velmora beside a bare SDL2 program that opens the
# same window through the native framebuffer and quits, run alternately under one private Xvfb.
# velmora is timed to its first command prompt, the bare program to its window being shown.
# Usage: bench/startup/run.sh [BUILD_DIR] [RUNS]     (defaults: build/default, 20)
set -euo pipefail

build=${1:-build/default}
runs=${2:-20}
probe=$build/bench/startup/startup_probe
bare=$build/bench/startup/bare_window
velmora=$build/velmora
for f in "$probe" "$bare" "$velmora"; do
  [ -x "$f" ] || { echo "missing $f: build the startup_probe target first" >&2; exit 1; }
done
probe=$(realpath "$probe"); bare=$(realpath "$bare"); velmora=$(realpath "$velmora")

work=$(mktemp -d)
xpid=
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xpid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(tr -d '\n' <"$work/display")
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
printf '$MAXPRIM 100\n$CORFUNDO 0\n$CORPRIM 15\n' >"$work/editor-cfg.txt"

prompt='Qual operacao deseha realizar (I,C,R,F): '
run_bare() { "$probe" "$work" 'shown' '' "$bare"; }
run_velmora() { "$probe" "$work" "$prompt" $'F\nS\n' "$velmora"; }

# One of each first, not counted: it brings the binaries and libraries into the page cache.
run_bare >/dev/null
run_velmora >/dev/null

: >"$work/bare"; : >"$work/velmora"
for _ in $(seq "$runs"); do
  read -r ms kb st < <(run_bare)
  [ "$st" = 0 ] || { echo "bare program ended with $st" >&2; exit 1; }
  echo "$ms $kb" >>"$work/bare"
  read -r ms kb st < <(run_velmora)
  [ "$st" = 1 ] || { echo "velmora ended with $st, not 1" >&2; exit 1; }
  echo "$ms $kb" >>"$work/velmora"
done

median() { # column file
  cut -d' ' -f"$1" "$2" | sort -g | awk '{v[NR]=$1} END {
    if (NR % 2) print v[(NR+1)/2]; else printf "%.3f\n", (v[NR/2]+v[NR/2+1])/2 }'
}
bt=$(median 1 "$work/bare");    bm=$(median 2 "$work/bare")
vt=$(median 1 "$work/velmora"); vm=$(median 2 "$work/velmora")

awk -v runs="$runs" -v bt="$bt" -v bm="$bm" -v vt="$vt" -v vm="$vm" 'BEGIN {
  printf "runs each, alternately: %d\n", runs
  printf "%-34s %12s %16s\n", "median of", "start (ms)", "peak RSS (KiB)"
  printf "%-34s %12.2f %16d\n", "bare SDL2 window (shown)", bt, bm
  printf "%-34s %12.2f %16d\n", "velmora (first command prompt)", vt, vm
  rt = vt / bt; rm = vm / bm
  printf "%-34s %12.3f %16.3f\n", "ratio velmora / bare", rt, rm
  printf "within 1.25: start %s, memory %s\n", (rt <= 1.25 ? "yes" : "NO"), (rm <= 1.25 ? "yes" : "NO")
}'
