#!/usr/bin/env bash
# What a new user waits for: the seconds from `git clone` to the editor's first command prompt
# under `make run` (and the processor time spent), in a private Xvfb. Not run by run-all: it
# clones and builds from nothing. The machine's load goes into the figure: note it.
# Usage: bench/fresh_clone/measure.sh REPO BRANCH      (e.g. . main)
set -euo pipefail
repo=$(realpath "$1") branch=$2
dest=$(mktemp -d /tmp/fresh-XXXXXX)
. "$(dirname "$0")/../private_xvfb.sh"
start_private_xvfb "$dest"
xpid=$XVFB_PID
trap 'kill $xpid 2>/dev/null || true' EXIT
mkfifo "$dest/in"
: >"$dest/log"
prompt='Qual operacao deseha realizar (I,C,R,F): '
start=$(date +%s.%N)
git clone -q -b "$branch" "$repo" "$dest/velmora"
cd "$dest/velmora"
make run <"$dest/in" >"$dest/log" 2>&1 &
mpid=$!
exec 4>"$dest/in"
# The prompt ends with no line break: look for it in the whole file, every 20 ms.
until grep -qF "$prompt" "$dest/log"; do sleep 0.02; done
end=$(date +%s.%N)
printf 'F\nS\n\n' >&4
exec 4>&-
wait $mpid || true
echo "fresh clone -> first prompt: $(echo "$end - $start" | bc) s"
times >"$dest/times"; echo "children user, sys: $(tail -1 "$dest/times")"
echo "lines make run printed (whole run, the editor's own included): $(grep -c '' "$dest/log")"
echo "log: $dest/log"
uptime
