#!/usr/bin/env bash
# Velmora beside its floors, in one run under one private Xvfb (-noreset; each nested compositor
# has one of its own), the rounds interleaved so that whatever else loads the machine loads both
# sides alike:
#   start-up and peak memory at the first prompt, beside the plain Xlib program with MIT-SHM
#   (and, for the record, an empty program linked with SDL2's libraries and a bare SDL2 window);
#   press -> echo (every press of 6 lines a session), press -> line's pixels in the X server,
#   uncovered -> repainted, main-thread wake-ups for 1000 pointer moves over a waiting pick,
#   processor time at the prompt and in a pick, beside the same Xlib program;
#   processor time per insert over 10^4 inserts a round (the program's own, user and system,
#   every thread; not the X server's), beside the lean insert floor: one Xlib thread that hears
#   presses only, prints the editor's echo and puts the line's box of its MIT-SHM picture;
#   the save of 10^4, 10^5 and 10^6 records, beside the fprintf writer it replaced;
#   on a nested weston in an Xvfb of its own, with no X display for the program: start-up, peak
#   memory and press -> echo, beside a bare wl_shm client, and for the record beside the same
#   window framed by libdecor (what libdecor and its plugin cost alone: weston draws no frames);
#   on a nested sway, which draws the frame itself (xdg-decoration): start-up and peak memory,
#   beside the bare wl_shm client there. sway runs as nobody when the run is root's.
# Every goal is a ratio to a figure of this run: its floor, or for the Wayland start-up and
# memory, Velmora's X11 figure. Prints the medians, with the range of the rounds, as one
# Markdown table.
# Usage: bench/floors/run.sh [BUILD_DIR] [ROUNDS]     (defaults: build/default, 20)
set -euo pipefail

build=${1:-build/default}
rounds=${2:-20}
b=$build/bench
startup=$b/floors/startup_probe bare=$b/startup/bare_window empty=$b/floors/sdl_linked_empty
session=$b/floors/session_probe xlib=$b/floors/xlib_floor save=$b/floors/save_probe
velmora=$build/velmora wl_floor=$b/floors/wl_shm_floor wl_probe=$b/floors/wayland_probe
decor_floor=$b/floors/libdecor_floor inserter=$b/floors/insert_probe insert_floor=$b/floors/insert_floor
for f in "$startup" "$bare" "$empty" "$session" "$xlib" "$save" "$velmora" "$wl_floor" "$wl_probe" \
  "$decor_floor" "$inserter" "$insert_floor"; do
  [ -x "$f" ] || { echo "missing $f: build the default preset first" >&2; exit 1; }
done
startup=$(realpath "$startup") bare=$(realpath "$bare") empty=$(realpath "$empty") session=$(realpath "$session")
xlib=$(realpath "$xlib") save=$(realpath "$save") velmora=$(realpath "$velmora")
wl_floor=$(realpath "$wl_floor") wl_probe=$(realpath "$wl_probe") decor_floor=$(realpath "$decor_floor")
inserter=$(realpath "$inserter") insert_floor=$(realpath "$insert_floor")
inserts=10000 # a round's inserts on each side

work=$(mktemp -d)
cleanup() { # each that was started, whatever the others' ends
  local pid
  for pid in "${SWAY_PID:-}" "${SWAY_XVFB_PID:-}" "${WESTON_PID:-}" "${WESTON_XVFB_PID:-}" \
    "${XVFB_PID:-}"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/../private_xvfb.sh"
start_private_xvfb "$work"
mkdir "$work/run" "$work/save" "$work/inserts"

# weston on its x11 backend, one window of an Xvfb of its own: on the X11 rows' Xvfb, its window
# made the processor time per insert of both sides 8 to 10 % more in one run. No panel, no
# animation.
start_xvfb "$work/weston_display" WESTON_XVFB_PID || exit 1
weston_display=:$(tr -d '\n' <"$work/weston_display")
mkdir -m 700 "$work/xdg"
printf '[core]\nidle-time=0\n\n[shell]\npanel-position=none\nlocking=false\nanimation=none\nstartup-animation=none\nbackground-color=0xff336699\n' \
  >"$work/xdg/weston.ini"
DISPLAY=$weston_display XDG_RUNTIME_DIR=$work/xdg weston --backend=x11-backend.so --use-pixman \
  --socket=wayland-bench --width=800 --height=600 --config="$work/xdg/weston.ini" >"$work/weston.log" 2>&1 &
WESTON_PID=$!
for _ in $(seq 100); do
  [ -S "$work/xdg/wayland-bench" ] && break
  sleep 0.1
done
[ -S "$work/xdg/wayland-bench" ] || { echo "weston did not start" >&2; cat "$work/weston.log" >&2; exit 1; }
# The echo probe presses on weston's window, through weston's X server.
on_wayland() { DISPLAY=$weston_display XDG_RUNTIME_DIR=$work/xdg WAYLAND_DISPLAY=wayland-bench "$@"; }

# sway on its x11 backend, in an Xvfb of its own too (headless, it has no pointer): no bar, no
# borders. It refuses root: a root run gives it to nobody, with a runtime directory of nobody's.
mkdir -m 700 "$work/sway"
printf 'output * bg #336699 solid_color mode 800x600\ndefault_border none\ndefault_floating_border none\n' \
  >"$work/sway/sway.conf"
as_sway_user=()
if [ "$(id -u)" = 0 ]; then
  chmod 711 "$work" # nobody passes through to its own directory, and sees nothing else
  chown -R 65534:65534 "$work/sway"
  as_sway_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
start_xvfb "$work/sway_display" SWAY_XVFB_PID || exit 1
env DISPLAY=":$(tr -d '\n' <"$work/sway_display")" XDG_RUNTIME_DIR="$work/sway" HOME="$work/sway" \
  WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 "${as_sway_user[@]}" sway -c "$work/sway/sway.conf" >"$work/sway.log" 2>&1 &
SWAY_PID=$!
sway_socket=
for _ in $(seq 100); do # its IPC socket once the configuration is read, then its own
  sway_socket=$(cd "$work/sway" && ls sway-ipc.* >/dev/null 2>&1 && ls wayland-? 2>/dev/null | head -n1 || true)
  [ -n "$sway_socket" ] && break
  sleep 0.1
done
[ -n "$sway_socket" ] || { echo "sway did not start" >&2; cat "$work/sway.log" >&2; exit 1; }
on_sway() { XDG_RUNTIME_DIR=$work/sway WAYLAND_DISPLAY=$sway_socket "$@"; }
printf '$MAXPRIM 100\n$CORFUNDO 0\n$CORPRIM 15\n' >"$work/run/editor-cfg.txt"
printf '$MAXPRIM %d\n$CORFUNDO 0\n$CORPRIM 15\n' "$inserts" >"$work/inserts/editor-cfg.txt"

prompt='Qual operacao deseha realizar (I,C,R,F): '
start_bare() { "$startup" "$work/run" 'shown' '' "$bare"; }
start_empty() { "$startup" "$work/run" 'shown' '' "$empty"; }
start_xlib() { "$startup" "$work/run" 'ready' '' "$xlib"; }
start_velmora() { "$startup" "$work/run" "$prompt" $'F\nS\n\n' "$velmora"; }
session_xlib() { "$session" "$work/run" xlib "$xlib"; }
session_velmora() { "$session" "$work/run" velmora "$velmora"; }
start_wl_floor() { on_wayland env -u DISPLAY "$startup" "$work/run" 'ready' '' "$wl_floor"; }
start_wl_velmora() { on_wayland env -u DISPLAY "$startup" "$work/run" "$prompt" $'F\nS\n\n' "$velmora"; }
start_wl_decor() { on_wayland env -u DISPLAY "$startup" "$work/run" 'ready' '' "$decor_floor"; }
start_sw_floor() { on_sway env -u DISPLAY "$startup" "$work/run" 'ready' '' "$wl_floor"; }
start_sw_velmora() { on_sway env -u DISPLAY "$startup" "$work/run" "$prompt" $'F\nS\n\n' "$velmora"; }
echo_wl_floor() { on_wayland "$wl_probe" "$work/run" floor "$wl_floor"; }
echo_wl_velmora() { on_wayland "$wl_probe" "$work/run" velmora "$velmora"; }
insert_floor() { "$inserter" "$work/inserts" floor "$insert_floor" "$1"; }
insert_velmora() { "$inserter" "$work/inserts" velmora "$velmora" "$1"; }

# One of each first, not counted: binaries and libraries come into the page cache.
start_bare >/dev/null
start_empty >/dev/null
start_xlib >/dev/null
start_velmora >/dev/null
session_xlib >/dev/null
session_velmora >/dev/null
start_wl_floor >/dev/null
start_wl_velmora >/dev/null
start_wl_decor >/dev/null
start_sw_floor >/dev/null
start_sw_velmora >/dev/null
echo_wl_floor >/dev/null
echo_wl_velmora >/dev/null
insert_floor 100 >/dev/null
insert_velmora 100 >/dev/null

for r in $(seq "$rounds"); do
  # Odd rounds start with the floor, even ones with velmora.
  order="floor velmora"
  [ $((r % 2)) = 0 ] && order="velmora floor"
  for who in $order; do
    if [ "$who" = floor ]; then
      read -r ms kb st < <(start_xlib)
      [ "$st" = 0 ] || { echo "xlib floor ended with $st" >&2; exit 1; }
      echo "$ms $kb" >>"$work/start.xlib"
      read -r ms kb st < <(start_empty)
      echo "$ms $kb" >>"$work/start.empty"
      read -r ms kb st < <(start_bare)
      [ "$st" = 0 ] || { echo "bare program ended with $st" >&2; exit 1; }
      echo "$ms $kb" >>"$work/start.bare"
      session_xlib >"$work/one" || { echo "the Xlib session failed" >&2; exit 1; }
      read -r ms kb st < <(start_wl_floor)
      [ "$st" = 0 ] || { echo "wl_shm floor ended with $st" >&2; exit 1; }
      echo "$ms $kb" >>"$work/start.wl_floor"
      read -r ms kb st < <(start_wl_decor)
      [ "$st" = 0 ] || { echo "libdecor floor ended with $st" >&2; exit 1; }
      echo "$ms $kb" >>"$work/start.wl_decor"
      read -r ms kb st < <(start_sw_floor)
      [ "$st" = 0 ] || { echo "wl_shm floor under sway ended with $st" >&2; exit 1; }
      echo "$ms $kb" >>"$work/start.sw_floor"
      echo_wl_floor >>"$work/echo.wl_floor" || { echo "the wl_shm floor's echo failed" >&2; exit 1; }
      insert_floor "$inserts" >>"$work/inserts.floor" || { echo "the insert floor failed" >&2; exit 1; }
    else
      read -r ms kb st < <(start_velmora)
      [ "$st" = 1 ] || { echo "velmora ended with $st, not 1" >&2; exit 1; }
      echo "$ms $kb" >>"$work/start.velmora"
      session_velmora >"$work/one" || { echo "velmora's session failed" >&2; exit 1; }
      read -r ms kb st < <(start_wl_velmora)
      [ "$st" = 1 ] || { echo "velmora on Wayland ended with $st, not 1" >&2; exit 1; }
      echo "$ms $kb" >>"$work/start.wl_velmora"
      read -r ms kb st < <(start_sw_velmora)
      [ "$st" = 1 ] || { echo "velmora under sway ended with $st, not 1" >&2; exit 1; }
      echo "$ms $kb" >>"$work/start.sw_velmora"
      echo_wl_velmora >>"$work/echo.wl_velmora" || { echo "velmora's echo on Wayland failed" >&2; exit 1; }
      insert_velmora "$inserts" >>"$work/inserts.velmora" || { echo "velmora's inserts failed" >&2; exit 1; }
    fi
    side=$([ "$who" = floor ] && echo xlib || echo velmora)
    head -n1 "$work/one" >>"$work/session.$side"
    grep '^echo ' "$work/one" | cut -d' ' -f2 >>"$work/echo.$side"
  done
  first=new-first
  [ $((r % 2)) = 0 ] && first=old-first
  for n in 10000 100000 1000000; do
    "$save" "$work/save" "$n" "$first" >>"$work/save.$n"
  done
  printf '.' >&2
done
echo >&2

range() { # column file: "min-max"
  cut -d' ' -f"$1" "$2" | sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "%g-%g\n", lo, hi}'
}
median() { # column file
  cut -d' ' -f"$1" "$2" | sort -g | awk '{v[NR]=$1} END {
    if (NR % 2) print v[(NR+1)/2]; else printf "%.4f\n", (v[NR/2]+v[NR/2+1])/2 }'
}
identical=yes
for n in 10000 100000 1000000; do
  grep -qv ' 1$' "$work/save.$n" && identical=NO
done
# Every round's echoes, on either side, the same bytes (their length and hash).
same_echoes=NO
[ "$(cat "$work/inserts.floor" "$work/inserts.velmora" | cut -d' ' -f2,3 | sort -u | wc -l)" = 1 ] &&
  same_echoes=yes

awk -v rounds="$rounds" -v identical="$identical" \
  -v st_v="$(median 1 "$work/start.velmora")" -v st_f="$(median 1 "$work/start.xlib")" \
  -v st_vr="$(range 1 "$work/start.velmora")" -v st_fr="$(range 1 "$work/start.xlib")" \
  -v rss_v="$(median 2 "$work/start.velmora")" -v rss_f="$(median 2 "$work/start.xlib")" \
  -v rss_vr="$(range 2 "$work/start.velmora")" -v rss_fr="$(range 2 "$work/start.xlib")" \
  -v st_e="$(median 1 "$work/start.empty")" -v rss_e="$(median 2 "$work/start.empty")" \
  -v st_er="$(range 1 "$work/start.empty")" \
  -v st_b="$(median 1 "$work/start.bare")" -v rss_b="$(median 2 "$work/start.bare")" \
  -v st_br="$(range 1 "$work/start.bare")" \
  -v echo_v="$(median 1 "$work/echo.velmora")" -v echo_f="$(median 1 "$work/echo.xlib")" \
  -v echo_vr="$(range 1 "$work/echo.velmora")" -v echo_fr="$(range 1 "$work/echo.xlib")" \
  -v echo_n="$(wc -l <"$work/echo.velmora")" \
  -v draw_v="$(median 1 "$work/session.velmora")" -v draw_f="$(median 1 "$work/session.xlib")" \
  -v draw_vr="$(range 1 "$work/session.velmora")" -v draw_fr="$(range 1 "$work/session.xlib")" \
  -v wake_v="$(median 2 "$work/session.velmora")" -v wake_f="$(median 2 "$work/session.xlib")" \
  -v cpr_v="$(median 3 "$work/session.velmora")" -v cpr_f="$(median 3 "$work/session.xlib")" \
  -v cpk_v="$(median 4 "$work/session.velmora")" -v cpk_f="$(median 4 "$work/session.xlib")" \
  -v cpl_v="$(median 1 "$work/inserts.velmora")" -v cpl_f="$(median 1 "$work/inserts.floor")" \
  -v cpl_vr="$(range 1 "$work/inserts.velmora")" -v cpl_fr="$(range 1 "$work/inserts.floor")" \
  -v inserts="$inserts" -v same_echoes="$same_echoes" \
  -v exp_v="$(median 5 "$work/session.velmora")" -v exp_f="$(median 5 "$work/session.xlib")" \
  -v exp_vr="$(range 5 "$work/session.velmora")" -v exp_fr="$(range 5 "$work/session.xlib")" \
  -v wst_v="$(median 1 "$work/start.wl_velmora")" -v wst_f="$(median 1 "$work/start.wl_floor")" \
  -v wst_vr="$(range 1 "$work/start.wl_velmora")" -v wst_fr="$(range 1 "$work/start.wl_floor")" \
  -v wrss_v="$(median 2 "$work/start.wl_velmora")" -v wrss_f="$(median 2 "$work/start.wl_floor")" \
  -v wrss_vr="$(range 2 "$work/start.wl_velmora")" -v wrss_fr="$(range 2 "$work/start.wl_floor")" \
  -v wd_st="$(median 1 "$work/start.wl_decor")" -v wd_str="$(range 1 "$work/start.wl_decor")" \
  -v wd_rss="$(median 2 "$work/start.wl_decor")" -v wd_rssr="$(range 2 "$work/start.wl_decor")" \
  -v sst_v="$(median 1 "$work/start.sw_velmora")" -v sst_f="$(median 1 "$work/start.sw_floor")" \
  -v sst_vr="$(range 1 "$work/start.sw_velmora")" -v sst_fr="$(range 1 "$work/start.sw_floor")" \
  -v srss_v="$(median 2 "$work/start.sw_velmora")" -v srss_f="$(median 2 "$work/start.sw_floor")" \
  -v srss_vr="$(range 2 "$work/start.sw_velmora")" -v srss_fr="$(range 2 "$work/start.sw_floor")" \
  -v wecho_v="$(median 1 "$work/echo.wl_velmora")" -v wecho_f="$(median 1 "$work/echo.wl_floor")" \
  -v wecho_vr="$(range 1 "$work/echo.wl_velmora")" -v wecho_fr="$(range 1 "$work/echo.wl_floor")" \
  -v s4_v="$(median 2 "$work/save.10000")" -v s4_f="$(median 1 "$work/save.10000")" \
  -v s5_v="$(median 2 "$work/save.100000")" -v s5_f="$(median 1 "$work/save.100000")" \
  -v s6_v="$(median 2 "$work/save.1000000")" -v s6_f="$(median 1 "$work/save.1000000")" '
function row(name, v, f, fmt, vr, fr, goal, met,   ratio) {
  ratio = f > 0 ? sprintf("%.3f", v / f) : "-"
  printf "| %s | " fmt " | %s | " fmt " | %s | %s | %s | %s |\n", name, v, vr, f, fr, ratio, goal, met
}
function yes(c) { return c ? "yes" : "NO" }
function both(a, b) { return "X11 " yes(a) ", floor " yes(b) }
BEGIN {
  printf "%d interleaved rounds, medians (range over the rounds); floors: plain Xlib with MIT-SHM (start-up, memory, session), the lean Xlib insert program (processor time per insert: user and system time of the program, not of the X server), fprintf writer (save), bare wl_shm client (Wayland rows: nested weston, nested sway)\n\n", rounds
  print "| metric | Velmora | range | floor | range | ratio | goal | met |"
  print "|---|---|---|---|---|---|---|---|"
  row("start -> first prompt (ms)", st_v, st_f, "%.2f", st_vr, st_fr, "<= 2.0 x", yes(st_v <= 2.0 * st_f))
  row("peak RSS at the first prompt (KiB)", rss_v, rss_f, "%d", rss_vr, rss_fr, "<= 2.0 x", yes(rss_v <= 2.0 * rss_f))
  row("start of an empty program linked with SDL2 (ms)", st_e, st_f, "%.2f", st_er, st_fr, "(the library alone)", "")
  row("peak RSS of that empty program (KiB)", rss_e, rss_f, "%d", "", rss_fr, "(the library alone)", "")
  row("start of a bare SDL2 window (ms)", st_b, st_f, "%.2f", st_br, st_fr, "(the former floor)", "")
  row("peak RSS of the bare SDL2 window (KiB)", rss_b, rss_f, "%d", "", rss_fr, "(the former floor)", "")
  row(sprintf("press -> point echoed (ms, %d presses)", echo_n), echo_v, echo_f, "%.3f", echo_vr, echo_fr, "<= 1.10 x", yes(echo_v <= 1.10 * echo_f))
  row("press -> the line shown in the X server (ms)", draw_v, draw_f, "%.3f", draw_vr, draw_fr, "<= 1.30 x", yes(draw_v <= 1.30 * draw_f))
  row("uncovered -> picture repainted (ms)", exp_v, exp_f, "%.3f", exp_vr, exp_fr, "<= 1.30 x", yes(exp_v <= 1.30 * exp_f))
  row(sprintf("processor time per insert, %d inserts (us)", inserts), cpl_v, cpl_f, "%.1f", cpl_vr, cpl_fr, "<= 2.0 x", yes(cpl_v <= 2.0 * cpl_f))
  printf "| echoes of the inserts, the same bytes on both sides | %s | | | | | yes | %s |\n", same_echoes, same_echoes
  row("main-thread wake-ups, 1000 moves over a pick", wake_v, wake_f, "%d", "", "", "0", yes(wake_v == 0))
  row("processor time at the prompt (%)", cpr_v, cpr_f, "%.2f", "", "", "0.00", yes(sprintf("%.2f", cpr_v) == "0.00"))
  row("processor time in a pick (%)", cpk_v, cpk_f, "%.2f", "", "", "0.00", yes(sprintf("%.2f", cpk_v) == "0.00"))
  row("Wayland, weston: start -> first prompt (ms)", wst_v, wst_f, "%.2f", wst_vr, wst_fr, sprintf("<= 1.5 x the X11 start (%.2f)", st_v), yes(wst_v <= 1.5 * st_v))
  row("Wayland, weston: peak RSS at the first prompt (KiB)", wrss_v, wrss_f, "%d", wrss_vr, wrss_fr, sprintf("<= 1.5 x the X11 figure (%d) and the floor", rss_v), both(wrss_v <= 1.5 * rss_v, wrss_v <= 1.5 * wrss_f))
  row("Wayland, weston: start of the window framed by libdecor alone (ms)", wd_st, wst_f, "%.2f", wd_str, wst_fr, "(libdecor and its plugin)", "")
  row("Wayland, weston: peak RSS of that window (KiB)", wd_rss, wrss_f, "%d", wd_rssr, wrss_fr, "(libdecor and its plugin)", "")
  row("Wayland, sway: start -> first prompt (ms)", sst_v, sst_f, "%.2f", sst_vr, sst_fr, sprintf("<= 1.5 x the X11 start (%.2f)", st_v), yes(sst_v <= 1.5 * st_v))
  row("Wayland, sway: peak RSS at the first prompt (KiB)", srss_v, srss_f, "%d", srss_vr, srss_fr, sprintf("<= 1.5 x the X11 figure (%d) and the floor", rss_v), both(srss_v <= 1.5 * rss_v, srss_v <= 1.5 * srss_f))
  row("Wayland, weston: press -> point echoed (ms)", wecho_v, wecho_f, "%.3f", wecho_vr, wecho_fr, "<= 1.3 x", yes(wecho_v <= 1.3 * wecho_f))
  row("save 10^4 records (ms)", s4_v, s4_f, "%.2f", "", "", "", "")
  row("save 10^5 records (ms)", s5_v, s5_f, "%.2f", "", "", "", "")
  row("save 10^6 records (ms)", s6_v, s6_f, "%.2f", "", "", "<= 0.5 x", yes(s6_v <= 0.5 * s6_f))
  printf "| save, ns per record at 10^4 / 10^5 / 10^6 | %.0f / %.0f / %.0f | | %.0f / %.0f / %.0f | | | flat | |\n", \
    s4_v * 1e2, s5_v * 10, s6_v, s4_f * 1e2, s5_f * 10, s6_f
  printf "| save, ns per record beyond the fixed cost, 10^4..10^5 / 10^5..10^6 | %.0f / %.0f | | %.0f / %.0f | | | flat | %s |\n", \
    (s5_v - s4_v) * 1e6 / 90000, (s6_v - s5_v) * 1e6 / 900000, \
    (s5_f - s4_f) * 1e6 / 90000, (s6_f - s5_f) * 1e6 / 900000, \
    yes((s6_v - s5_v) / 900000 <= 1.25 * (s5_v - s4_v) / 90000)
  printf "| save output byte-identical to the fprintf writer | %s | | | | | yes | %s |\n", identical, identical
}'
