#!/usr/bin/env bash
# What is checked before the build: CMake refuses an SDL2 older than the code needs, in
# pkg-config's words; install-deps off Debian names what is needed and lets the build go on when
# it is all there; SKIP_DEPS=1 skips it. On Debian its package sets hold one another, the
# editor's own holds no test tool, and root and a normal user install exactly the same set with
# no recommends.
# Usage: preconditions.sh SOURCE_DIR
set -euo pipefail
src=$1
fixtures=$src/tests/install/fixtures
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Each case sets SKIP_DEPS itself: not the one `make test` may have been given.
unset SKIP_DEPS

# CMake and SDL2: pkg-config sees only the fixture's directory.
while IFS='|' read -r dir message; do
  status=0
  PKG_CONFIG_LIBDIR=$fixtures/$dir cmake -S "$src" -B "$tmp/build-$dir" >"$tmp/log" 2>&1 ||
    status=$?
  [ "$status" -ne 0 ] || fail "CMake accepted the SDL2 of $dir"
  grep -qF "$message" "$tmp/log" || { cat "$tmp/log"; fail "no \"$message\""; }
done <<'CASES'
old-sdl2|Package 'sdl2' has version '2.0.20', required version is '>= 2.0.22'
no-pkgconfig|Package 'sdl2', required by 'virtual:world', not found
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
os-release-fedora|SKIP_DEPS=0|0|SDL2 2.0.22 or newer, libpng 1.6, X11, Xext
os-release-fedora|SKIP_DEPS=0|0|The build's tools and libraries are there: going on.
os-release-fedora|PKG_CONFIG_LIBDIR=/nonexistent|1|Not found: SDL2 >= 2.0.22 libpng X11 and Xext
os-release-fedora|SKIP_DEPS=1 PKG_CONFIG_LIBDIR=/nonexistent|0|
os-release-ubuntu|SKIP_DEPS=0|0|
CASES
# The sets: each holds the one before it; the editor's own needs no tool of the tests.
list() { bash "$deps" --list "$1" | LC_ALL=C sort; }
for pair in run:package package:test test:bench test:fuzz; do
  extra=$(LC_ALL=C comm -23 <(list "${pair%:*}") <(list "${pair#*:}"))
  [ -z "$extra" ] || fail "the ${pair%:*} set has what the ${pair#*:} set lacks: $extra"
done
for tool in clang clang-tidy clang-format weston openbox fluxbox xvfb libgtest-dev lintian; do
  ! grep -qx -- "$tool" <(list run) || fail "the editor's own set holds $tool"
done

# On Debian with nothing installed, through stand-ins for id, dpkg-query and apt-get: what a
# normal user is told to run, and what root runs.
stubs=$tmp/stubs
mkdir -p "$stubs"
printf '#!/bin/sh
echo "$VELMORA_STUB_UID"
' >"$stubs/id"
printf '#!/bin/sh
exit 1
' >"$stubs/dpkg-query"
printf '#!/bin/sh
echo "$*" >>"%s"
case " $* " in *" -s "*) for p in "$@"; do echo "Inst $p"; done;; esac
' \
  "$tmp/apt-calls" >"$stubs/apt-get"
chmod +x "$stubs"/*
for set in run test bench; do
  want=$(bash "$deps" --list "$set" | tr '\n' ' ')
  want="apt-get install -y --no-install-recommends ${want% }"
  status=0
  env PATH="$stubs:$PATH" VELMORA_STUB_UID=1000 VELMORA_OS_RELEASE="$fixtures/os-release-ubuntu" \
    bash "$deps" "$set" >"$tmp/out" 2>"$tmp/err" || status=$?
  [ "$status" -eq 1 ] || { cat "$tmp/err"; fail "$set as a user: status $status"; }
  grep -qxF "  sudo apt-get update && sudo $want" "$tmp/err" ||
    { cat "$tmp/err"; fail "$set as a user: no sudo command for: $want"; }
  grep -qxF "  su -c 'apt-get update && $want'" "$tmp/err" ||
    { cat "$tmp/err"; fail "$set as a user: no su command for: $want"; }
  [ ! -e "$tmp/apt-calls" ] || fail "$set as a user: apt-get ran: $(cat "$tmp/apt-calls")"

  env PATH="$stubs:$PATH" VELMORA_STUB_UID=0 VELMORA_OS_RELEASE="$fixtures/os-release-ubuntu" \
    bash "$deps" "$set" >"$tmp/out" 2>"$tmp/err" || { cat "$tmp/err"; fail "$set as root"; }
  grep -qx -- "-o DPkg::Lock::Timeout=600 update" "$tmp/apt-calls" ||
    fail "$set as root: no update: $(cat "$tmp/apt-calls")"
  grep -qxF -- "-o DPkg::Lock::Timeout=600 ${want/apt-get /} " <(sed 's/ -q / /; s/$/ /' "$tmp/apt-calls") ||
    fail "$set as root: apt-get ran: $(cat "$tmp/apt-calls")"$'\n'"wanted: $want"
  rm -f "$tmp/apt-calls"
done
echo "preconditions: ok"
