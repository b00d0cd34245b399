#!/bin/bash
# SPDX-License-Identifier: ISC
# The installed bundle inside a real LV2 host: jalv.gtk3 embeds the X11 UI through suil, jackd's
# dummy driver runs the effect, and jack_simple_client's sine feeds its key input. The pointer
# clicks KeyPass and drags the Threshold knob through XTest; jalv's printed control outputs show
# that the effect got both, the window's pixels show that the UI drew them, and a window-manager
# close request ends jalv cleanly. Then, with jalv idling at 30 and at 60 Hz, the UI redraws about
# 60 times a second; and two jalv processes on one JACK server each show their own instance's meters.
#
# Runs in a mount namespace of its own with a private /dev/shm (the effect's meter file and
# JACK's shared memory stay apart from any other run) and its own Xvfb. Everything it starts it
# stops by PID. Exit 0: passed; 1: failed; 77: cannot run here (skipped).
set -u

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_common.sh
. "$here/e2e_common.sh"

[ -z "$sanitized" ] ||
  skip "a build with sanitizers ($sanitized): jalv cannot load its modules uninstrumented"
require_tools "jalv jackd2 (Debian 13: jack-example-tools) xvfb util-linux mount coreutils" jalv.gtk3 jackd jack_simple_client \
  jack_connect jack_lsp Xvfb unshare mount stdbuf setpriv timeout
# JACK's shared memory, like the effect's meter file, stays apart from any other run.
enter_private_namespace e2e

SCALE=2 # the UI's default scale: a 1800 x 920 window
UI_WIDTH=1800
UI_HEIGHT=920
win=""
jalv_pid=""
# What in jalv's stderr tells of an X error, a crash or a failed UI.
JALV_ERRORS='X Error|Bad(Window|Match|Drawable|Pixmap|Value|Access|Alloc|Atom)|CRITICAL|segmentation|abort|error'

on_failure() {
  if [ -n "$artifacts" ]; then
    rm -rf "$artifacts"
    mkdir -p "$artifacts"
    cp "$tmp"/*.log "$tmp"/jalv.out "$artifacts"/ 2>/dev/null
    if [ -n "$win" ] && [ -n "${DISPLAY:-}" ]; then
      timeout 10 "$probe" shot "$win" "$artifacts/ui.ppm" 2>/dev/null
    fi
    echo "artefacts (logs, the window as ui.ppm): $artifacts"
  fi
  echo "--- jalv's output but its controls (tail) ---"
  grep -v '^[a-z_]* = ' "$tmp/jalv.out" 2>/dev/null | tail -n 30
}

# ---- the host's printed control outputs -------------------------------------------------------

# jalv prints them on stdout up to 1.6.6 and on stderr from 1.6.8 on: both streams go to the one
# file, in the order jalv wrote them.
out="$tmp/jalv.out"

lines_now() { wc -l <"$out"; }

# The last value of control NAME that jalv printed after line FROM.
latest() {
  tail -n +"$(($2 + 1))" "$out" | sed -n "s/^$1 = \([-+0-9.eE]*\)\$/\1/p" | tail -n 1
}

# value_is NAME FROM OP LIMIT: the last printed value after FROM compares so with LIMIT.
value_is() {
  local v
  v=$(latest "$1" "$2")
  [ -n "$v" ] && awk -v v="$v" -v l="$4" -v op="$3" \
    'BEGIN { exit !((op == "<" && v < l) || (op == ">" && v > l)) }'
}

expect_value() { # expect_value SECONDS NAME FROM OP LIMIT WHAT
  if wait_for "$1" value_is "$2" "$3" "$4" "$5"; then
    ok "$6 ($2 = $(latest "$2" "$3"))"
  else
    fail "$6: wanted $2 $4 $5 within $1 s, last printed ${2} = $(latest "$2" "$3")"
  fi
}

# ---- the session: X, JACK, a key signal, the host ---------------------------------------------

install_bundle

# Xvfb as it comes (GLX on): jalv's GTK window then gets a non-default visual, as on desktops.
start_xvfb "$tmp/xvfb.log" "$tmp/display" 1920x1200x24 ||
  skip "Xvfb does not start here: $(tail -n 3 "$tmp/xvfb.log")"
DISPLAY=$xvfb_display
export DISPLAY

export JACK_DEFAULT_SERVER="kelvorande-e2e-$$"
export JACK_NO_START_SERVER=1 # a client never starts a server of its own
start "$tmp/jackd.log" jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256
has_port() { timeout 5 jack_lsp 2>/dev/null | grep -qxF "$1"; }
wait_for 15 has_port system:playback_1 || skip "jackd does not run here: $(tail -n 3 "$tmp/jackd.log")"

# A sine of amplitude 0.2 (about -14 dBFS), above the default threshold of -24 dB.
sine=kelvorande-e2e-sine
start "$tmp/sine.log" jack_simple_client "$sine"
wait_for 10 has_port "$sine:output2" || fail "jack_simple_client did not come up"

host=kelvorande-e2e-host
unset KELVORANDE_UI_SCALE
# GTK on our Xvfb even where a Wayland session is around; no accessibility bus to look for.
# stdbuf: jalv's printed controls reach the file line by line, while it runs.
env -u WAYLAND_DISPLAY GDK_BACKEND=x11 NO_AT_BRIDGE=1 LV2_PATH="$lv2_path" \
  setpriv --pdeathsig TERM stdbuf -oL \
  jalv.gtk3 --print-controls --jack-name "$host" --exact-jack-name urn:kelvorande-lv2:ducker \
  </dev/null >"$out" 2>&1 &
jalv_pid=$!
pids+=("$jalv_pid")
jalv_up() { kill -0 "$jalv_pid" 2>/dev/null || fail "jalv exited early"; has_port "$host:key_r"; }
wait_for 20 jalv_up || fail "jalv did not register its ports"
ok "jalv runs the effect"

for side in l r; do
  n=1
  [ "$side" = r ] && n=2
  timeout 5 jack_connect "$sine:output$n" "$host:key_$side" ||
    fail "jack_connect $sine:output$n to $host:key_$side"
done

win=$("$probe" find "$jalv_pid" "$UI_WIDTH" "$UI_HEIGHT" 20) ||
  fail "the UI window was not mapped inside jalv's window"
ok "UI window $win mapped inside jalv's window"
echo "note - visuals: $("$probe" visuals "$win" 2>&1)"

# ---- the key ducks the source -----------------------------------------------------------------

expect_value 10 key_level 0 ">" 0.1 "the sine reaches the key input"
# The default amount of 15 dB: a gain of 10^(-15/20) = 0.178, a GR fill ending at x 46 + 15/48 * 714.
expect_value 10 gain 0 "<" 0.19 "the effect ducks under the key"
value_is gain 0 ">" 0.165 || fail "the gain went below 15 dB of reduction: $(latest gain 0)"
expect_pixel "$win" 60 423 "$COL_GR" "GR bar filled while the key ducks"
expect_pixel "$win" 255 423 "$COL_GR" "GR bar filled up to near 15 dB"
expect_pixel "$win" 285 423 "$COL_WELL" "GR bar empty beyond 15 dB"
expect_pixel "$win" 600 128 "$COL_THRESHOLD" "threshold line at -24 dB"
expect_pixel "$win" 810 205 "$COL_WELL" "KeyPass drawn off"

# ---- KeyPass ----------------------------------------------------------------------------------

recent=$(($(lines_now) - 30))
[ "$recent" -ge 0 ] || recent=0
value_is out_level "$recent" "<" 0.01 ||
  fail "the output should be silent before KeyPass (the source is)"
mark=$(lines_now)
"$probe" click "$win" "$SCALE" 832 214 || fail "click on KeyPass"
expect_pixel "$win" 810 205 "$COL_KEYPASS_ON" "KeyPass drawn on after the click"
expect_value 5 out_level "$mark" ">" 0.15 "the output level rises with the key passed through"

# ---- the Threshold knob -----------------------------------------------------------------------

# 60 logical units up from the knob's centre: 28.8 dB more than -24, clamped to 0 dB, above the
# key's level. The drag ends inside the UI window: above it there are only jalv's menu bar and the
# screen's edge, too little room for a whole 150-unit sweep.
mark=$(lines_now)
"$probe" drag "$win" "$SCALE" 802 62 802 2 12 || fail "drag of the Threshold knob"
expect_pixel "$win" 600 16 "$COL_THRESHOLD" "threshold line drawn at the top (0 dB)"
expect_pixel "$win" 600 128 "$COL_GRID" "threshold line gone from -24 dB"
expect_value 10 gain "$mark" ">" 0.999 "the gain returns to 1 with the threshold above the key"
expect_pixel "$win" 60 423 "$COL_WELL" "GR bar empty after the threshold drag"

# ---- close through the window manager protocol ------------------------------------------------

"$probe" close "$win" || fail "WM_DELETE_WINDOW to jalv's top-level window"
ended_cleanly jalv 10 "$JALV_ERRORS" "$jalv_pid" "$out"
ok "jalv ended cleanly on the close request (status 0, no X or UI error)"

# ---- redraws a second under jalv's idle calls -------------------------------------------------

# The host's idle calls take the UI thread's place instead of adding frames: at a 30 or a 60 Hz
# idle the window is redrawn about 60 times a second, which is what the graph's ten seconds
# count on. A jalv of its own per rate, each closed again.
redraws_at_idle_rate() { # redraws_at_idle_rate HZ
  local hz=$1 pid ui rate
  env -u WAYLAND_DISPLAY GDK_BACKEND=x11 NO_AT_BRIDGE=1 LV2_PATH="$lv2_path" \
    setpriv --pdeathsig TERM \
    jalv.gtk3 -r "$hz" --jack-name "$host-r$hz" --exact-jack-name urn:kelvorande-lv2:ducker \
    </dev/null >"$tmp/jalv-r$hz.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  ui=$("$probe" find "$pid" "$UI_WIDTH" "$UI_HEIGHT" 20) ||
    fail "jalv -r $hz: the UI window was not mapped"
  sleep 1 # past the start-up's exposures
  rate=$("$probe" redraws "$ui" 3) || fail "jalv -r $hz: the UI's redraws cannot be counted"
  awk -v r="$rate" 'BEGIN { exit !(r >= 45 && r <= 75) }' ||
    fail "jalv -r $hz: $rate whole-window redraws a second, wanted 45 to 75"
  ok "jalv -r $hz: $rate whole-window redraws a second"
  "$probe" close "$ui" || fail "jalv -r $hz: WM_DELETE_WINDOW to its top-level window"
  wait_for 10 gone "$pid" || fail "jalv -r $hz still runs 10 s after the close request"
}
redraws_at_idle_rate 30
redraws_at_idle_rate 60

# ---- two instances in one session: each UI shows its own effect's meters -----------------------

# Two jalv processes on the one JACK server: A's key gets the sine and ducks, B gets the sine as
# its source and a silent key. Both effects write the machine-wide meter file, so a UI that read
# it would show whichever instance ran last; reading its own instance, A's GR bar stays filled and
# B's empty throughout. B's window goes to an X server of its own, where A's cannot cover it.
two_instances() {
  local name pid a_pid b_pid a_win b_win side n hold_a hold_b
  start_xvfb "$tmp/xvfb-b.log" "$tmp/display-b" 1920x1200x24 ||
    fail "a second Xvfb did not start: $(tail -n 3 "$tmp/xvfb-b.log")"
  local -A display=([a]=$DISPLAY [b]=$xvfb_display)
  for name in a b; do
    env -u WAYLAND_DISPLAY DISPLAY="${display[$name]}" GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
      LV2_PATH="$lv2_path" setpriv --pdeathsig TERM \
      jalv.gtk3 --jack-name "kelvorande-e2e-$name" --exact-jack-name urn:kelvorande-lv2:ducker \
      </dev/null >"$tmp/jalv-$name.out.log" 2>"$tmp/jalv-$name.err.log" &
    pid=$!
    pids+=("$pid")
    if [ "$name" = a ]; then a_pid=$pid; else b_pid=$pid; fi
  done
  for name in a b; do
    wait_for 20 has_port "kelvorande-e2e-$name:key_r" || fail "jalv $name did not register its ports"
  done
  for side in l r; do
    n=1
    [ "$side" = r ] && n=2
    timeout 5 jack_connect "$sine:output$n" "kelvorande-e2e-a:key_$side" ||
      fail "jack_connect $sine:output$n to instance A's key_$side"
    timeout 5 jack_connect "$sine:output$n" "kelvorande-e2e-b:source_$side" ||
      fail "jack_connect $sine:output$n to instance B's source_$side"
  done
  a_win=$("$probe" find "$a_pid" "$UI_WIDTH" "$UI_HEIGHT" 20) || fail "instance A's UI not mapped"
  b_win=$(DISPLAY=${display[b]} "$probe" find "$b_pid" "$UI_WIDTH" "$UI_HEIGHT" 20) ||
    fail "instance B's UI not mapped"
  win=$a_win
  ok "two jalv processes on one JACK server, A keyed, B with a silent key"

  # shellcheck disable=SC2086 # the colour is three words on purpose
  "$probe" expect "$a_win" "$SCALE" 60 423 $COL_GR 10 >/dev/null 2>&1 ||
    fail "instance A's GR bar never filled"
  # Both bars looked at again and again for 2 s, at the same time.
  hold_pixel "$a_win" 60 423 "$COL_GR" 2 >"$tmp/hold-a.log" &
  hold_a=$!
  pids+=("$hold_a")
  DISPLAY=${display[b]} hold_pixel "$b_win" 60 423 "$COL_WELL" 2 >"$tmp/hold-b.log" &
  hold_b=$!
  pids+=("$hold_b")
  wait "$hold_a" || fail "instance A's GR bar did not stay filled (its UI shows another" \
    "instance): $(cat "$tmp/hold-a.log")"
  wait "$hold_b" || fail "instance B's GR bar did not stay empty (its UI shows another" \
    "instance): $(cat "$tmp/hold-b.log")"
  ok "A's GR bar filled and B's empty throughout 2 s"

  "$probe" close "$a_win" || fail "WM_DELETE_WINDOW to instance A's jalv window"
  DISPLAY=${display[b]} "$probe" close "$b_win" || fail "WM_DELETE_WINDOW to instance B's jalv window"
  ended_cleanly "jalv A" 10 "$JALV_ERRORS" "$a_pid" "$tmp/jalv-a.err.log"
  ended_cleanly "jalv B" 10 "$JALV_ERRORS" "$b_pid" "$tmp/jalv-b.err.log"
  ok "both jalv processes ended cleanly on their close requests"
}
two_instances

echo "e2e.jalv: $passed passed, 0 failed"
