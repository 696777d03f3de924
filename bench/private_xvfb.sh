# Sourced by the benchmark scripts: starts an Xvfb of their own (-noreset, so that the server's
# state is not reset between clients) and points DISPLAY at it; XVFB_PID is its process.
# Usage: start_private_xvfb DIR    (DIR receives the display number)
start_private_xvfb() {
  local dir=$1
  start_xvfb "$dir/display" XVFB_PID || return 1
  export DISPLAY=:$(tr -d '\n' <"$dir/display")
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# An Xvfb as above, DISPLAY left alone: FILE receives its display number, the variable PID_VAR
# its process. Usage: start_xvfb FILE PID_VAR
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$1" 2>/dev/null &
  printf -v "$2" %s $!
  local _
  for _ in $(seq 100); do
    [ -s "$1" ] && break
    sleep 0.1
  done
  [ -s "$1" ] || { echo "Xvfb did not start" >&2; return 1; }
}
