#!/usr/bin/env bash
# Makes docs/velmora-window.png, the README's picture of the window, from a real run.
#
# To make the picture again, in a clone with the test set of packages installed
# (`scripts/install-deps test`, which `make test` runs: Xvfb, XTest, openbox, libpng, g++):
#
#   bash docs/make-screenshot.sh            # then look at docs/velmora-window.png
#
# It builds the editor (build/default, as `make` does), then builds docs/screenshot_session.cpp
# with the tests' own X helpers (tests/support/) into a scratch directory and runs it: an Xvfb
# and an openbox of its own, the editor on examples/editor-cfg.txt in a scratch directory,
# three shapes picked with real XTest clicks, one removed, Ctrl+S, and the picture menu opened;
# the window, its frame included, is written to docs/velmora-window.png. The console of that run,
# as a terminal would show it, is printed: the README's example session is that transcript.
# Nothing is installed, and nothing outside the scratch directories and the PNG is written.
# Usage: docs/make-screenshot.sh [JOBS]
set -euo pipefail
jobs=${1:-4}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
for tool in Xvfb openbox g++ pkg-config; do
  command -v "$tool" >/dev/null ||
    { echo "$tool is missing: run scripts/install-deps test" >&2; exit 1; }
done
pkg-config --exists x11 xtst libpng ||
  { echo "the X11, XTest or libpng headers are missing: run scripts/install-deps test" >&2; exit 1; }

bash scripts/build-editor default "$jobs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
support=tests/support
# shellcheck disable=SC2046 # pkg-config's flags are words
g++ -std=c++20 -O1 -Wall -Wextra -Wpedantic -I"$root" -o "$scratch/screenshot_session" docs/screenshot_session.cpp \
  "$support/xserver.cpp" "$support/xvfb.cpp" "$support/process.cpp" \
  "$support/test_support.cpp" "$support/shot_png.cpp" \
  $(pkg-config --cflags --libs x11 xtst libpng) -lutil -pthread
"$scratch/screenshot_session" "$root/build/default/velmora" "$root/examples/editor-cfg.txt" \
  "$root/docs/velmora-window.png"
