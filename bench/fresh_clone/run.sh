#!/usr/bin/env bash
# What a new user waits for: the seconds from `git clone` to the editor's first command prompt
# under `make run` (and the processor time spent), in a private Xvfb. The clone is of this
# checkout at its current commit, built from nothing; the build directory given is not used.
# The machine's load goes into the figure: the load average is printed beside it.
# Usage: bench/fresh_clone/run.sh [BUILD_DIR]
set -euo pipefail
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
dest=$(mktemp -d /tmp/fresh-XXXXXX)
. "$(dirname "$0")/../private_xvfb.sh"
cleanup() {
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$dest"
}
trap cleanup EXIT
start_private_xvfb "$dest"
mkfifo "$dest/in"
: >"$dest/log"
prompt='Qual operacao deseha realizar (I,C,R,F): '
start=$(date +%s.%N)
git clone -q --no-checkout "$repo" "$dest/velmora"
git -C "$dest/velmora" checkout -q "$commit"
cd "$dest/velmora"
make run <"$dest/in" >"$dest/log" 2>&1 &
mpid=$!
exec 4>"$dest/in"
# The prompt ends with no line break: look for it in the whole file, every 20 ms.
until grep -qF "$prompt" "$dest/log"; do
  kill -0 "$mpid" 2>/dev/null || { cat "$dest/log" >&2; echo "make run ended before the prompt" >&2; exit 1; }
  sleep 0.02
done
end=$(date +%s.%N)
printf 'F\nS\n\n' >&4
exec 4>&-
wait $mpid || true
echo "fresh clone -> first prompt: $(echo "$end - $start" | bc) s"
times >"$dest/times"
echo "children user, sys: $(tail -1 "$dest/times")"
echo "lines make run printed (whole run, the editor's own included): $(grep -c '' "$dest/log")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
