#!/bin/bash
# SPDX-License-Identifier: ISC
# The CPU of one open plug-in window in a real host, beside a peer's: each candidate runs in
# jalv.gtk3 -r 60 on a 1920 x 1080 Xvfb of its own with jackd's dummy driver, a sine on every audio
# input (on and off twice a second), the jalv process and the X server each timed over SECONDS
# after 4 s of start-up (utime + stime from /proc). Candidates take turns; the medians close.
#
#   bench/window_cpu.sh ROUNDS SECONDS CANDIDATE...
#
# A candidate is LABEL=DIR (this UI, from the folder that holds kelvorande.lv2, at the scale
# KELVORANDE_UI_SCALE says, 2 when unset) or LABEL=URI (another installed plug-in's own GUI), e.g.
#   bench/window_cpu.sh 3 10 ours=build/ peer=http://lsp-plug.in/plugins/lv2/sc_compressor_stereo
set -u
[ $# -ge 3 ] || { sed -n '3,12p' "$0" | cut -c3-; exit 2; }
rounds=$1 seconds=$2
shift 2
for tool in Xvfb jackd jack_simple_client jack_lsp jack_connect jalv.gtk3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/window-cpu.XXXXXX")
pids=()  # Xvfb, jackd and the sine, stopped in reverse order at the end
host=""  # the jalv of the run in progress
gate=""  # the loop that switches its input on and off
finish() {
  local i
  [ -z "$gate" ] || { kill -TERM "$gate" 2>/dev/null && wait "$gate" 2>/dev/null; }
  [ -z "$host" ] || { kill -TERM "$host" 2>/dev/null && wait "$host" 2>/dev/null; }
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -TERM "${pids[i]}" 2>/dev/null && wait "${pids[i]}" 2>/dev/null
  done
  rm -rf "$tmp"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

wait_for() { # wait_for TENTHS CMD...
  local n=$1
  shift
  until "$@"; do
    n=$((n - 1))
    [ "$n" -gt 0 ] || return 1
    sleep 0.1
  done
}

Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1080x24 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
wait_for 150 test -s "$tmp/display" || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$tmp/display")"
export DISPLAY

export JACK_DEFAULT_SERVER="window-cpu-$$" JACK_NO_START_SERVER=1
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 >"$tmp/jackd.log" 2>&1 &
pids+=("$!")
has_port() { jack_lsp 2>/dev/null | grep -q "^$1"; }
wait_for 150 has_port system:playback_1 || { echo "jackd did not start" >&2; exit 1; }
jack_simple_client window-cpu-sine >"$tmp/sine.log" 2>&1 &
pids+=("$!")
wait_for 100 has_port window-cpu-sine:output1 || { echo "no sine" >&2; exit 1; }

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

run() { # run LABEL TARGET ROUND: prints "LABEL host% xserver% sum%" (not in a subshell: see finish)
  local label=$1 target=$2 name="window-cpu-$1-$3" uri lv2_path h0 x0 t0 h1 x1 t1 port inputs
  if [ -d "$target" ]; then
    uri=urn:kelvorande-lv2:ducker lv2_path=$(cd "$target" && pwd) # lilv wants it absolute
  else
    uri=$target lv2_path=${LV2_PATH:-/usr/lib/lv2:/usr/local/lib/lv2}
  fi
  env -u WAYLAND_DISPLAY GDK_BACKEND=x11 NO_AT_BRIDGE=1 LV2_PATH="$lv2_path" \
    jalv.gtk3 -r 60 --jack-name "$name" --exact-jack-name "$uri" </dev/null >"$tmp/$name.log" 2>&1 &
  host=$!
  wait_for 200 has_port "$name:" || { echo "$label: jalv did not start" >&2; return 1; }
  sleep 0.5
  # Every audio input of the plug-in (jack_lsp -p: a port's name, then its properties indented).
  inputs=$(jack_lsp -p 2>/dev/null | awk -v n="$name:" '
    !/^[ \t]/ { port = $0; next }
    /properties:/ && /input/ && index(port, n) == 1 { print port }')
  # The sine comes and goes twice a second: a steady signal would leave a history of one repeated
  # sample after ten seconds, and this UI then draws no frame at all.
  (
    while :; do
      for port in $inputs; do jack_connect window-cpu-sine:output1 "$port" 2>/dev/null; done
      sleep 0.25
      for port in $inputs; do jack_disconnect window-cpu-sine:output1 "$port" 2>/dev/null; done
      sleep 0.25
    done
  ) &
  gate=$!
  sleep 4
  h0=$(ticks "$host") x0=$(ticks "$xvfb") t0=$(date +%s.%N)
  sleep "$seconds"
  h1=$(ticks "$host") x1=$(ticks "$xvfb") t1=$(date +%s.%N)
  kill -TERM "$gate" && wait "$gate" 2>/dev/null
  gate=""
  kill -TERM "$host" && wait "$host" 2>/dev/null
  host=""
  sleep 1
  awk -v l="$label" -v h=$((h1 - h0)) -v x=$((x1 - x0)) -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    'BEGIN { d = (t1 - t0) * hz / 100; printf "%s %.1f %.1f %.1f\n", l, h / d, x / d, (h + x) / d }'
}

: >"$tmp/runs"
for round in $(seq "$rounds"); do
  for candidate in "$@"; do
    run "${candidate%%=*}" "${candidate#*=}" "$round" >>"$tmp/runs" || continue
    tail -n 1 "$tmp/runs" |
      awk -v r="$round" '{ printf "round %d  %-8s host %5.1f %%  X server %5.1f %%  window %5.1f %%\n", r, $1, $2, $3, $4 }'
  done
done
echo "medians of $rounds rounds, shares of one core:"
for candidate in "$@"; do
  label=${candidate%%=*}
  for column in 2 3 4; do
    awk -v l="$label" -v c="$column" '$1 == l { print $c }' "$tmp/runs" | sort -n |
      awk '{ v[NR] = $1 } END { if (NR == 0) printf "nan "; else printf "%s ", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
  done | awk -v l="$label" '{ printf "%-8s host %5.1f %%  X server %5.1f %%  window %5.1f %%\n", l, $1, $2, $3 }'
done
