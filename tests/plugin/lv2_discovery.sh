#!/bin/sh
# SPDX-License-Identifier: ISC
# Checks what lilv makes of the installed bundle: the effect, its author, its 17 ports with their
# groups and designations, its presets and its X11 UI, all from that bundle.
# Exit 77 (skipped) without lilv-utils.
set -eu
for tool in lv2ls lv2info; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "skipped: $tool not installed (Debian package lilv-utils)"
    exit 77
  fi
done
LV2_PATH=$1
export LV2_PATH
uri=urn:kelvorande-lv2:ducker
pg=http://lv2plug.in/ns/ext/port-groups#
fail() {
  echo "FAIL: $*"
  exit 1
}

lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"
info=$(lv2info "$uri") || fail "lv2info $uri failed"
echo "$info"
ports=$(echo "$info" | grep -cE '^[[:space:]]*Port [0-9]+:$') || true
[ "$ports" -eq 17 ] || fail "$ports ports, want 17"
echo "$info" | grep -qE '^[[:space:]]*Author:[[:space:]]+Kelvorande developers$' || fail "no author"

# One port's block of lv2info's listing, without its indentation.
port() {
  echo "$info" | awk -v want="Port $1:" '
    { line = $0; sub(/^[[:space:]]+/, "", line) }
    line ~ /^Port [0-9]+:$/ { on = (line == want); next }
    on && line != "" { print line }'
}
for row in "0 source left" "1 source right" "2 key left" "3 key right" "4 output left" \
  "5 output right"; do
  set -- $row
  block=$(port "$1")
  echo "$block" | grep -qxE "Group:[[:space:]]+$uri#$2" || fail "port $1 is not in group $2"
  echo "$block" | grep -qxE "Designation:[[:space:]]+$pg$3" || fail "port $1 is not $3"
done
block=$(port 14)
echo "$block" | grep -qxE 'Symbol:[[:space:]]+enabled' || fail "port 14 is not enabled"
echo "$block" | grep -qxE 'Designation:[[:space:]]+http://lv2plug.in/ns/lv2core#enabled' ||
  fail "port 14 is not designated lv2:enabled"
echo "$block" | grep -qxE 'Default:[[:space:]]+1\.0+' || fail "port 14 does not default to on"
port 15 | grep -qxE 'Symbol:[[:space:]]+source_level' || fail "port 15 is not source_level"
port 16 | grep -qxE 'Symbol:[[:space:]]+blocks' || fail "port 16 is not blocks"

presets=$(echo "$info" | sed -n '/Presets:/,/^$/p')
for label in "Voice-over on music" "Podcast host over guest" "Kick ducks bass" \
  "Gentle bed under dialogue"; do
  echo "$presets" | grep -qF "$label" || fail "preset \"$label\" not listed"
done

echo "$info" | grep -qE '^[[:space:]]*urn:kelvorande-lv2:ui$' || fail "UI urn:kelvorande-lv2:ui not listed"
echo "$info" | grep -qE 'Class:[[:space:]]+http://lv2plug.in/ns/extensions/ui#X11UI$' ||
  fail "the UI is not an X11UI"
echo "$info" | grep -qE "Binary:[[:space:]]+file://$LV2_PATH/.*/kelvorande_ui.so$" ||
  fail "the UI binary is not the installed kelvorande_ui.so"
echo "$info" | grep -qE "Binary:[[:space:]]+file://$LV2_PATH/.*/kelvorande_ducker.so$" ||
  fail "the effect binary is not the installed kelvorande_ducker.so"
echo "found $uri with 17 ports in their groups, 4 presets and its X11 UI"
