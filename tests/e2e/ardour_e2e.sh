#!/bin/bash
# SPDX-License-Identifier: ISC
# The installed bundle in Ardour (7 or 8, whichever is installed), the way a user meets it: a session with two stereo buses, the
# ducker on each, the Dummy backend's sine on the "Keyed" bus's side-chain input and nothing on
# the "Plain" one, and both plug-in windows open with our own UI (Ardour reopens them at start-up
# because the session lists them as visible). Ardour embeds the UI through suil's X11-in-GTK2
# wrapper. Real pointer and key events (XTest) and the windows' real pixels check that:
#   - first, with no plug-in window open (a copy of the session that lists none), the mixer
#     strips' inline displays show the effect's picture: the Keyed strip's the GR colour, the
#     Plain strip's none;
#   - each UI is embedded in its plug-in window at the size the scale gives (Ardour passes
#     ui:scaleFactor 1.0, so scale 2: 1800 x 920), the effect ducks under the key and the GR bar
#     and the graph show it, and the graph scrolls;
#   - each UI shows its own instance's meters, the keyed one ducking, the plain one not;
#   - a KeyPass click and a Threshold knob drag reach Ardour's controls with the values the drag
#     gives (read back from the session file that Ardour saves on Ctrl+S);
#   - closing the plug-in window frees the UI and Ardour lives on, reopening it from the mixer
#     strip shows the current settings, and Ardour quits on Ctrl+Q with status 0 and without an X
#     error, a crash or a failed UI in its output;
#   - started again at a GUI scale of 150 %, Ardour passes ui:scaleFactor 1.5 and the window takes
#     the size that scale gives once fitted to the screen.
#
# Runs in a mount namespace of its own with a private /dev/shm, a private HOME and configuration
# (no first-start wizard, the Dummy backend started at once) and its own Xvfb. Everything it
# starts it stops by PID. Exit 0: passed; 1: failed; 77: cannot run here (skipped).
set -u

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_common.sh
. "$here/e2e_common.sh"

[ -z "$sanitized" ] ||
  skip "a build with sanitizers ($sanitized): Ardour cannot load its modules uninstrumented"
require_tools "ardour xvfb util-linux mount coreutils" ardour Xvfb unshare mount setpriv timeout
# Ardour's Lua tool, its configuration folder and its first-start marker carry its major version.
ardour_major=""
for v in 8 7; do
  if command -v "ardour$v-lua" >/dev/null 2>&1; then
    ardour_major=$v
    break
  fi
done
[ -n "$ardour_major" ] || skip "neither ardour8-lua nor ardour7-lua is installed (Debian package: ardour)"
ardour_lua=ardour$ardour_major-lua
enter_private_namespace ardour
echo "note - $("$ardour_lua" --version 2>&1 | head -n 1)"

# The GR area: COL_GR at alpha 0.45 over the plot's COL_PANEL.
COL_GR_AREA=$(echo "$COL_GR $COL_PANEL" |
  awk '{ for (i = 1; i <= 3; i++) printf "%s%g", (i > 1 ? " " : ""), 0.45 * $i + 0.55 * $(i + 3) }')
# Ardour passes ui:scaleFactor 1.0; the UI's scale is twice the host's factor: 1800 x 920.
SCALE=2
UI_WIDTH=1800
UI_HEIGHT=920

keyed_win=""
plain_win=""
ardour_pid=""
ardour_log=""
main_win=""

on_failure() {
  if [ -n "$artifacts" ]; then
    rm -rf "$artifacts"
    mkdir -p "$artifacts"
    cp "$tmp"/*.log "$artifacts"/ 2>/dev/null
    cp "$tmp/session/e2e.ardour" "$artifacts"/ 2>/dev/null
    if [ -n "${DISPLAY:-}" ]; then
      [ -z "$keyed_win" ] || timeout 10 "$probe" shot "$keyed_win" "$artifacts/keyed.ppm" 2>/dev/null
      [ -z "$plain_win" ] || timeout 10 "$probe" shot "$plain_win" "$artifacts/plain.ppm" 2>/dev/null
      [ -z "$main_win" ] || timeout 10 "$probe" shot "$main_win" "$artifacts/main.ppm" 2>/dev/null
    fi
    echo "artefacts (logs, the session file, the UI windows as PPM): $artifacts"
  fi
  echo "--- Ardour's output (tail) ---"
  tail -n 30 "${ardour_log:-$tmp/ardour.log}" 2>/dev/null
}

ardour_alive() { kill -0 "$ardour_pid" 2>/dev/null; }

# GTK on our Xvfb even where a Wayland session is around; no accessibility bus to look for; -n:
# no splash screen.
start_ardour() { # start_ardour LOG
  ardour_log=$1
  env -u WAYLAND_DISPLAY GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
    setpriv --pdeathsig TERM ardour -n "$session_file" </dev/null >"$ardour_log" 2>&1 &
  ardour_pid=$!
  pids+=("$ardour_pid")
  main_win=$("$probe" top "$ardour_pid" "e2e - Ardour" 40) || fail "Ardour's main window is not there"
}

# Ctrl+Q with the session saved: Ardour quits at once, with status 0, and its output tells of no
# X error, crash or failed UI.
quit_ardour() {
  "$probe" key "$main_win" 20 150 Control_L q || fail "Ctrl+Q to Ardour's main window"
  ended_cleanly Ardour 20 \
    'X Error|Bad(Window|Match|Drawable|Pixmap|Value|Access|Alloc|Atom|GC)|Gdk-(CRITICAL|WARNING)|Gtk-CRITICAL|segmentation|SIGSEGV|crash|abort|suil|(fail|unable|cannot|could not).*(UI|GUI|instantiate)' \
    "$ardour_pid" "$ardour_log"
  ok "Ardour quit on Ctrl+Q with status 0, no X error, crash or failed UI in its output"
}

# find_uis WIDTH HEIGHT SECONDS: waits until both plug-in windows, titled after their buses, hold
# a UI window of that size; sets keyed_win and plain_win. A window gets its title around the
# time it is mapped, so a look may find it untitled.
find_uis() {
  local end=$((SECONDS + $3))
  while :; do
    found=$("$probe" find-all "$ardour_pid" "$1" "$2" 2 1 2>&1)
    keyed_win=$(awk -F '\t' '$2 ~ /^Keyed:/ { print $1 }' <<<"$found")
    plain_win=$(awk -F '\t' '$2 ~ /^Plain:/ { print $1 }' <<<"$found")
    [ -z "$keyed_win" ] || [ -z "$plain_win" ] || return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    ardour_alive || return 1
  done
}

# embedded_whole WIN: waits up to 10 s until the UI window lies wholly inside its top-level, the
# host having sized its window to the UI's; sets where to the probe's account of it.
embedded_whole() {
  local end=$((SECONDS + 10))
  until where=$("$probe" embedded "$1" 2>&1); do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# The last logical x of the GR area on a row of the plot a few dB up the gain-reduction scale.
gr_area_end() {
  # shellcheck disable=SC2086 # the colour is three words on purpose
  "$probe" row "$1" "$SCALE" 46 760 330 $COL_GR_AREA 2>/dev/null | awk '{ print $2 }'
}

# ---- the session file -------------------------------------------------------------------------

session_file="$tmp/session/e2e.ardour"

# control_value PROCESSOR-ID SYMBOL: the value that the saved session holds for the control.
control_value() {
  awk -v id="$1" -v sym="$2" '
    index($0, "<Processor id=\"" id "\"") { inside = 1 }
    inside && /<Controllable / && index($0, "symbol=\"" sym "\"") {
      match($0, / value="[^"]*"/)
      print substr($0, RSTART + 8, RLENGTH - 9)
      exit
    }' "$session_file"
}

expect_control() { # expect_control PROCESSOR-ID SYMBOL WANTED TOLERANCE WHAT
  local v
  v=$(control_value "$1" "$2")
  if [ -n "$v" ] && awk -v v="$v" -v w="$3" -v t="$4" \
    'BEGIN { d = v - w; exit !(d <= t && -d <= t) }'; then
    ok "$5 ($2 = $v)"
  else
    fail "$5: the saved session has $2 = '${v}', wanted $3"
  fi
}

# Ctrl+S in Ardour's main window, then waits for the session file to be written anew: Ardour
# writes a temporary file and renames it over the old one, so the old one is marked first.
save_session() {
  touch -d '2000-01-01 00:00:00' "$session_file" || fail "cannot mark the session file"
  marked=$(stat -c %Y "$session_file")
  "$probe" key "$main_win" 20 150 Control_L s || fail "Ctrl+S to Ardour's main window"
  saved() { [ "$(stat -c %Y "$session_file" 2>/dev/null)" -gt "$marked" ]; }
  wait_for 10 saved || fail "Ardour did not save the session on Ctrl+S"
}

# ---- the bundle, the configuration, the session -----------------------------------------------

install_bundle

# A private home: Ardour's marker of an earlier start (no first-start wizard), the Dummy backend
# shown, and its engine state as the audio set-up dialog saves it, so the engine starts at once.
# The warning about a limit on locked memory, a dialog that stops Ardour 8's start-up until it is
# answered, is turned off the way its "do not show again" leaves it.
export HOME="$tmp/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$tmp/runtime"
ardour_config=$XDG_CONFIG_HOME/ardour$ardour_major
mkdir -p "$ardour_config" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
touch "$ardour_config/.a$ardour_major"
cat >"$ardour_config/instant.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<instant>
  <no-memory-warning/>
</instant>
EOF
cat >"$ardour_config/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="" device="Sine Wave" input-device="" output-device=""
               sample-rate="48000" buffer-size="256" n-periods="2" input-latency="0"
               output-latency="0" input-channels="0" output-channels="0" active="1"
               use-buffered-io="0" midi-option="" lru="1700000000">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF
export LV2_PATH="$lv2_path"
unset KELVORANDE_UI_SCALE

# The tool is judged by the session it saved: Ardour 8.12's at times aborts while it exits
# ("exception not rethrown", as a thread is ended), after its work is done.
KELVORANDE_SESSION_DIR="$tmp/session" timeout 60 "$ardour_lua" "$here/ardour_session.lua" \
  </dev/null >"$tmp/lua.log" 2>&1
lua_status=$?
grep -qx saved "$tmp/lua.log" ||
  fail "Ardour's Lua session tool could not make the session (status $lua_status): $(grep -v '^$' "$tmp/lua.log" | tail -n 5)"
[ "$lua_status" -eq 0 ] ||
  echo "note - $ardour_lua ended with status $lua_status after it had saved and closed the session"
read -r _ _ keyed_route keyed_proc < <(grep '^ids Keyed ' "$tmp/lua.log")
read -r _ _ plain_route plain_proc < <(grep '^ids Plain ' "$tmp/lua.log")
[ -n "${keyed_proc:-}" ] && [ -n "${plain_proc:-}" ] && [ -f "$session_file" ] ||
  fail "the Lua session tool printed no ids: $(tail -n 5 "$tmp/lua.log")"

# A copy of the session as the Lua tool made it, which lists no plug-in window, for the mixer's
# check below.
cp -R "$tmp/session" "$tmp/session-mixer" || fail "cannot copy the session"

# Both plug-in windows listed as open with the plug-in's own UI, as Ardour saves them when a user
# leaves them open: side by side on the wide screen, so that neither hides the other's pixels,
# and below the top of Ardour's main window, where the key presses go.
ui_windows="  <Extra>
    <UI>
      <Window name=\"P-$keyed_route-$keyed_proc\" visible=\"1\" x-off=\"0\" y-off=\"240\" custom-ui=\"1\"/>
      <Window name=\"P-$plain_route-$plain_proc\" visible=\"1\" x-off=\"1920\" y-off=\"240\" custom-ui=\"1\"/>
    </UI>
  </Extra>"
awk -v extra="$ui_windows" '/^<\/Session>/ { print extra } { print }' "$session_file" \
  >"$tmp/session.new" && mv "$tmp/session.new" "$session_file" ||
  fail "cannot list the plug-in windows in the session file"
ok "session made by Ardour's Lua tool (Keyed: route $keyed_route, ducker $keyed_proc; Plain: route $plain_route, ducker $plain_proc)"

# ---- X and Ardour -----------------------------------------------------------------------------

# Wide enough for both plug-in windows side by side.
start_xvfb "$tmp/xvfb.log" "$tmp/display" 3840x1200x24 ||
  skip "Xvfb does not start here: $(tail -n 3 "$tmp/xvfb.log")"
DISPLAY=$xvfb_display
export DISPLAY

# ---- the mixer strips' pictures, no plug-in window open ---------------------------------------

# Ardour draws the effect's inline display in each mixer strip, under the ducker's entry: the
# Keyed strip's shows the GR colour hanging from its top, the Plain strip's the bare well. They
# are found by what they show, wherever a release lays out its mixer: the two pictures in the
# effect's colours, the Keyed strip's on the left. strip_pictures sets their boxes ("X0 Y0 X1 Y1",
# the main window's pixels) once the mixer shows both.
keyed_box=""
plain_box=""
# How far above its picture the ducker's entry shows its name: the middle of its row.
NAME_ABOVE_PICTURE=10
strip_pictures() {
  local boxes
  # shellcheck disable=SC2086 # the colours are three words each on purpose
  boxes=$("$probe" pictures "$main_win" 40 $COL_WELL $COL_GR $COL_KEY 2>/dev/null) || return 1
  [ "$(wc -l <<<"$boxes")" -eq 2 ] || return 1
  keyed_box=$(sed -n 1p <<<"$boxes")
  plain_box=$(sed -n 2p <<<"$boxes")
}
strip_pixels() { # strip_pixels "X0 Y0 X1 Y1" "R G B": pixels of the colour in that box
  # shellcheck disable=SC2086 # the box is four words, the colour three, on purpose
  "$probe" count "$main_win" 1 $1 $2 2>/dev/null || echo 0
}
box_area() { awk '{ print ($3 - $1 + 1) * ($4 - $2 + 1) }' <<<"$1"; }
# 15 dB of reduction reach some 60 % of the picture's height: a quarter of it leaves a margin
# for the key's trace and for the history still filling from the right.
keyed_strip_ducks() {
  [ "$(strip_pixels "$keyed_box" "$COL_GR")" -ge "$(($(box_area "$keyed_box") / 4))" ]
}

show_mixer() { # Alt+M, again while a busy Ardour has not taken it yet
  for _ in 1 2 3 4 5; do
    "$probe" key "$main_win" 20 150 Alt_L m || fail "Alt+M to Ardour's main window"
    wait_for 4 strip_pictures && return 0
  done
  fail "Ardour's mixer does not show the two strips' pictures: $("$probe" pictures "$main_win" 40 \
    $COL_WELL $COL_GR $COL_KEY 2>&1 | tr '\n' ';')"
}

session_file="$tmp/session-mixer/e2e.ardour"
start_ardour "$tmp/ardour-mixer.log"
show_mixer
echo "note - the strips' pictures: Keyed at $keyed_box, Plain at $plain_box"
wait_for 20 keyed_strip_ducks ||
  fail "the Keyed strip's inline display shows too little GR colour: $(strip_pixels "$keyed_box" "$COL_GR") of $(box_area "$keyed_box") pixels"
if "$probe" find-all "$ardour_pid" "$UI_WIDTH" "$UI_HEIGHT" 1 0 >/dev/null 2>&1; then
  fail "a plug-in window is open"
fi
ok "Keyed: the mixer strip's inline display shows the ducking ($(strip_pixels "$keyed_box" "$COL_GR") of its $(box_area "$keyed_box") pixels in the GR colour), no plug-in window open"
# The Plain strip's picture is there (the well) and stays without the GR colour, look after look.
for _ in $(seq 20); do
  gr=$(strip_pixels "$plain_box" "$COL_GR")
  well=$(strip_pixels "$plain_box" "$COL_WELL")
  [ "$gr" -eq 0 ] && [ "$well" -gt "$(($(box_area "$plain_box") / 2))" ] ||
    fail "Plain: the mixer strip's inline display should be the bare well: $gr pixels of the GR colour, $well of the well"
  sleep 0.1
done
ok "Plain: the mixer strip's inline display stays the bare well ($well pixels) for 2 s"
quit_ardour
session_file="$tmp/session/e2e.ardour"

# ---- the plug-in windows ----------------------------------------------------------------------

start_ardour "$tmp/ardour.log"

find_uis "$UI_WIDTH" "$UI_HEIGHT" 40 ||
  fail "no ${UI_WIDTH}x${UI_HEIGHT} UI windows in the Keyed and Plain plug-in windows: $found"
ok "Ardour opened both plug-in windows with our UI (Keyed $keyed_win, Plain $plain_win)"

# ---- embedded at the scale's size; the ducking on the bar and in the graph --------------------

for w in "$keyed_win" "$plain_win"; do
  embedded_whole "$w" || fail "UI window $w is not embedded whole: $where"
  ok "UI window $w embedded, ${UI_WIDTH}x${UI_HEIGHT} (ui:scaleFactor 1.0, scale 2): $where"
done
echo "note - visuals: $("$probe" visuals "$keyed_win" 2>&1)"

# The Dummy backend's sine (about -18 dBFS) is above the default threshold of -24 dB: the default
# amount of 15 dB fills the GR bar up to x 46 + 15/48 * 714 = 269.
expect_pixel "$keyed_win" 60 423 "$COL_GR" "Keyed: GR bar filled while the key ducks"
expect_pixel "$keyed_win" 255 423 "$COL_GR" "Keyed: GR bar filled up to near 15 dB"
expect_pixel "$keyed_win" 285 423 "$COL_WELL" "Keyed: GR bar empty beyond 15 dB"
expect_pixel "$keyed_win" 60 375 "$COL_KEY" "Keyed: KEY bar shows the key"
end=$(gr_area_end "$keyed_win")
awk -v e="${end:-0}" 'BEGIN { exit !(e >= 755) }' ||
  fail "Keyed: the graph's GR area should reach the newest sample at x 760, ends at '${end}'"
ok "Keyed: the graph's GR area reaches the newest sample (x $end)"

# ---- each UI shows its own instance's meters --------------------------------------------------

# Both effects run in one process and both publish meters; each UI must keep showing its own,
# look after look, for two seconds (a UI that showed the meter file every instance on the machine
# shares would flicker between the two), and its graph with them.
holds=("$keyed_win 60 423 COL_GR Keyed: the GR bar did not stay filled"
  "$plain_win 60 423 COL_WELL Plain: the GR bar did not stay empty"
  "$keyed_win 60 375 COL_KEY Keyed: the KEY bar did not stay lit"
  "$plain_win 60 375 COL_WELL Plain: the KEY bar did not stay empty")
hold_pids=()
for i in "${!holds[@]}"; do
  read -r w x y colour _ <<<"${holds[i]}"
  hold_pixel "$w" "$x" "$y" "${!colour}" 2 >"$tmp/hold-$i.log" &
  hold_pids+=("$!")
  pids+=("$!")
done
for i in "${!holds[@]}"; do
  read -r _ _ _ _ what <<<"${holds[i]}"
  wait "${hold_pids[i]}" || fail "$what: $(cat "$tmp/hold-$i.log")"
done
ok "each UI keeps showing its own meters (Keyed ducking, Plain silent) for 2 s"
end=$(gr_area_end "$plain_win")
[ -z "$end" ] || fail "Plain: the graph shows a GR area (up to x $end) without a key"
ok "Plain: the graph shows no GR area"

# ---- KeyPass and the Threshold knob reach Ardour's controls -----------------------------------

expect_pixel "$keyed_win" 810 205 "$COL_WELL" "Keyed: KeyPass drawn off"
"$probe" click "$keyed_win" "$SCALE" 832 214 || fail "click on KeyPass"
expect_pixel "$keyed_win" 810 205 "$COL_KEYPASS_ON" "Keyed: KeyPass drawn on after the click"

# 20 logical units up from the knob's centre: -24 + 20 * 0.48 = -14.4 dB (in single precision
# -14.4000006), above the key's -18 dBFS, so the ducking ends. Its line then lies at
# y 16 + 14.4 / 72 * 336 = 83.2.
"$probe" drag "$keyed_win" "$SCALE" 802 62 802 42 10 || fail "drag of the Threshold knob"
expect_pixel "$keyed_win" 600 83 "$COL_THRESHOLD" "Keyed: threshold line drawn at -14.4 dB"
expect_pixel "$keyed_win" 600 128 "$COL_GRID" "Keyed: threshold line gone from -24 dB"
if "$probe" expect "$keyed_win" "$SCALE" 60 423 $COL_WELL 10 >/dev/null 2>&1; then
  ok "Keyed: GR bar empty with the threshold above the key"
else
  fail "Keyed: the GR bar did not empty within 10 s of the threshold drag"
fi

# The graph scrolls: the end of the ducking moves left, sample by sample.
end1=$(gr_area_end "$keyed_win")
sleep 1
end2=$(gr_area_end "$keyed_win")
awk -v a="${end1:-0}" -v b="${end2:-0}" 'BEGIN { exit !(a > 0 && b > 0 && b <= a - 20) }' ||
  fail "the graph does not scroll: the GR area ended at x '${end1}', a second later at '${end2}'"
ok "the graph scrolls: the end of the ducking moved from x $end1 to $end2 in a second"

save_session
expect_control "$keyed_proc" keypass 1 0 "Keyed: Ardour's KeyPass control got the click"
expect_control "$keyed_proc" threshold -14.4000006 0.00001 \
  "Keyed: Ardour's Threshold control got the drag's value"
expect_control "$plain_proc" threshold -24 0 "Plain: Threshold untouched"
expect_control "$plain_proc" keypass 0 0 "Plain: KeyPass untouched"

# ---- close the plug-in window, reopen it, quit ------------------------------------------------

"$probe" close "$keyed_win" || fail "WM_DELETE_WINDOW to the Keyed plug-in window"
"$probe" gone "$keyed_win" 10 >/dev/null 2>&1 ||
  fail "the Keyed UI's window still exists 10 s after its plug-in window was closed"
sleep 1
ardour_alive || fail "Ardour ended when the plug-in window was closed"
ok "closing the Keyed plug-in window freed its UI (window gone), Ardour runs on"
keyed_win=""

# Reopen from the mixer (Alt+M): a double click on the Keyed strip's ducker, on its name just
# above its picture (a double click on the picture itself hides the picture).
show_mixer
read -r x0 y0 x1 _ <<<"$keyed_box"
"$probe" click "$main_win" 1 $(((x0 + x1) / 2)) $((y0 - NAME_ABOVE_PICTURE)) 2 ||
  fail "double click on the Keyed strip's ducker"
find_uis "$UI_WIDTH" "$UI_HEIGHT" 20 ||
  fail "the Keyed UI did not come back after the double click in the mixer: $found"
embedded_whole "$keyed_win" || fail "reopened UI window is not embedded whole: $where"
ok "Keyed plug-in window reopened with a new UI ($keyed_win): $where"
expect_pixel "$keyed_win" 810 205 "$COL_KEYPASS_ON" "reopened UI: KeyPass drawn on"
expect_pixel "$keyed_win" 600 83 "$COL_THRESHOLD" "reopened UI: threshold line at -14.4 dB"
# The other UI lives on after this one's cleanup and new start: it still takes a click and draws.
"$probe" click "$plain_win" "$SCALE" 832 214 || fail "click on the Plain UI's KeyPass"
expect_pixel "$plain_win" 810 205 "$COL_KEYPASS_ON" "Plain UI still runs: KeyPass drawn on after a click"

save_session
expect_control "$plain_proc" keypass 1 0 "Plain: Ardour's KeyPass control got the click"
quit_ardour

# ---- the window's size follows Ardour's scale factor ------------------------------------------

# Ardour at a GUI scale of 150 % passes ui:scaleFactor 1.5: scale 3, a 2700 x 1380 window, too
# tall for 90 % of the screen's 1200 lines, so the scale becomes min(3648 / 900, 1080 / 460) =
# 2.3478 and the window 2113 x 1080. Ardour reopens both plug-in windows, which the session saved
# on quitting lists as open.
cat >"$ardour_config/ui_config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <UI>
    <Option name="font-scale" value="153600"/>
  </UI>
</Ardour>
EOF
start_ardour "$tmp/ardour-scaled.log"
find_uis 2113 1080 40 ||
  fail "Ardour at 150 %: no 2113x1080 UI windows in the Keyed and Plain plug-in windows: $found"
for w in "$keyed_win" "$plain_win"; do
  embedded_whole "$w" || fail "Ardour at 150 %: UI window $w is not embedded whole: $where"
  ok "Ardour at 150 %: UI window $w 2113x1080 (ui:scaleFactor 1.5, fitted to the screen): $where"
done
quit_ardour

echo "e2e.ardour: $passed passed, 0 failed"
