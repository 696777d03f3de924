# Sourced by the benchmark scripts: starts an Xvfb of their own (-noreset, so that the server's
# state is not reset between clients) and points DISPLAY at it; XVFB_PID is its process.
# Usage: start_private_xvfb DIR    (DIR receives the display number)
start_private_xvfb() {
  local dir=$1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" 2>/dev/null &
  XVFB_PID=$!
  local _
  for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    sleep 0.1
  done
  [ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$(tr -d '\n' <"$dir/display")
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}
