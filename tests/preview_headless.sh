#!/bin/sh
# SPDX-License-Identifier: ISC
# Tests the preview headless: with no display it starts its own Xvfb, runs the effect, the UI ducks,
# and the screenshot is a PNG of the whole window. Without --screenshot it says what to do.
set -u
preview=$1
out=$2
mkdir -p "$out"
rm -f "$out/shot.png"

if msg=$(env -u DISPLAY "$preview" 2>&1); then
  echo "FAIL: ran without a display or a screenshot to make"; exit 1
fi
case "$msg" in
  *--screenshot*) ;;
  *) echo "FAIL: no hint what to do instead: $msg"; exit 1 ;;
esac

summary=$(env -u DISPLAY "$preview" --screenshot "$out/shot.png" --seconds 3 --quiet) || {
  echo "FAIL: preview exited with an error: $summary"; exit 1; }
echo "$summary"
[ -s "$out/shot.png" ] || { echo "FAIL: no screenshot"; exit 1; }
# PNG: width and height are the big-endian words at bytes 16 and 20 of the IHDR chunk.
size=$(od -An -tu1 -j16 -N8 "$out/shot.png" | awk '{printf "%d x %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
[ "$size" = "1800 x 920" ] || { echo "FAIL: screenshot is $size, not 1800 x 920"; exit 1; }
# The effect ducked the programme: the deepest reduction is the default amount, 15 dB.
depth=$(echo "$summary" | sed -n 's/.*deepest gain reduction \([0-9.]*\) dB.*/\1/p')
awk -v d="${depth:-0}" 'BEGIN { exit !(d > 14 && d < 16) }' || {
  echo "FAIL: deepest gain reduction ${depth:-none}, expected about 15 dB"; exit 1; }
echo "preview headless: $size, ducked ${depth} dB"
