#!/usr/bin/env bash
# What is checked before the build: CMake refuses an SDL2 older than the code needs, with a
# clear message; install-deps off Debian names what is needed and lets the build go on when
# it is all there; SKIP_DEPS=1 skips it.
# Usage: preconditions.sh SOURCE_DIR
set -euo pipefail
src=$1
fixtures=$src/tests/install/fixtures
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# CMake and SDL2: pkg-config sees only the fixture's directory.
while IFS='|' read -r dir message; do
  status=0
  PKG_CONFIG_LIBDIR=$fixtures/$dir cmake -S "$src" -B "$tmp/build-$dir" >"$tmp/log" 2>&1 ||
    status=$?
  [ "$status" -ne 0 ] || fail "CMake accepted the SDL2 of $dir"
  grep -qF "$message" "$tmp/log" || { cat "$tmp/log"; fail "no \"$message\""; }
done <<'CASES'
old-sdl2|Velmora needs SDL2 2.0.22 or newer; pkg-config finds SDL2 2.0.20
no-pkgconfig|Velmora needs SDL2 2.0.22 or newer, and pkg-config finds no SDL2
CASES

# install-deps elsewhere than on Debian, and on a derivative (which takes Debian's way: here
# everything is installed, so it says nothing): status, and what stderr must say.
deps=$src/scripts/install-deps
while IFS='|' read -r release env want_status want_text; do
  status=0
  env VELMORA_OS_RELEASE="$fixtures/$release" $env bash "$deps" >"$tmp/out" 2>"$tmp/err" ||
    status=$?
  [ "$status" -eq "$want_status" ] || { cat "$tmp/err"; fail "$release $env: status $status"; }
  [ ! -s "$tmp/out" ] || fail "$release $env: stdout: $(cat "$tmp/out")"
  if [ -z "$want_text" ]; then
    [ ! -s "$tmp/err" ] || fail "$release $env: stderr: $(cat "$tmp/err")"
  else
    grep -qF "$want_text" "$tmp/err" || { cat "$tmp/err"; fail "$release $env: no \"$want_text\""; }
  fi
done <<'CASES'
os-release-fedora|SKIP_DEPS=0|0|SDL2 2.0.22 or newer and libpng 1.6
os-release-fedora|SKIP_DEPS=0|0|The build's tools and libraries are there: going on.
os-release-fedora|PKG_CONFIG_LIBDIR=/nonexistent|1|Not found: SDL2 >= 2.0.22 libpng X11, Xext and XTest
os-release-fedora|SKIP_DEPS=1 PKG_CONFIG_LIBDIR=/nonexistent|0|
os-release-ubuntu|SKIP_DEPS=0|0|
CASES
echo "preconditions: ok"
